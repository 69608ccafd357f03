#include "ui/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/golden.h"
#include "support/key_script.h"
#include "support/screen_shots.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using namespace test::keys;

using test::ShotTerminal;

// A screen with a form's colours, cursor and last text, shown on the terminal.
struct StopFixture : ::testing::Test {
  void SetUp() override {
    Screen& s = ui.screen();
    s.set_colour({2, 0});
    for (int r = 1; r <= kScreenRows; ++r) s.put_text(r, 1, std::string(80, static_cast<char>('a' + r)));
    s.set_colour({1, 7});
    s.put_text(5, 10, "Symbol");
    s.move_cursor(5, 17);
    s.flush(t);
    before = t.dump();
  }
  // The screen goes on as it was: the same cells on the terminal, colour, cursor and area last written.
  void expect_restored() {
    EXPECT_EQ(t.dump(), before);
    EXPECT_EQ(ui.screen().colour(), (Colour{1, 7}));
    EXPECT_TRUE(t.cursor_visible());
    EXPECT_EQ(t.cursor_row(), 5);
    EXPECT_EQ(t.cursor_col(), 17);
    EXPECT_EQ(ui.screen().area_last_written(), (Area{5, 10, 15}));
  }

  ShotTerminal t;
  Ui ui{t};
  std::string before;
};

TEST_F(StopFixture, PromptAndEnterContinues) {
  t.push({Key::character('x'), kBreak, Key::of(KeyCode::kCtrlEsc), kEnter});
  ui.stop("SECURITY: disk full");

  // Keys other than ESC and ENTER do nothing, a break among them too: the one prompt stays.
  ASSERT_EQ(t.shots.size(), 4u);
  for (const VirtualTerminal& shot : t.shots) EXPECT_EQ(shot.dump(), t.shots[0].dump());
  const VirtualTerminal& shot = t.shots[0];
  EXPECT_TRUE(test::shows_screen(shot, "stop_prompt"));
  EXPECT_EQ(shot.colour_at(12, 19), (Colour{7, 4}));  // row "Other", column "OTHER"
  EXPECT_FALSE(shot.cursor_visible());
  EXPECT_EQ(t.beeps(), 1);
  expect_restored();  // flushed without waiting for another key
}

TEST_F(StopFixture, EscEndsTheProgram) {
  t.push(kEsc);
  EXPECT_THROW(ui.stop("Distr : no room"), EndProgram);
  t.push({kBreak, kEsc});
  EXPECT_THROW(ui.read_key(), EndProgram);
}

TEST_F(StopFixture, CtrlBreakAtAnyKeyBringsThePromptThenTheReadGoesOn) {
  t.push({kBreak, kEnter, kBreak, kEnter, Key::character('a')});
  EXPECT_EQ(ui.read_key(), Key::character('a'));
  ASSERT_EQ(t.shots.size(), 5u);
  EXPECT_NE(t.shots[1].row_text(12).find("║ Program Stop  Ctrl-Break "), std::string::npos);
  EXPECT_NE(t.shots[3].row_text(12).find("║ Program Stop  Ctrl-Break "), std::string::npos);
  EXPECT_EQ(t.shots[4].dump(), before);
  expect_restored();
}

TEST_F(StopFixture, LongMessageWrapsAtBlanks) {
  // "Program Stop  " and the message: the blank after "disk" is the 75th character.
  const std::string message = std::string(55, 'x') + " disk full " + std::string(20, 'y');
  t.push(kEnter);
  ui.stop(message);
  // 74 characters and the rest: the window is 78 columns wide and 6 rows high.
  const VirtualTerminal& shot = t.shots[0];
  EXPECT_TRUE(test::shows_rows(shot, 10, R"(
k╔════════════════════════════════════════════════════════════════════════════╗k
l║ Program Stop  xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx disk ║l
m║ full yyyyyyyyyyyyyyyyyyyy                                                  ║m
n║                                                                            ║n
o║                Press Esc to quit program, Enter to continue                ║o
p╚════════════════════════════════════════════════════════════════════════════╝p
)"));
  expect_restored();
}

// F1 and SHIFT-F1 show the current topic through the viewer when the help file exists; without it (or
// without a viewer) they are ordinary keys, and inside the viewer they do not open it again.
TEST(UiHelp, F1ShowsTheTopicWhenAHelpFileIsNamed) {
  test::TempDir dir;
  VirtualTerminal t;
  Ui ui(t);
  std::vector<std::string> shown;
  ui.set_help_viewer([&](Ui& u, const std::string& topic) {
    shown.push_back(topic);
    EXPECT_EQ(u.read_key(), Key::function(1));  // no help inside help
  });
  const Key f1 = Key::function(1), shift_f1 = Key::function(1, KeyMod::kShift);

  // With no help file named, F1 is an ordinary key.
  t.push({f1, shift_f1});
  EXPECT_EQ(ui.read_key(), f1);
  EXPECT_EQ(ui.read_key(), shift_f1);
  EXPECT_TRUE(shown.empty());

  ui.set_help_file(dir / "QUORIX.HLP");
  test::write_file(dir / "QUORIX.HLP", "@MENU\n");
  {
    HelpTopic menu(ui, "MENU");
    HelpTopic logs(ui, "LOGS");
    t.push({f1, f1, Key::function(1, KeyMod::kCtrl)});
    EXPECT_EQ(ui.read_key(), Key::function(1, KeyMod::kCtrl));
  }
  EXPECT_EQ(ui.help_topic(), "");
  HelpTopic menu(ui, "MENU");
  t.push({shift_f1, f1, kEnter});
  EXPECT_EQ(ui.read_key(), kEnter);
  EXPECT_EQ(shown, (std::vector<std::string>{"LOGS", "MENU"}));
}

}  // namespace
}  // namespace quorix
