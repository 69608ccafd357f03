// The same bad sales typed into the sale form and given to the import: both refuse them at the same field
// with the same message, the one a "DCAT" sale dated before its categories are current aside, which the
// form tells beside the category question and makes, and the import refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/import.h"
#include "cli/values.h"
#include "holdings/security_data.h"
#include "screens/holdings/sell_form.h"

namespace quorix {
namespace {

using namespace test::keys;

const Date kOldLot = make_date(2025, 1, 10);
const Date kNewLot = make_date(2026, 3, 1);
const Date kSaleDate = make_date(2026, 12, 15);

// The screen row of each field of the sale form, as it opens in these tests.
int form_row(const std::string& field) {
  if (field == "date") return 8;
  if (field == "method") return 9;
  if (field == "shares") return 10;
  return 11;  // price
}

struct BadSale {
  const char* what;
  const char* symbol;
  Date date;
  const char* method;  // typed over the security's; nullptr keeps it
  const char* shares;
  const char* field;  // the import's column, the form's field
  const char* message;
  bool form_goes_on = false;  // the form tells it and goes on
};

const BadSale kBadSales[] = {
    {"more shares than open", "ABC", kSaleDate, nullptr, "300", "shares",
     "Can't sell more than the number of open shares."},
    {"more shares than held on the sale date", "ABC", make_date(2026, 2, 1), nullptr, "150", "shares",
     "Can't sell more than the number of open shares."},
    {"a fund-only method for a stock", "ABC", kSaleDate, "SCAT", "10", "method",
     "This sell method is only valid for Mutual Funds."},
    {"away from a category method with sales", "SCF", kSaleDate, "FIFO", "10", "method",
     "Can't change sell method from category method."},
    {"a double-category sale dated before its categories", "DCF", kSaleDate, nullptr, "150", "date",
     "the categories of DCF are current to 12/20/26", true},
};

// Three securities of two lots each (100 shares on 01/10/25 at 10.00, 100 on 03/01/26 at 12.00): a stock
// sold FIFO, a fund sold "SCAT" that has had sales, and a fund sold "DCAT" whose categories are current to
// today.
class SaleEntries : public test::SecurityData {
 protected:
  void SetUp() override {
    SecurityData::SetUp();
    add_fund("ABC", "S", "FIFO", 0);
    add_fund("SCF", "MMF", "SCAT", 3);
    add_fund("DCF", "MMF", "DCAT", 0);
  }
  void add_fund(const char* symbol, const char* type, const char* method, int32_t sold) {
    add_security(symbol, symbol, "200", "2200.00", "0");
    SecRec s = app->SEC;
    s.TYPE = type;
    s.SELL_METHOD = method;
    s.DCAT_SEL_FLG = sold;
    if (s.SELL_METHOD == Str<4>("DCAT")) {
      s.MIG_DATE = app->today();
      s.ST_OPN_SHARE = *Shares::parse("100");
      s.ST_OPN_AMT = *Money::parse("1200.00");
    }
    ASSERT_EQ(app->data().sec.put(app->data().sec.position(), s), Rc::kOk);
    for (const auto& [date, price] : {std::pair{kOldLot, "10"}, std::pair{kNewLot, "12"}}) {
      app->OPN = OpnRec{};
      app->OPN.SYMBOL = symbol;
      app->OPN.DATE = date;
      app->OPN.SHARES = *Shares::parse("100");
      app->OPN.PRICE = *Price::parse(price);
      app->OPN.AMT = *Money::parse(std::string(price) + "00");
      ASSERT_EQ(app->data().opn.add(), Rc::kOk);
    }
  }
  bool shown(const std::string& text) {
    for (const VirtualTerminal& shot : term.shots) {
      if (shot.dump().find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(SaleEntries, TheFormAndTheImportRefuseTheSameSaleAlike) {
  for (const BadSale& c : kBadSales) {
    SCOPED_TRACE(c.what);
    // The form: the fields in order up to the one refused, a key for the message, then CTRL-ESC.
    restart_keys();
    test::Script script = {kEnter};  // the date
    if (c.method) script.push_back(c.method);
    script.push_back(kEnter);
    const std::string field = c.field;
    if (field != "method") script.insert(script.end(), {c.shares, kEnter});
    if (c.form_goes_on)
      script.push_back(kCtrlEsc);  // the category question
    else
      script.push_back(kEnter);  // the message
    keys(script);
    const size_t left = keys({kCtrlEsc});
    app->ui.screen().set_area_last_written(Area{1, 1, 1});
    Str<5> symbol(c.symbol);
    Date date = c.date;
    EXPECT_EQ(SELL_FOR(*app, symbol, kAdd, date), kAdd);
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_TRUE(shown(c.message));
    if (c.form_goes_on) {
      EXPECT_TRUE(shown("Select Category"));  // past the shares' check
    } else {
      EXPECT_EQ(term.shots.at(left).cursor_row(), form_row(field));
    }

    // The import: the same sale as a line.
    std::string line = std::string("kind,symbol,date,shares,price,method\nsell,") + c.symbol + "," +
                       cli::iso_date(c.date) + "," + c.shares + ",15," + (c.method ? c.method : "") + "\n";
    const cli::ImportSummary summary = cli::import_csv(*app, line);
    ASSERT_EQ(summary.bad.size(), 1u);
    EXPECT_EQ(summary.bad[0].column, field);
    EXPECT_EQ(summary.bad[0].reason, c.message);
  }
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
