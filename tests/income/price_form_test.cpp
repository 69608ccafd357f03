#include <gtest/gtest.h>

#include <string>

#include "book/prices/prices.h"
#include "book/trades/securities.h"
#include "holdings/security_data.h"
#include "screens/income/prices.h"
#include "support/golden.h"

namespace quorix {
namespace {

using namespace test::keys;

class PriceForm : public test::SecurityData {
 protected:
  Price price_of(const char* symbol, Date date) {
    PrcRec key;
    key.SYMBOL = symbol;
    key.PRICE_DATE = date;
    return app->data().prc.find(key).record.PRICE;
  }
  bool shows(const char* text) {
    for (const VirtualTerminal& s : term.shots) {
      if (s.dump().find(text) != std::string::npos) return true;
    }
    return false;
  }
  const Date today = make_date(2026, 12, 20);
};

// Today's prices of every security: one typed over the proposed latest price, F2 skipping a security, F3
// back to it and a price for it, then CTRL-ESC on the last. The date stays as typed from one to the next.
TEST_F(PriceForm, WalksEverySecurityWithSkips) {
  add_portfolio();
  const Date typed = make_date(2026, 12, 19);
  const size_t first = keys({"12/19/26", kEnter, "41.5", kEnter});
  const size_t nopr = keys({Key::function(2)});
  keys({Key::function(3), kEnter, "9", kEnter, kCtrlEsc});
  int64_t position = -1;
  EXPECT_EQ(PRICE_UPD(*app, kAddMany, position), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.at(first), "price_walk"));  // IBM's latest price proposed
  EXPECT_EQ(test::text_at(term.shots.at(nopr), 7, 26, 4), "NOPR");
  EXPECT_EQ(price_of("IBM", typed), *Price::parse("41.5"));
  EXPECT_EQ(price_of("NOPR", typed), *Price::parse("9"));
  EXPECT_EQ(price_of("NOSH", typed), Price{});
  EXPECT_EQ(app->work_date, typed);
  EXPECT_TRUE(stops.empty());
}

// A date or price of 0 beeps and stays; a price the interval rule leaves out is told and the form returns
// the action; a price on its own day is stored.
TEST_F(PriceForm, OnePriceAdded) {
  add_portfolio();  // IBM: 12/01 38.00 and 12/18 40.00; interval 28
  app->SEC.SYMBOL = "IBM";
  ASSERT_EQ(app->data().sec.get_by_key(), Rc::kOk);
  struct Case {
    const char* what;
    test::Script script;
    int result;
    const char* message;
    int beeps;
  } cases[] = {
      {"zeros refused, then left out",
       {kDel, kDel, kDel, kDel, kDel, kDel, kDel, kDel, kEnter, "12/10/26", kEnter, "0", kEnter, "39", kEnter,
        kEnter},
       kAdd,
       "Price not kept in the price history: interval is 28 days",
       3},
      {"kept after the latest", {kEnter, "42", kEnter}, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    term.shots.clear();
    const int beeps = term.beeps();
    test::push_script(term, c.script);
    int64_t position = -1;
    EXPECT_EQ(PRICE_UPD(*app, kAdd, position), c.result);
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_EQ(term.beeps() - beeps, c.beeps);
    if (*c.message) {
      EXPECT_TRUE(shows(c.message));
    }
  }
  EXPECT_EQ(price_of("IBM", make_date(2026, 12, 10)), Price{});
  EXPECT_EQ(price_of("IBM", today), *Price::parse("42"));
  EXPECT_TRUE(stops.empty());
}

// A change onto a date that holds another price is refused there and the date typed again; a delete asks.
TEST_F(PriceForm, ChangeAndDelete) {
  add_portfolio();
  app->settings.history_interval = 0;
  app->SEC.SYMBOL = "IBM";
  ASSERT_EQ(app->data().sec.get_by_key(), Rc::kOk);
  app->PRC.SYMBOL = "IBM";
  app->PRC.PRICE_DATE = make_date(2026, 12, 1);
  ASSERT_EQ(app->data().prc.get_by_key(), Rc::kOk);
  const size_t refused = keys({"12/18/26", kEnter, "39", kEnter, kEnter});
  keys({"12/05/26", kEnter, kEnter});
  int64_t position = -1;
  EXPECT_EQ(PRICE_UPD(*app, kChange, position), 0);
  EXPECT_TRUE(test::shows_screen(term.shots.at(refused + 12), "price_date_taken"));
  EXPECT_EQ(price_of("IBM", make_date(2026, 12, 5)), *Price::parse("39"));
  EXPECT_EQ(price_of("IBM", make_date(2026, 12, 18)), *Price::parse("40"));

  keys({"x", kEnter, "Y"});  // any other key on the pause beeps
  const int beeps = term.beeps();
  EXPECT_EQ(PRICE_UPD(*app, kDelete, position), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(term.beeps() - beeps, 1);
  EXPECT_EQ(price_of("IBM", make_date(2026, 12, 5)), Price{});
  EXPECT_TRUE(stops.empty());
}

TEST_F(PriceForm, NoSecuritiesReturnsAtOnce) {
  int64_t position = -1;
  EXPECT_EQ(PRICE_UPD(*app, kAddMany, position), kAddMany);
  EXPECT_EQ(position, 0);
  EXPECT_TRUE(term.shots.empty());
}

}  // namespace
}  // namespace quorix
