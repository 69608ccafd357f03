// Each window of a sale, of the lot picker, of a split and the fractions window in the colours of its row
// and column of the colour table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/utf8.h"
#include "screens/holdings/sell_form.h"
#include "screens/income/splits.h"
#include "security_data.h"

namespace quorix {
namespace {

using namespace test::keys;

// The colour of the first cell of `text` in the first screen showing it.
std::optional<Colour> colour_of(const std::vector<VirtualTerminal>& shots, const std::string& text) {
  const std::u32string wanted = from_utf8(text);
  for (const VirtualTerminal& t : shots) {
    for (int r = 1; r <= kScreenRows; ++r) {
      const size_t at = from_utf8(t.row_text(r)).find(wanted);
      if (at != std::u32string::npos) return t.colour_at(r, static_cast<int>(at) + 1);
    }
  }
  return std::nullopt;
}

class Colours : public test::SecurityData {
 protected:
  void SetUp() override {
    SecurityData::SetUp();
    // Every entry of the table a colour of its own.
    ColourTable table{};
    for (size_t cell = 0; cell < table.size() / 2; ++cell) {
      table[2 * cell] = static_cast<uint8_t>(cell % 16);
      table[2 * cell + 1] = static_cast<uint8_t>(cell / 16);
    }
    app->ui.set_colour_table(table);
    add_security("ABC", "Abc Industries", "200", "2200.00");
    app->OPN = OpnRec{
        "ABC", make_date(2025, 1, 10), Shares::whole(100), Price::whole(10), Money::whole(1000), Comm{}, {}};
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
    app->OPN.DATE = make_date(2026, 3, 1);
    app->OPN.PRICE = Price::whole(12);
    app->OPN.AMT = Money::whole(1200);
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
    term.keep_flushes = true;
  }
};

TEST_F(Colours, ASaleByPickedLotsAndASplitTakeTheirRowsAndColumns) {
  Str<5> symbol("ABC");
  Date date = make_date(2026, 12, 15);
  keys({kEnter, "ID", kEnter});                  // the date, the method: the picker opens
  keys({kEnter, kEnter, kCtrlEnter});            // all of the first lot picked
  keys({"15", kEnter, kEnter, kEnter, kEnter});  // price, amount, commission, notes
  keys({kEnter, kEnter});                        // the display, "Confirm Sell Shares"
  ASSERT_EQ(SELL_FOR(*app, symbol, kAdd, date), 0);
  int result = 1;
  keys({kCtrlEsc});
  SPLIT_FOR(*app, result);
  EXPECT_EQ(term.keys_left(), 0u);
  std::vector<VirtualTerminal> shown = term.shots;
  shown.insert(shown.end(), term.flushed.begin(), term.flushed.end());

  const struct {
    const char* text;
    WinKind kind;
    Subject subject;
  } windows[] = {
      {"1/16=.0625", WinKind::kOther, Subject::kOther},
      {"Sell Shares", WinKind::kForms, Subject::kSell},
      {"Building Open Table", WinKind::kOther, Subject::kBuy},
      {"Select Shares to Sell", WinKind::kTables, Subject::kBuy},
      {"Enter Number of Shares to Sell", WinKind::kForms, Subject::kSell},
      {"Shares Marked :", WinKind::kOther, Subject::kSell},
      {"Open Information for Shares Sold on", WinKind::kOther, Subject::kSell},
      {"Shares Sold   :", WinKind::kOther, Subject::kSell},
      {"Stock Split", WinKind::kForms, Subject::kSecurity},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.text);
    const std::optional<Colour> c = colour_of(shown, w.text);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, app->ui.colours(w.kind, w.subject));
  }
}

}  // namespace
}  // namespace quorix
