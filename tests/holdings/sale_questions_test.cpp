/*
 * Checks the two questions a sale may ask: which category of shares goes first, and whether open
 * shares are added back. The functions that read an answer are tried on plain strings. The dialogs
 * are then run whole, with their keys queued before the call because they read them inside it. The
 * terminal keeps a picture of the screen at each key read, and the field written beforehand
 * decides where the windows open.
 */
#include "screens/holdings/sale_questions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/golden.h"
#include "support/key_script.h"
#include "support/screen_shots.h"

namespace quorix {
namespace {

using namespace test::keys;
using test::Input;
using test::Script;

TEST(SaleAnswersTest, EitherCaseAndNothingElse) {
  for (const char* e : {"ST", "st", "St", "ST "}) EXPECT_TRUE(short_term_first(e)) << e;
  // Blanks after the answer do not count, but one before it does: "ST " is short term and " ST" is
  // not.
  for (const char* e : {"LT", "lt", "", "  ", "S", "T", "XY", " ST"}) EXPECT_FALSE(short_term_first(e)) << e;

  EXPECT_EQ(add_back_answer("Y"), true);
  EXPECT_EQ(add_back_answer("y"), true);
  EXPECT_EQ(add_back_answer("N"), false);
  EXPECT_EQ(add_back_answer("n"), false);
  // No value rather than false, so that a caller can tell a bad answer from a refusal.
  for (const char* e : {"", " ", "X", "1"}) EXPECT_EQ(add_back_answer(e), std::nullopt) << e;
}

class SaleQuestionsTest : public ::testing::Test {
 protected:
  // The sale form's Shares field stands at row 10, columns 20 to 30: the dialogs open beside it.
  void SetUp() override { after_shares(); }
  void after_shares() { app.ui.screen().put_text(10, 20, "     100.00"); }

  void script(const Script& keys) { test::push_script(term, keys); }

  // Declared before the app, which is built on it and must be destroyed first.
  test::ShotTerminal term;
  App app{"/nonexistent", term};
};

TEST_F(SaleQuestionsTest, CategoryQuestionSaysWhichCategoryComesFirst) {
  const struct {
    std::vector<Input> keys;
    int result;
    bool before, after;  // short term first
  } cases[] = {
      {{"st", kEnter}, 0, false, true},
      {{"ST", kCtrlEnter}, 0, false, true},
      {{"lt", kEnter}, 0, true, false},
      {{"LT", kEnter}, 0, true, false},
      {{kEnter}, 0, true, false},
      {{"xy", kEnter}, 0, true, false},
      {{kEsc}, 5, true, true},              // left: nothing chosen, where the entry would have said LT
      {{"st", kCtrlEsc}, 5, false, false},  // or ST
  };
  for (const auto& c : cases) {
    script(c.keys);
    bool st_first = c.before;
    // The 5 passed in is what comes back when the question is left. Where an answer is taken, the
    // flag starts at its opposite, so a flag that was not written would fail.
    EXPECT_EQ(CLS_DCAT_SH(app, 5, st_first), c.result);
    EXPECT_EQ(st_first, c.after);
  }
}

TEST_F(SaleQuestionsTest, CategoryWindow) {
  script({"st", kEnter});
  bool st_first = false;
  CLS_DCAT_SH(app, 1, st_first);
  const VirtualTerminal& shot = term.shots.at(0);
  // 7 rows by 40 columns, below the row of the field and after its end.
  EXPECT_TRUE(test::shows_rows(shot, 10, R"(
                        100.00
                              ╔══════════════════════════════════════╗
                              ║            Select Category           ║
                              ║                                      ║
                              ║ Sell Shares Beginning With           ║
                              ║ Long-Term Category (LT) or           ║
                              ║ Short-Term Category (ST) ?           ║
                              ╚══════════════════════════════════════╝
)"));
  EXPECT_EQ(shot.cursor_row(), 16);
  EXPECT_EQ(shot.cursor_col(), 60);
  // Picture 0 is taken before the s, 1 before the t and 2 before Enter, when both letters are in.
  EXPECT_EQ(test::text_at(term.shots.at(2), 16, 60, 2), "ST");  // typed in upper case
  EXPECT_EQ(app.ui.help_topic(), "");                           // only while the question is open
  app.ui.screen().flush(term);
  EXPECT_EQ(term.row_text(11), "");  // the screen comes back
}

TEST_F(SaleQuestionsTest, AddBackQuestionWantsYesOrNo) {
  const struct {
    std::vector<Input> keys;
    bool result;
    int beeps;
  } cases[] = {
      {{"y", kEnter}, true, 0},
      {{"N", kEnter}, false, 0},
      {{kEnter, "x", kEnter, kEsc, "n", kCtrlEnter}, false, 3},
      {{kCtrlEsc, "Y", kEnter}, true, 1},
  };
  for (const auto& c : cases) {
    script(c.keys);
    // The count runs on from case to case, hence the difference. In the third case the empty
    // Enter, the x and the Esc beep once each.
    const int beeps = term.beeps();
    EXPECT_EQ(UNSELL_FOR(app), c.result);
    EXPECT_EQ(term.beeps() - beeps, c.beeps);
  }
  term.shots.clear();
  // The questions above have written to the screen since, and the window opens beside the area
  // last written.
  after_shares();
  script({"y", kEnter});
  UNSELL_FOR(app);
  const VirtualTerminal& shot = term.shots.at(0);
  EXPECT_TRUE(test::shows_rows(shot, 10, R"(
                        100.00
                              ╔═══════════════════════════════╗
                              ║ Add back open shares ?        ║
                              ╚═══════════════════════════════╝
)"));
  EXPECT_EQ(shot.cursor_col(), 56);
}

}  // namespace
}  // namespace quorix
