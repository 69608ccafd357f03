#include <gtest/gtest.h>

#include "screens/holdings/security.h"
#include "security_data.h"
#include "support/golden.h"
#include "support/screen_shots.h"

namespace quorix {
namespace {

// The key lines at the foot of the list, and its totals row with the three securities of add_portfolio().
const char* const kKeyRow1 =
    "║ INS:Add ENTER:Change DEL:Delete F2:Price Update F3:Summary F9:Chart F10:More ║";
const char* const kKeyRow2 =
    "║F4:Portfolio Report F5:Fixup F6:Split F7:Price History F8:Allocation F10:More ║";
const char* const kTotalsRow =
    "║ Total Value:    $4,000.00        Total Gain:     $2,712.50   217.00%         ║";

class SecurityList : public test::SecurityData {
 protected:
  // The symbol of each highlighted entry.
  static std::vector<std::string> highlighted(const VirtualTerminal& shot) {
    std::vector<std::string> out;
    for (int r : highlighted_rows(shot, 3)) {
      if (shot.row_text(r).find("Symbol:") != std::string::npos) out.push_back(test::text_at(shot, r, 11, 5));
    }
    return out;
  }
};

TEST_F(SecurityList, ThreeRowsPerSecurityAndTheTotals) {
  add_portfolio();
  term.push(key(KeyCode::kEsc));
  SECURITY_TAB(*app);
  const VirtualTerminal& s = term.shots.at(0);
  // IBM: shares, a price (the latest of two), dividends (the latest "DIV", not the fee after it). NOPR: no
  // price at all: price 0 and no date, value 0, the cost alone is the loss. NOSH: no open shares: the
  // average price is 0.
  EXPECT_TRUE(test::shows_screen(s, "security_table"));
  // The highlight covers the three rows of the first security.
  EXPECT_EQ(highlighted_rows(s, 3), (std::vector<int>{5, 6, 7}));
  EXPECT_TRUE(stops.empty());
}

TEST_F(SecurityList, F10SwitchesTheKeyLines) {
  add_portfolio();
  term.push({Key::function(10), Key::function(10), key(KeyCode::kEsc)});
  SECURITY_TAB(*app);
  EXPECT_EQ(term.shots.at(0).row_text(24), kKeyRow1);
  EXPECT_EQ(term.shots.at(1).row_text(24), kKeyRow2);
  EXPECT_EQ(term.shots.at(2).row_text(24), kKeyRow1);
}

TEST_F(SecurityList, TheWorkingSymbolFollowsTheHighlight) {
  add_portfolio();
  add_security("PQR", "Fourth");
  add_security("XYZ", "Fifth, on the second page");
  const struct {
    std::vector<Key> keys;
    const char* symbol;
  } cases[] = {
      {{}, "IBM"},
      {{key(KeyCode::kDown), key(KeyCode::kDown)}, "NOSH"},
      {{key(KeyCode::kCtrlPgDn)}, "XYZ"},
      {{key(KeyCode::kCtrlPgDn), key(KeyCode::kUp), key(KeyCode::kUp)}, "NOSH"},
  };
  for (const auto& c : cases) {
    app->work_symbol = "OLD";
    for (const Key& k : c.keys) term.push(k);
    term.push(key(KeyCode::kEsc));
    SECURITY_TAB(*app);
    EXPECT_EQ(app->work_symbol, Str<5>(c.symbol));
    EXPECT_EQ(highlighted(term.shots.back()), std::vector<std::string>{Str<5>(c.symbol).padded()});
  }
}

TEST_F(SecurityList, TotalsFollowAChangeAndADelete) {
  add_portfolio();
  // NOPR changed with a price typed in the form (Enter through to the price date), then deleted.
  keys({KeyCode::kDown, KeyCode::kEnter});
  for (int i = 0; i < 8; ++i) keys({KeyCode::kEnter});
  keys({"12/19/26", KeyCode::kEnter, "30", KeyCode::kEnter});
  const size_t changed = keys({KeyCode::kDel, KeyCode::kEnter, "Y"});
  const size_t deleted = keys({KeyCode::kEsc});
  SECURITY_TAB(*app);
  EXPECT_EQ(term.keys_left(), 0u);
  // NOPR is now worth 300.00 with a gain of 37.50; then the totals are without it.
  const VirtualTerminal& c = term.shots.at(changed);
  EXPECT_TRUE(test::shows_screen(c, "security_table_changed"));
  EXPECT_EQ(highlighted(c), std::vector<std::string>{"NOPR "});
  const VirtualTerminal& d = term.shots.at(deleted);
  EXPECT_TRUE(test::shows_screen(d, "security_table_deleted"));
  EXPECT_EQ(highlighted(d), std::vector<std::string>{"IBM  "});
  EXPECT_TRUE(stops.empty());
}

TEST_F(SecurityList, FunctionKeysComeBackToTheSecurity) {
  add_portfolio();
  term.push(key(KeyCode::kDown));
  // F2 walks the securities' prices (CTRL-ESC leaves at once); F3, F5, F6, F7 and F8 open the summary's
  // "For Dates :", the fix-up, the split form, the price history's "For Dates :" and the allocation, which
  // ESC leaves.
  for (int n : {2, 3, 5, 6, 7, 8}) {
    term.push(Key::function(n));
    term.push(key(n == 2 ? KeyCode::kCtrlEsc : KeyCode::kEsc));
  }
  // F4 asks for the subtotals; ESC there cancels, "N" runs the report without them.
  term.push({Key::function(4), key(KeyCode::kEsc), Key::function(4), Key::character('N'), key(KeyCode::kEsc),
             key(KeyCode::kEsc)});  // the report's "Print to", cancelled; the list left
  SECURITY_TAB(*app);
  for (size_t i = 1; i < term.shots.size(); ++i) {
    const VirtualTerminal& s = term.shots[i];
    // The keys read by the price form, the date dialogs, the fix-up, the split form, the allocation, the
    // question and "Print to".
    if (i == 2 || i == 4 || i == 6 || i == 8 || i == 10 || i == 12 || i == 14 || i == 16 || i == 17) continue;
    EXPECT_EQ(highlighted(s), std::vector<std::string>{"NOPR "}) << i;
    EXPECT_EQ(s.row_text(22), kTotalsRow) << i;
  }
  // The question ends just before the window's own "?".
  for (size_t shot : {14, 16}) {
    EXPECT_EQ(test::text_at(term.shots.at(shot), 24, 5, 42),
              std::string(15, ' ') + "Subtotal by Broker/Inv Co ?");
  }
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(stops.empty());
}

// F2 enters today's prices security by security, F7 adds one in the price history of the highlighted
// security; the totals follow either way (NOPR at 30.00 is worth 300.00).
TEST_F(SecurityList, PricesFromF2ComeIntoTheTotals) {
  add_portfolio();
  // IBM at 50, NOPR at 30, NOSH left.
  keys({Key::function(2), KeyCode::kEnter, "50", KeyCode::kEnter, KeyCode::kEnter, "30", KeyCode::kEnter,
        KeyCode::kCtrlEsc});
  const size_t back = keys({KeyCode::kEsc});
  SECURITY_TAB(*app);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(test::text_at(term.shots.at(back), 22, 15, 13), "    $5,300.00");
  EXPECT_TRUE(stops.empty());
}

TEST_F(SecurityList, APriceFromF7ComesIntoTheTotals) {
  add_portfolio();
  keys({KeyCode::kDown, Key::function(7), KeyCode::kEnter});  // the price history of every date
  const size_t history = keys({KeyCode::kIns, KeyCode::kEnter, "30", KeyCode::kEnter, KeyCode::kEsc});
  const size_t back = keys({KeyCode::kEsc});
  SECURITY_TAB(*app);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(test::text_at(term.shots.at(history), 4, 18, 4), "NOPR");
  EXPECT_EQ(test::text_at(term.shots.at(back), 22, 15, 13), "    $4,300.00");
  EXPECT_TRUE(stops.empty());
}

TEST_F(SecurityList, AnEmptyFileShowsTheNoticeAndZeroTotals) {
  term.push(key(KeyCode::kEsc));
  SECURITY_TAB(*app);
  EXPECT_TRUE(test::shows_screen(term.shots.at(0), "security_table_empty"));
}

}  // namespace
}  // namespace quorix
