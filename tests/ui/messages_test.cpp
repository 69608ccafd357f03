/*
 * Checks the messages and questions that wait on or draw over the screen: error window, confirm
 * question, empty-list notice, status line and progress window. A test queues its keys first,
 * makes the call, then looks at the shots ShotTerminal took, one per key read, to see what was on
 * the terminal while the call waited. Afterwards several tests flush the screen and compare it
 * with the picture taken before, since these calls must give back what they covered. The status
 * line and progress window read no keys, so a plain VirtualTerminal does for them.
 */
#include "ui/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/golden.h"
#include "support/screen_shots.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using test::ShotTerminal;
using test::text_at;

constexpr Colour kOtherOther{7, 4};  // default colour table, row "Other", column "OTHER"
constexpr Colour kOtherForms{7, 6};  // row "Other", column "FORMS"

// Something on every row for the windows to cover, shown on the terminal.
std::string paint(Ui& ui, VirtualTerminal& t) {
  // The Screen is a model in memory; nothing reaches the terminal until the flush below, so the
  // returned dump is taken after it.
  Screen& s = ui.screen();
  s.set_colour({2, 0});
  // Row r is filled with the letter r places after 'a': row 1 shows b, row 22 shows w, row 25
  // shows z. With a different letter on each row, a line put back in the wrong place changes the
  // dump.
  for (int r = 1; r <= kScreenRows; ++r) s.put_text(r, 1, std::string(80, static_cast<char>('a' + r)));
  // Back to the default colour, because callers later compare the current colour with
  // kDefaultColour.
  s.set_default_colour();
  s.flush(t);
  return t.dump();
}

TEST(ShowError, OneLineWindowOnTheLastRowsUntilAKey) {
  const struct {
    std::string message;
    // The message is centred in 60 columns from column 2. The first one has 31 characters, leaving
    // 29 blanks: 14 go left, so it starts at column 16, and the odd one goes right. A full 60
    // characters start at column 2.
    int col;           // where the message starts
    const char* rows;  // rows 22 to 25
  } cases[] = {
      {"Date must be after the purchase", 16, R"(
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
╔══════════════════════════════════════════════════════════════════════════════╗
║              Date must be after the purchase                    (Hit Any Key)║
╚══════════════════════════════════════════════════════════════════════════════╝
)"},
      // cut to 60
      {std::string(58, 'x') + "ABCD", 2, R"(
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
╔══════════════════════════════════════════════════════════════════════════════╗
║xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxAB     (Hit Any Key)║
╚══════════════════════════════════════════════════════════════════════════════╝
)"},
  };
  for (const auto& c : cases) {
    ShotTerminal t;
    Ui ui(t);
    const std::string before = paint(ui, t);
    // Queued before the call, which would otherwise find no key to read.
    t.push(Key::character('q'));
    show_error(ui, c.message);

    // ASSERT rather than EXPECT, since shots[0] is read next and must exist.
    ASSERT_EQ(t.shots.size(), 1u) << c.message;
    const VirtualTerminal& shot = t.shots[0];
    EXPECT_TRUE(test::shows_rows(shot, 22, c.rows)) << c.message;
    EXPECT_EQ(shot.colour_at(23, 1), kOtherOther);
    EXPECT_EQ(shot.colour_at(24, c.col), kOtherOther);
    EXPECT_FALSE(shot.cursor_visible());
    EXPECT_EQ(t.beeps(), 1);

    // Closing the window puts the covered cells back in the Screen; this flush brings them to the
    // terminal so that the two dumps can be compared.
    ui.screen().flush(t);
    EXPECT_EQ(t.dump(), before);
    EXPECT_TRUE(t.cursor_visible());
    // A dump holds glyphs without colours, so the current colour is checked on its own.
    EXPECT_EQ(ui.screen().colour(), kDefaultColour);
  }
}

// The answer a script of keys gives, with the key that ended the question.
TEST(GetConfirm, KeysOfTheQuestion) {
  const Key kEnter = Key::of(KeyCode::kEnter), kRight = Key::of(KeyCode::kRight);
  const struct {
    const char* what;
    int action;
    // The last key must be the one that ends the question: the checks below expect no key left
    // over and take keys.back() as the key reported in last.
    std::vector<Key> keys;
    // The mark starts on Y, and ENTER takes what is marked. In "Right and Left back to Y" it goes
    // Y, N, Y, so the answer is yes. A typed y or n answers at once, without ENTER and whatever is
    // marked: after Right, 'Y' still gives yes.
    bool answer;
  } cases[] = {
      {"ENTER on the preset Y", 3, {kEnter}, 1},
      {"Right to N", 3, {kRight, kEnter}, 0},
      {"Right and Left back to Y", 3, {kRight, Key::of(KeyCode::kLeft), kEnter}, 1},
      {"TAB to N", 3, {Key::of(KeyCode::kTab), kEnter}, 0},
      {"space to N", 3, {Key::character(' '), kEnter}, 0},
      {"typed n", 3, {Key::character('n')}, 0},
      {"typed Y after N", 3, {kRight, Key::character('Y')}, 1},
      {"CTRL-ENTER takes the marked", 3, {kRight, Key::of(KeyCode::kCtrlEnter)}, 0},
      {"other keys do nothing",
       3,
       {Key::character('x'), Key::function(2), Key::of(KeyCode::kHome), kEnter},
       1},
      {"ESC is no", 3, {Key::of(KeyCode::kEsc)}, 0},
      {"ESC is no for -2", -2, {Key::of(KeyCode::kEsc)}, 0},
      {"CTRL-ESC is no", -1, {Key::of(KeyCode::kCtrlEsc)}, 0},
  };
  for (const auto& c : cases) {
    ShotTerminal t;
    Ui ui(t);
    for (Key k : c.keys) t.push(k);
    Key last;
    // With all three settings on, action 3 asks its question, and so does -1 or -2, so the keys
    // are read in each case.
    EXPECT_EQ(get_confirm(ui, c.action, "", true, true, true, &last), c.answer) << c.what;
    // A question that ended too early would leave keys here.
    EXPECT_EQ(t.keys_left(), 0u) << c.what;
    EXPECT_EQ(last, c.keys.back()) << c.what;
  }
}

// Which question is asked, if any, by settings (adds, updates, deletes) and action.
TEST(GetConfirm, SettingsAndActions) {
  // The order matches the columns of asked. Actions 1, 5 and 6 follow the adds setting, 2 the
  // updates setting and 3 the deletes setting; 4, -1 and -2 are asked under all five settings of
  // the table.
  const int actions[] = {1, 5, 6, 2, 3, 4, -1, -2};
  const struct {
    const char* settings;
    const char* asked[8];  // per action above; "" = yes without a window
  } cases[] = {
      {"NNN", {"", "", "", "", "", "Confirm Action", "Confirm Action", "Confirm Action"}},
      {"NNY",  // the defaults
       {"", "", "", "", "Confirm Delete", "Confirm Action", "Confirm Action", "Confirm Action"}},
      {"YNN",
       {"Confirm Add", "Confirm Add", "Confirm Add", "", "", "Confirm Action", "Confirm Action",
        "Confirm Action"}},
      {"NYN", {"", "", "", "Confirm Update", "", "Confirm Action", "Confirm Action", "Confirm Action"}},
      {"YYY",
       {"Confirm Add", "Confirm Add", "Confirm Add", "Confirm Update", "Confirm Delete", "Confirm Action",
        "Confirm Action", "Confirm Action"}},
  };
  for (const auto& c : cases) {
    for (size_t i = 0; i < std::size(actions); ++i) {
      const std::string what = std::string(c.settings) + " action " + std::to_string(actions[i]);
      ShotTerminal t;
      Ui ui(t);
      // The queued 'n' tells the two outcomes apart: a question that is asked reads it and returns
      // false, while an action passed without a window returns true and takes no shot.
      t.push(Key::character('n'));
      const bool answer =
          get_confirm(ui, actions[i], "", c.settings[0] == 'Y', c.settings[1] == 'Y', c.settings[2] == 'Y');
      const std::string asked = c.asked[i];
      if (asked.empty()) {
        EXPECT_TRUE(answer) << what;
        EXPECT_TRUE(t.shots.empty()) << what;
      } else {
        EXPECT_FALSE(answer) << what;
        ASSERT_EQ(t.shots.size(), 1u) << what;
        // The last two arguments of this text_at are a start column and a width, unlike the helper
        // of the same name in the screen tests. The question is right-aligned in columns 5 to 44:
        // "Confirm Delete" has 14 characters, so 26 blanks come before it.
        EXPECT_EQ(text_at(t.shots[0], 24, 5, 40), std::string(40 - asked.size(), ' ') + asked) << what;
      }
    }
  }
  // A question of the caller's own is asked whatever the settings.
  for (int action : {-1, -2, 1, 2, 3}) {
    ShotTerminal t;
    Ui ui(t);
    t.push(Key::of(KeyCode::kEnter));
    // All settings are off, yet the text makes the window appear even for actions 1, 2 and 3. Its
    // 22 characters without the "?" fill columns 23 to 44, and the window's own " ?" takes 45 and
    // 46.
    EXPECT_TRUE(get_confirm(ui, action, "Execute Backup Command?", false, false, false)) << action;
    ASSERT_EQ(t.shots.size(), 1u) << action;
    // The window's own "?" ends the question: it is not shown twice.
    EXPECT_EQ(text_at(t.shots[0], 24, 23, 24), "Execute Backup Command ?") << action;
  }
}

TEST(GetConfirm, Window) {
  ShotTerminal t;
  Ui ui(t);
  const std::string before = paint(ui, t);
  // The first question uses Right and ENTER, the second the last ENTER. So shots 0 and 1 show the
  // first question, before and after the mark moves, and shot 2 shows the second.
  t.push({Key::of(KeyCode::kRight), Key::of(KeyCode::kEnter), Key::of(KeyCode::kEnter)});
  // Trailing blanks go to the front; a text over 40 characters is cut.
  EXPECT_FALSE(get_confirm(ui, -1, "Subtotal by Broker/Inv Co?   ", false, false, false));
  // 38 dashes and five letters make 43 characters; the cut at 40 leaves "AB", as checked on shot
  // 2.
  EXPECT_TRUE(get_confirm(ui, -1, std::string(38, '-') + "ABCDE", false, false, false));

  ASSERT_EQ(t.shots.size(), 3u);
  // The marked letter has the two numbers of kOtherForms swapped.
  const Colour marked{6, 7};
  for (int i : {0, 1}) {
    const VirtualTerminal& shot = t.shots[static_cast<size_t>(i)];
    EXPECT_TRUE(test::shows_rows(shot, 23, R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                  Subtotal by Broker/Inv Co ?    Y N                          ║
╚══════════════════════════════════════════════════════════════════════════════╝
)")) << i;
    EXPECT_EQ(shot.colour_at(24, 20), kOtherForms);
    // Y stands at column 51 and N at 53. Before Right the mark is on Y, after it on N, and the
    // letter left behind returns to the window's colour.
    EXPECT_EQ(shot.colour_at(24, 51), i == 0 ? marked : kOtherForms) << i;
    EXPECT_EQ(shot.colour_at(24, 53), i == 0 ? kOtherForms : marked) << i;
    EXPECT_FALSE(shot.cursor_visible());
  }
  EXPECT_EQ(text_at(t.shots[2], 24, 5, 40), std::string(38, '-') + "AB");

  ui.screen().flush(t);
  EXPECT_EQ(t.dump(), before);
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_EQ(ui.screen().colour(), kDefaultColour);
}

TEST(Messages, NameTheirHelpTopics) {
  test::TempDir dir;
  // The file must exist for F1 to open help; otherwise F1 would reach the message as an ordinary
  // key.
  test::write_file(dir / "QUORIX.HLP", "@MENU\nx\n");
  ShotTerminal t;
  Ui ui(t);
  ui.set_help_file(dir / "QUORIX.HLP");
  std::vector<std::string> shown;
  ui.set_help_viewer([&](Ui&, const std::string& topic) { shown.push_back(topic); });
  // The topic of the screen beneath. The message and the question put their own topics over it
  // while they are open, and it must be current again at the end.
  HelpTopic screen(ui, "SECURITY");
  // F1 goes to the viewer and does not count as the "any key" of the error window; the q ends it.
  t.push({Key::function(1), Key::character('q')});
  show_error(ui, "Invalid File Name");
  t.push({Key::function(1, KeyMod::kShift), Key::of(KeyCode::kEnter)});
  get_confirm(ui, 3, "", true, true, true);
  EXPECT_EQ(shown, (std::vector<std::string>{"MENU", "SETTINGS"}));
  EXPECT_EQ(ui.help_topic(), "SECURITY");
}

TEST(NoRecs, WaitsForTheKeysThatEndIt) {
  const Key kIns = Key::of(KeyCode::kIns), kCtrlEnter = Key::of(KeyCode::kCtrlEnter);
  const struct {
    const char* what;
    bool insert;
    // Which keys end the notice depends on insert: INS ends it when records can be added,
    // CTRL-ENTER when they cannot. ESC is tried with insert on and CTRL-ESC with it off. Keys
    // before the last one must be ignored.
    std::vector<Key> keys;  // the last one ends the notice
  } cases[] = {
      {"INS adds", true, {kIns}},
      {"CTRL-ENTER cannot add", true, {kCtrlEnter, Key::of(KeyCode::kDown), kIns}},
      {"CTRL-ENTER leaves a list that cannot add", false, {kCtrlEnter}},
      {"INS cannot add", false, {kIns, Key::character('a'), kCtrlEnter}},
      {"ESC", true, {Key::of(KeyCode::kEnter), Key::of(KeyCode::kEsc)}},
      {"CTRL-ESC", false, {Key::of(KeyCode::kCtrlEsc)}},
  };
  for (const auto& c : cases) {
    ShotTerminal t;
    Ui ui(t);
    ui.screen().set_colour({3, 1});
    // The brackets stand at columns 30 and 51 with 20 blanks between. The ten letters of the
    // notice, from column 35, fill 35 to 44 and must leave the brackets alone.
    ui.screen().put_text(6, 30, "[                    ]");
    for (Key k : c.keys) t.push(k);
    EXPECT_EQ(no_recs(ui, 6, 35, c.insert), c.keys.back()) << c.what;
    EXPECT_EQ(t.keys_left(), 0u) << c.what;
    // Ignored keys take a shot too, so this also shows that the notice stays up, in the caller's
    // colour, until the ending key.
    for (const VirtualTerminal& shot : t.shots) {
      EXPECT_EQ(shot.row_text(6), "                             [    No Records      ]") << c.what;
      EXPECT_EQ(shot.colour_at(6, 35), (Colour{3, 1})) << c.what;
    }
    ui.screen().flush(t);
    EXPECT_EQ(t.row_text(6), "                             [                    ]") << c.what;
    EXPECT_EQ(t.colour_at(6, 44), (Colour{3, 1})) << c.what;
  }
}

TEST(ShowStatus, CentredOnTheLastRowAtOnce) {
  VirtualTerminal t;
  Ui ui(t);
  // No flush follows in the test: the call has to send the row itself. The 23 characters and "..."
  // make 26, so 27 blanks go in front. Trailing blanks of the message are dropped before the dots
  // are added.
  show_status(ui, "Rebuilding PRC_HST file");
  EXPECT_EQ(t.row_text(25), "                           Rebuilding PRC_HST file...");
  show_status(ui, "Initializing   ");
  EXPECT_EQ(t.row_text(25), "                                Initializing...");
}

TEST(ProgressWindow, ArrowsAndTheMessageBetween) {
  VirtualTerminal t;
  Ui ui(t);
  const std::string before = paint(ui, t);
  const Colour colour{14, 1};
  {
    // The window lasts as long as this block. Opening it, show and put must reach the terminal at
    // once, as the test flushes only after the block ends.
    ProgressWindow w(ui, colour);
    EXPECT_TRUE(test::shows_rows(t, 23, R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║ -->                                                                      <-- ║
╚══════════════════════════════════════════════════════════════════════════════╝
)"));
    w.show("Printing Open Information for Shares Sold (ESC=Abort)");
    EXPECT_EQ(t.row_text(24),
              "║ -->        Printing Open Information for Shares Sold (ESC=Abort)         <-- ║");
    // Texts at fixed columns, after the message is cleared.
    w.show("");
    // Columns are those of the screen. This text fills 24 to 48, the symbol starts at 49 and the
    // bracket stands at 54, which leaves five columns for a symbol; "IBM" leaves two of them
    // blank.
    w.put(24, "Processing Open Records (");
    w.put(49, "IBM");
    w.put(54, ")");
    EXPECT_TRUE(test::shows_rows(t, 23, R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║ -->                  Processing Open Records (IBM  )                     <-- ║
╚══════════════════════════════════════════════════════════════════════════════╝
)"));
    EXPECT_EQ(t.colour_at(24, 3), colour);
    EXPECT_EQ(t.colour_at(24, 49), colour);
    EXPECT_FALSE(t.cursor_visible());
  }
  ui.screen().flush(t);
  EXPECT_EQ(t.dump(), before);
  EXPECT_TRUE(t.cursor_visible());
}

}  // namespace
}  // namespace quorix
