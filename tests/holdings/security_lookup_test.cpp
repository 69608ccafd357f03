#include <gtest/gtest.h>

#include "book/state/types.h"
#include "screens/holdings/security.h"
#include "security_data.h"
#include "support/golden.h"
#include "support/screen_shots.h"

namespace quorix {
namespace {

class SecurityLookup : public test::SecurityData {
 protected:
  // The symbol on each highlighted row.
  static std::vector<std::string> highlighted(const VirtualTerminal& shot) {
    std::vector<std::string> out;
    for (int r : highlighted_rows(shot, 4)) out.push_back(test::text_at(shot, r, 4, 5));
    return out;
  }
};

TEST_F(SecurityLookup, RowsShowSharesAndTheLatestDates) {
  add_portfolio();
  term.push(key(KeyCode::kEsc));
  EXPECT_EQ(SECLOOK_TAB(*app, 1), 1);
  const VirtualTerminal& s = term.shots.at(0);
  // NOSH shows no dates: the log entries beside its key are IBM's and NOPR's.
  EXPECT_TRUE(test::shows_screen(s, "select_security"));
  EXPECT_EQ(highlighted(s), std::vector<std::string>{"IBM  "});  // any mode but lookup: the first
  EXPECT_TRUE(stops.empty());
}

// Shares with thousands separators; more integer digits than the column holds fill it with asterisks rather
// than showing a wrong number.
TEST_F(SecurityLookup, SharesShowSeparatorsAndNeverAWrongNumber) {
  add_security("BIG", "Big Holding", "1234567.5");
  add_security("MID", "Mid Holding", "12345.5");
  term.push(key(KeyCode::kEsc));
  SECLOOK_TAB(*app, 1);
  const VirtualTerminal& s = term.shots.at(0);
  EXPECT_EQ(test::text_at(s, 6, 37, 12), "************");
  EXPECT_EQ(test::text_at(s, 7, 37, 12), " 12,345.5000");
}

// A name stored with characters that take two cells (or none) keeps the row inside its frame: each shows as
// one cell, and the record keeps the name as it was.
TEST_F(SecurityLookup, CharactersOfOtherWidthsNeverBreakTheRow) {
  std::string name;
  for (int i = 0; i < 25; ++i) name += "中";
  add_security("CJK", name.c_str());
  add_security("MARK", "Cafe\u0301");
  term.push(key(KeyCode::kEsc));
  SECLOOK_TAB(*app, 1);
  EXPECT_TRUE(test::shows_rows(term.shots.at(0), 6, R"(
║  CJK    �������������������������       0.0000                               ║
║  MARK   Cafe�                           0.0000                               ║
)"));
  EXPECT_EQ(app->SEC.NAME.str(), "Cafe\u0301");
}

TEST_F(SecurityLookup, LookupOpensAtTheSymbolAndSelects) {
  add_portfolio();
  for (int i = 1; i <= 30; ++i)
    add_security(std::string("S").append(std::to_string(10 + i)).c_str(), "Filler");
  const struct {
    const char* symbol;
    const char* opens_at;
    const char* first_row;
  } cases[] = {
      {"", "IBM  ", "IBM  "},     // a blank symbol: the first
      {"NOP", "NOPR ", "NOPR "},  // the first that follows
      {"S12", "S12  ", "S12  "},  // the page starts there
      {"S35", "S35  ", "S23  "},  // the last page ends at the last security
      {"ZZZ", "S40  ", "S23  "},  // nothing follows: the last security
  };
  for (const auto& c : cases) {
    term.shots.clear();
    app->SEC = SecRec{};
    app->SEC.SYMBOL = c.symbol;
    term.push(key(KeyCode::kCtrlEnter));
    EXPECT_EQ(SECLOOK_TAB(*app, kLookupMode), 0) << c.symbol;
    EXPECT_EQ(highlighted(term.shots.at(0)), std::vector<std::string>{c.opens_at}) << c.symbol;
    EXPECT_EQ(test::text_at(term.shots.at(0), 6, 4, 5), c.first_row) << c.symbol;
    EXPECT_EQ(app->SEC.SYMBOL.padded(), c.opens_at);
  }
  // ENTER selects as CTRL-ENTER does; the chosen record is in SEC.
  app->SEC.SYMBOL = "NOPR";
  term.push({key(KeyCode::kDown), key(KeyCode::kEnter)});
  EXPECT_EQ(SECLOOK_TAB(*app, kLookupMode), 0);
  EXPECT_EQ(app->SEC.SYMBOL, Str<5>("NOSH"));
  EXPECT_EQ(app->SEC.NAME, Str<25>("No Shares Inc"));
}

TEST_F(SecurityLookup, LeavingKeepsTheCallersRecords) {
  add_portfolio();
  for (KeyCode leave : {KeyCode::kEsc, KeyCode::kCtrlEsc}) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = "NOP";
    app->SEC.NAME = "typed by the caller";
    app->OPN.NOTES = "open lot";
    app->CLS.NOTES = "closed lot";
    app->DIS.NOTES = "distribution";
    term.push({key(KeyCode::kDown), key(leave)});
    EXPECT_EQ(SECLOOK_TAB(*app, kLookupMode), kLookupMode);
    EXPECT_EQ(app->SEC.SYMBOL, Str<5>("NOP"));
    EXPECT_EQ(app->SEC.NAME, Str<25>("typed by the caller"));
    EXPECT_EQ(app->OPN.NOTES, Str<20>("open lot"));
    EXPECT_EQ(app->CLS.NOTES, Str<20>("closed lot"));
    EXPECT_EQ(app->DIS.NOTES, Str<20>("distribution"));
  }
}

TEST_F(SecurityLookup, AnEmptyFileShowsTheNoticeAndInsAdds) {
  // INS, the form cancelled; INS again, the form adds; ENTER selects what was added.
  keys({KeyCode::kIns, KeyCode::kCtrlEsc, KeyCode::kIns});
  keys(add_form("NEW", "First One"));
  const size_t select = keys({KeyCode::kEnter});
  EXPECT_EQ(SECLOOK_TAB(*app, kLookupMode), 0);
  const char* const no_records =
      "║  No Records                                                                  ║";
  EXPECT_EQ(term.shots.at(0).row_text(6), no_records);
  EXPECT_NE(term.shots.at(1).dump().find("Add Security"), std::string::npos);
  EXPECT_EQ(term.shots.at(2).row_text(6), no_records);
  EXPECT_EQ(highlighted(term.shots.at(select)), std::vector<std::string>{"NEW  "});
  EXPECT_EQ(app->SEC.SYMBOL, Str<5>("NEW"));
  EXPECT_EQ(app->SEC.NAME, Str<25>("First One"));
  EXPECT_EQ(term.keys_left(), 0u);
}

TEST_F(SecurityLookup, MaintenanceGoesThroughTheForm) {
  add_portfolio();
  // Add JNJ (it follows IBM), change NOPR's name, delete NOSH with its price, leave.
  keys({KeyCode::kIns});
  keys(add_form("JNJ", "Johnson"));
  const size_t change =
      keys({KeyCode::kDown, KeyCode::kEnter, KeyCode::kEnter, "Changed", KeyCode::kCtrlEnter});
  const size_t del = keys({KeyCode::kDown, KeyCode::kDel, KeyCode::kEnter, "Y"});
  const size_t end = keys({KeyCode::kEsc});
  EXPECT_EQ(SECLOOK_TAB(*app, 0), 0);
  EXPECT_EQ(term.keys_left(), 0u);

  EXPECT_EQ(highlighted(term.shots.at(change)), std::vector<std::string>{"JNJ  "});
  EXPECT_EQ(test::text_at(term.shots.at(change), 7, 11, 25), Str<25>("Johnson").padded());
  EXPECT_EQ(highlighted(term.shots.at(del)), std::vector<std::string>{"NOPR "});
  EXPECT_EQ(test::text_at(term.shots.at(del), 8, 11, 25), Str<25>("Changed").padded());
  // After the delete: the entry above is highlighted, nothing below it.
  EXPECT_EQ(highlighted(term.shots.at(end)), std::vector<std::string>{"NOPR "});
  EXPECT_EQ(term.shots.at(end).row_text(9),
            "║                                                                              ║");
  int64_t n = 0;
  app->data().sec.count(n);
  EXPECT_EQ(n, 3);
  app->data().prc.count(n);
  EXPECT_EQ(n, 2);  // IBM's
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
