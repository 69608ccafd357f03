// The same bad prices, splits and purchases typed into their forms and given to the import: both refuse them
// at the same field, with the same message where the form has one (a 0 the form beeps at, the import says
// "must not be 0"); and a price the interval rule leaves out is told by both and refused by neither.
#include <gtest/gtest.h>

#include <string>

#include "book/prices/prices.h"
#include "book/trades/splits.h"
#include "cli/import.h"
#include "cli/values.h"
#include "holdings/security_data.h"
#include "screens/holdings/buy_form.h"
#include "screens/income/prices.h"
#include "screens/income/splits.h"

namespace quorix {
namespace {

using namespace test::keys;

const Date kDay = make_date(2026, 12, 15);

// BIG: 100,000 shares at 50.00 (100 for 1 make more than the Shares field holds); DEAR: 10 shares
// at 500.00 (200 old shares for 1 make a price over the Price field's); IBM: prices on 12/01/26 and
// 12/18/26, 28 days apart.
class PriceSplitEntries : public test::SecurityData {
 protected:
  void SetUp() override {
    SecurityData::SetUp();
    add_held("BIG", "100000", "50", "5000000.00");
    add_held("DEAR", "10", "500", "5000.00");
    add_security("IBM", "IBM");
    add_price("IBM", make_date(2026, 12, 1), "38");
    add_price("IBM", make_date(2026, 12, 18), "40");
    app->settings.history_interval = 28;
  }
  void add_held(const char* symbol, const char* shares, const char* price, const char* amount) {
    add_security(symbol, symbol, shares, amount);
    app->OPN = OpnRec{};
    app->OPN.SYMBOL = symbol;
    app->OPN.DATE = make_date(2025, 1, 10);
    app->OPN.SHARES = *Shares::parse(shares);
    app->OPN.PRICE = *Price::parse(price);
    app->OPN.AMT = *Money::parse(amount);
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
  }
  void open_security(const char* symbol) {
    app->SEC.SYMBOL = symbol;
    ASSERT_EQ(app->data().sec.get_by_key(), Rc::kOk);
  }
  bool shown(const std::string& text) {
    for (const VirtualTerminal& shot : term.shots) {
      if (shot.dump().find(text) != std::string::npos) return true;
    }
    return false;
  }
  cli::ImportSummary import(const std::string& header, const std::string& line) {
    return cli::import_csv(*app, header + "\n" + line + "\n");
  }
};

TEST_F(PriceSplitEntries, TheSplitFormAndTheImportRefuseTheSameSplitAlike) {
  const struct {
    const char* symbol;
    const char *new_shares, *old_shares;
    const char* field;
    const char* message;
  } cases[] = {
      {"BIG", "100", "1", "new_shares", "The split makes more shares than the Shares field holds."},
      {"DEAR", "1", "200", "old_shares", "The split makes a price larger than the Price field holds."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    open_security(c.symbol);
    restart_keys();
    keys({kEnter});  // the date
    const size_t new_at = keys({c.new_shares, kEnter});
    const size_t old_at = keys({c.old_shares, kEnter, kEnter});  // the last for the message
    const size_t after = keys({kCtrlEsc});
    int result = 7;
    SPLIT_FOR(*app, result);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_TRUE(shown(c.message));
    // Back at the start of the ratio number refused.
    const VirtualTerminal& field = term.shots.at(std::string(c.field) == "old_shares" ? old_at : new_at);
    EXPECT_EQ(term.shots.at(after).cursor_row(), field.cursor_row());
    EXPECT_EQ(term.shots.at(after).cursor_col(), field.cursor_col());

    const cli::ImportSummary summary = import("kind,symbol,date,old_shares,new_shares",
                                              std::string("split,") + c.symbol + "," + cli::iso_date(kDay) +
                                                  "," + c.old_shares + "," + c.new_shares);
    ASSERT_EQ(summary.bad.size(), 1u);
    EXPECT_EQ(summary.bad[0].column, c.field);
    EXPECT_EQ(summary.bad[0].reason, c.message);
    EXPECT_TRUE(split_history(*app, c.symbol)->empty());
  }
  EXPECT_TRUE(stops.empty());
}

// A price of 0: the form beeps and stays at the price; the import refuses the line at its price column.
TEST_F(PriceSplitEntries, APriceOfZeroIsRefusedAtThePrice) {
  open_security("IBM");
  const int beeps = term.beeps();
  keys({kEnter, "0", kEnter});
  const size_t after = keys({kCtrlEsc});
  int64_t position = -1;
  EXPECT_EQ(PRICE_UPD(*app, kAdd, position), kAdd);
  EXPECT_EQ(term.beeps() - beeps, 1);
  EXPECT_EQ(term.shots.at(after).cursor_row(), term.shots.at(after - 1).cursor_row());  // still the price

  const cli::ImportSummary summary =
      import("kind,symbol,date,price", "price,IBM," + cli::iso_date(kDay) + ",0");
  ASSERT_EQ(summary.bad.size(), 1u);
  EXPECT_EQ(summary.bad[0].column, "price");
  EXPECT_EQ(summary.bad[0].reason, "must not be 0");
  EXPECT_TRUE(stops.empty());
}

// A purchase of 0 shares or at a price of 0: the form beeps and stays at the field; the import refuses the
// line at its column of the same name. Price x shares too large for the amount: both refuse it at the price,
// where the form computes the amount, with the same message.
TEST_F(PriceSplitEntries, ABadPurchaseIsRefusedAtTheSameField) {
  const struct {
    const char *shares, *price;
    const char* field;
    const char* message;  // nullptr: the form beeps, the import says "must not be 0"
  } cases[] = {
      {"0", "10", "shares", nullptr},
      {"10", "0", "price", nullptr},
      {"1000000", "10", "price", "Amount too large: price x shares is over 9,999,999.99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    restart_keys();
    const int beeps = term.beeps();
    keys({kEnter});  // the date
    const size_t shares_at = keys({c.shares, kEnter});
    const size_t price_at = std::string(c.field) == "price" ? keys({c.price, kEnter}) : 0;
    if (c.message) keys({kEnter});  // the message
    const size_t after = keys({kCtrlEsc});
    Str<5> symbol("IBM");
    Date date = app->today();
    EXPECT_EQ(BUY_FOR(*app, symbol, kAdd, Price{}, date), kAdd);
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_EQ(term.beeps() - beeps, 1);  // the message window beeps too
    if (c.message) {
      EXPECT_TRUE(shown(c.message));
    }
    const VirtualTerminal& field = term.shots.at(std::string(c.field) == "price" ? price_at : shares_at);
    EXPECT_EQ(term.shots.at(after).cursor_row(), field.cursor_row());

    const cli::ImportSummary summary = import(
        "kind,symbol,date,shares,price", "buy,IBM," + cli::iso_date(kDay) + "," + c.shares + "," + c.price);
    ASSERT_EQ(summary.bad.size(), 1u);
    EXPECT_EQ(summary.bad[0].column, c.field);
    EXPECT_EQ(summary.bad[0].reason, c.message ? c.message : "must not be 0");
  }
  EXPECT_TRUE(stops.empty());
}

// A price between two others closer than the interval is not kept: the form tells it, the import notes it
// on its line, and neither counts it as refused.
TEST_F(PriceSplitEntries, APriceTheIntervalLeavesOutIsToldNotRefused) {
  const std::string told = price_left_out_text(28);
  open_security("IBM");
  keys({"12/10/26", kEnter, "39", kEnter, kEnter});  // the last for the message
  int64_t position = -1;
  EXPECT_EQ(PRICE_UPD(*app, kAdd, position), kAdd);
  EXPECT_TRUE(shown(told));

  const cli::ImportSummary summary =
      import("kind,symbol,date,price", "price,IBM," + cli::iso_date(make_date(2026, 12, 11)) + ",39");
  EXPECT_TRUE(summary.bad.empty());
  ASSERT_EQ(summary.notes.size(), 1u);
  EXPECT_EQ(summary.notes[0], "line 2: " + told);
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
