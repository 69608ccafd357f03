// The first start and the menus, on a virtual terminal.
#include <gtest/gtest.h>

#include "app/menus.h"
#include "app/quorix.h"
#include "book/state/open_files.h"
#include "support/golden.h"
#include "support/screen_shots.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

// Keeps every status line the program shows (row 25 at each flush), and the screen at each key read.
class StatusTerminal : public test::ShotTerminal {
 public:
  void flush() override {
    VirtualTerminal::flush();
    const std::string r = row_text(25);
    if (statuses.empty() || statuses.back() != r) statuses.push_back(r);
  }
  std::vector<std::string> statuses;
};

class Start : public ::testing::Test {
 protected:
  Start() : app(dir.path(), term) {
    app.clock = [] { return make_date(2026, 12, 20); };
  }
  ~Start() override {
    if (app.files) app.files->close();
  }
  // The index of the first screen shot that shows `text`, or -1.
  int shot_with(const std::string& text) const {
    for (size_t i = 0; i < term.shots.size(); ++i) {
      if (term.shots[i].dump().find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
  static Key ch(char c) { return Key::character(static_cast<char32_t>(c)); }

  test::TempDir dir;
  StatusTerminal term;
  App app;
};

TEST_F(Start, FirstStartInAnEmptyFolder) {
  term.push({Key::function(3, KeyMod::kAlt), ch('E')});
  QUORIX(app);
  const std::vector<std::string> want = {
      "Initializing...", "Creating SECURITY file...", "Initializing...", "Creating PRC_HST file...",
      "Initializing...", "Creating OPEN file...",     "Initializing...", "Creating CLOSE file...",
      "Initializing...", "Creating DISTR file...",    "Initializing...", "Creating BROKER file...",
      "Initializing...", "Hit Any Key to Begin"};
  std::vector<std::string> seen;
  for (const std::string& s : term.statuses) {
    const size_t b = s.find_first_not_of(' ');
    if (b != std::string::npos) seen.push_back(s.substr(b));
  }
  seen.resize(std::min(seen.size(), want.size()));
  EXPECT_EQ(seen, want);

  // The title: the name in blocks on rows 4 to 20, green on black, the prompt centred on row 25.
  const VirtualTerminal& title = term.shots.at(0);
  EXPECT_TRUE(test::shows_screen(title, "title"));
  EXPECT_EQ(title.colour_at(4, 5), (Colour{2, 0}));

  // A function key left the title screen; "E" ended the program on a cleared white-on-black screen.
  EXPECT_NE(shot_with("Main Menu"), -1);
  EXPECT_EQ(term.dump(), std::string(25, '\n'));
  EXPECT_EQ(term.colour_at(1, 1), (Colour{7, 0}));
}

TEST_F(Start, MainMenuWindowRefusesEscAndMarksTheRunningItem) {
  term.push({Key::of(KeyCode::kEnter), Key::of(KeyCode::kEsc), ch('4'), Key::of(KeyCode::kEsc), ch('e')});
  QUORIX(app);
  const int menu = shot_with("Main Menu");
  ASSERT_NE(menu, -1);
  const VirtualTerminal& m = term.shots[menu];
  // 22 x 28, placed after the cleared screen: below row 1, centred across.
  EXPECT_TRUE(test::shows_screen(m, "main_menu"));

  // After ESC the main menu is still there; "4" runs the log maintenance menu, marked √ in the main menu.
  const int logs = shot_with("2) Sold Shares Log");
  ASSERT_NE(logs, -1);
  EXPECT_GT(logs, menu + 1);
  EXPECT_TRUE(test::shows_screen(term.shots[logs], "log_menu"));
  EXPECT_EQ(term.keys_left(), 0u);
}

TEST_F(Start, LogMaintenanceRangeCancelledStaysOnTheDatesChoice) {
  open_data(app);  // the log opened at the end reads the files
  term.push({ch('2'), Key::of(KeyCode::kRight), Key::of(KeyCode::kEnter), Key::of(KeyCode::kEsc),
             Key::of(KeyCode::kEsc), Key::of(KeyCode::kEsc)});
  LOGMAINT_MEN(app);
  // The date dialog was cancelled with ESC on its begin date: the next key was read on the dates choice,
  // whose ESC went back to the log list, whose ESC left.
  EXPECT_EQ(app.log_dates_choice, DatesChoice::kRange);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_NE(term.shots.at(3).dump().find("Enter Date Range"), std::string::npos);
  const VirtualTerminal& after = term.shots.at(4);
  EXPECT_EQ(after.dump().find("Enter Date Range"), std::string::npos);
  EXPECT_NE(after.dump().find("For Dates :"), std::string::npos);

  // The choice is remembered for the rest of the run; "ALL" sets the range to all dates and opens the log,
  // whose ESC on its symbol leaves it.
  app.report_from = 5;
  term.push({Key::of(KeyCode::kEnter), Key::of(KeyCode::kLeft), Key::of(KeyCode::kEnter),
             Key::of(KeyCode::kEsc), Key::of(KeyCode::kEsc)});
  LOGMAINT_MEN(app);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_NE(term.shots.at(term.shots.size() - 2).dump().find("Symbol :"), std::string::npos);
  EXPECT_EQ(app.log_dates_choice, DatesChoice::kAll);
  EXPECT_EQ(app.report_from, 0);
}

TEST_F(Start, ActivityMenuLeavesOnEsc) {
  open_data(app);
  // "3" opens the distribution form, whose CTRL-ESC goes back to the menu; the menu's CTRL-ESC leaves.
  term.push({ch('3'), Key::of(KeyCode::kCtrlEsc), Key::of(KeyCode::kCtrlEsc)});
  ACTIVITY_MEN(app);
  EXPECT_EQ(term.keys_left(), 0u);
  const VirtualTerminal& shot = term.shots.at(0);
  EXPECT_NE(shot.dump().find("ENTER:Select   ESC:Quit"), std::string::npos);
  EXPECT_NE(shot.dump().find("3) Distributions"), std::string::npos);
  EXPECT_NE(shot_with("Record Distribution"), -1);
  EXPECT_NE(term.shots.at(2).dump().find("3) Distributions"), std::string::npos);
}

}  // namespace
}  // namespace quorix
