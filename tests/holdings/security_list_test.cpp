#include <gtest/gtest.h>

#include "holdings/security.h"
#include "security_data.h"
#include "support/screen_shots.h"

namespace quorix {
namespace {

using test::row_with;

const std::string kV = "║";
const char* const kKeyLine1 = "INS:Add  ENTER:Change  DEL:Delete  F2:Price Update  F3:Summary  F10:More";
const char* const kKeyLine2 = "F4:Portfolio Report F5:Fixup F6:Split F7:Price History F8:Allocation F10:More";

class SecurityList : public test::SecurityData {
 protected:
  // A whole row of the full-screen window: the texts inside its frame.
  static std::string framed(std::initializer_list<std::pair<int, std::string_view>> parts) {
    std::u32string row = from_utf8(row_with(parts));
    row.resize(80, U' ');
    row.front() = row.back() = U'║';
    return to_utf8(row);
  }
  static std::string totals(const char* value, const char* word, const char* gain, const char* pct) {
    return framed({{3, "Total Value:"},
                   {15, value},
                   {36, "Total"},
                   {42, word},
                   {46, ":"},
                   {47, gain},
                   {63, pct},
                   {70, "%"}});
  }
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
  EXPECT_EQ(s.row_text(2), row_with({{1, kV}, {34, "Security Table"}, {80, kV}}));
  const std::vector<std::string> want = {
      // IBM: shares, a price (the latest of two), dividends (the latest "DIV", not the fee after it).
      framed({{3, "Symbol:"},
              {11, "IBM"},
              {17, "Intl Business Machines (IRA)"},
              {49, "Price :"},
              {56, "    40.0000"},
              {68, "on"},
              {71, "12/18/26"}}),
      framed({{7, "Shares :"},
              {15, "    100.0000"},
              {33, "Yield :"},
              {40, "  2.50"},
              {46, "%"},
              {56, "Avg Price:"},
              {66, "    10.0000"}}),
      framed({{7, "Value :"},
              {15, "      4000.00"},
              {33, "Gain :"},
              {40, "       2975.00"},
              {56, " 297.50"},
              {63, "%"}}),
      framed({}),
      // NOPR: no price at all: price 0 and no date, value 0, the cost alone is the loss.
      framed({{3, "Symbol:"},
              {11, "NOPR"},
              {17, "No Price Co"},
              {49, "Price :"},
              {56, "     0.0000"},
              {68, "on"}}),
      framed({{7, "Shares :"},
              {15, "     10.0000"},
              {33, "Yield :"},
              {40, "  0.00"},
              {46, "%"},
              {56, "Avg Price:"},
              {66, "    25.0000"}}),
      framed({{7, "Value :"},
              {15, "         0.00"},
              {33, "Loss :"},
              {40, "       -262.50"},
              {56, "-105.00"},
              {63, "%"}}),
      framed({}),
      // NOSH: no open shares: the average price is 0.
      framed({{3, "Symbol:"},
              {11, "NOSH"},
              {17, "No Shares Inc"},
              {49, "Price :"},
              {56, "    12.5000"},
              {68, "on"},
              {71, "12/01/26"}}),
      framed({{7, "Shares :"},
              {15, "      0.0000"},
              {33, "Yield :"},
              {40, "  0.00"},
              {46, "%"},
              {56, "Avg Price:"},
              {66, "     0.0000"}}),
      framed({{7, "Value :"},
              {15, "         0.00"},
              {33, "Gain :"},
              {40, "          0.00"},
              {56, "   0.00"},
              {63, "%"}}),
      framed({}),
  };
  for (int i = 0; i < static_cast<int>(want.size()); ++i) EXPECT_EQ(s.row_text(5 + i), want[i]) << 5 + i;
  EXPECT_EQ(s.row_text(21), test::frame_line(80, "╟", "─", "╢"));
  EXPECT_EQ(s.row_text(22), totals("      4000.00", "Gain", "       2712.50", " 217.00"));
  EXPECT_EQ(s.row_text(24), framed({{5, kKeyLine1}}));
  // The highlight covers the three rows of the first security.
  EXPECT_EQ(highlighted_rows(s, 3), (std::vector<int>{5, 6, 7}));
  EXPECT_TRUE(stops.empty());
}

TEST_F(SecurityList, F10SwitchesTheKeyLines) {
  add_portfolio();
  term.push({Key::function(10), Key::function(10), key(KeyCode::kEsc)});
  SECURITY_TAB(*app);
  EXPECT_EQ(term.shots.at(0).row_text(24), framed({{5, kKeyLine1}}));
  EXPECT_EQ(term.shots.at(1).row_text(24), framed({{2, kKeyLine2}}));
  EXPECT_EQ(term.shots.at(2).row_text(24), framed({{5, kKeyLine1}}));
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
  EXPECT_EQ(c.row_text(22), totals("      4300.00", "Gain", "       3012.50", " 241.00"));
  EXPECT_EQ(c.row_text(9), framed({{3, "Symbol:"},
                                   {11, "NOPR"},
                                   {17, "No Price Co"},
                                   {49, "Price :"},
                                   {56, "    30.0000"},
                                   {68, "on"},
                                   {71, "12/19/26"}}));
  EXPECT_EQ(c.row_text(11), framed({{7, "Value :"},
                                    {15, "       300.00"},
                                    {33, "Gain :"},
                                    {40, "         37.50"},
                                    {56, "  15.00"},
                                    {63, "%"}}));
  EXPECT_EQ(highlighted(c), std::vector<std::string>{"NOPR "});
  const VirtualTerminal& d = term.shots.at(deleted);
  EXPECT_EQ(d.row_text(22), totals("      4000.00", "Gain", "       2975.00", " 297.50"));
  EXPECT_EQ(highlighted(d), std::vector<std::string>{"IBM  "});
  EXPECT_EQ(test::text_at(d, 9, 11, 5), "NOSH ");
  EXPECT_TRUE(stops.empty());
}

TEST_F(SecurityList, FunctionKeysComeBackToTheSecurity) {
  add_portfolio();
  term.push(key(KeyCode::kDown));
  for (int n : {2, 3, 5, 6, 7, 8}) term.push(Key::function(n));
  // F4 asks for the subtotals; ESC there cancels, "N" runs the report without them.
  term.push(
      {Key::function(4), key(KeyCode::kEsc), Key::function(4), Key::character('N'), key(KeyCode::kEsc)});
  SECURITY_TAB(*app);
  for (size_t i = 1; i < term.shots.size(); ++i) {
    const VirtualTerminal& s = term.shots[i];
    if (s.row_text(24).find("Subtotal by Broker/Inv Co?") != std::string::npos) continue;
    EXPECT_EQ(highlighted(s), std::vector<std::string>{"NOPR "}) << i;
    EXPECT_EQ(s.row_text(22), totals("      4000.00", "Gain", "       2712.50", " 217.00")) << i;
  }
  EXPECT_EQ(test::text_at(term.shots.at(8), 24, 5, 40), std::string(14, ' ') + "Subtotal by Broker/Inv Co?");
  EXPECT_EQ(test::text_at(term.shots.at(10), 24, 5, 40), std::string(14, ' ') + "Subtotal by Broker/Inv Co?");
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(stops.empty());
}

TEST_F(SecurityList, AnEmptyFileShowsTheNoticeAndZeroTotals) {
  term.push(key(KeyCode::kEsc));
  SECURITY_TAB(*app);
  const VirtualTerminal& s = term.shots.at(0);
  EXPECT_EQ(s.row_text(5), framed({{3, "No Records"}}));
  EXPECT_EQ(s.row_text(22), totals("         0.00", "Gain", "          0.00", "   0.00"));
}

}  // namespace
}  // namespace quorix
