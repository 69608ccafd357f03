#include "screens/holdings/buy_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/prices/prices.h"
#include "data/display_format.h"
#include "security_data.h"
#include "support/golden.h"
#include "support/screen_shots.h"

namespace quorix {
namespace {

using namespace test::keys;

Shares sh(const char* s) {
  return *Shares::parse(s);
}
Money m(const char* s) {
  return *Money::parse(s);
}
Price pr(const char* s) {
  return *Price::parse(s);
}

class BuyForm : public test::SecurityData {
 protected:
  void SetUp() override {
    SecurityData::SetUp();
    add_security("IBM", "Intl Business Machines");
    add_price("IBM", make_date(2026, 12, 18), "40.0000");
  }

  int buy(FormAction action, const char* symbol = "IBM", Price price = {}) {
    app->ui.screen().set_area_last_written(Area{1, 1, 1});
    Str<5> s(symbol);
    symbol_after = Str<5>();
    const int result = BUY_FOR(*app, s, action, price, date);
    symbol_after = s;
    return result;
  }
  SecRec security(const char* symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    return app->data().sec.find(key).record;
  }
  std::vector<OpnRec> lots() {
    std::vector<OpnRec> out;
    app->data().opn.scan([&](const OpnRec& r, int64_t) {
      out.push_back(r);
      return true;
    });
    return out;
  }
  // Reads the lot of the symbol into OPN, as the open-lot log does before a change or delete.
  void read_lot(const char* symbol) {
    app->OPN = OpnRec{};
    app->OPN.SYMBOL = symbol;
    app->data().opn.set();
    ASSERT_EQ(app->data().opn.next(), Rc::kOk);
  }
  size_t shot_with(const std::string& text) {
    for (size_t i = 0; i < term.shots.size(); ++i) {
      if (term.shots[i].dump().find(text) != std::string::npos) return i;
    }
    return std::string::npos;
  }

  Str<5> symbol_after;
  Date date = make_date(2026, 12, 1);  // the working date the form gets
};

TEST_F(BuyForm, APurchaseProposesTheLatestPriceAndComputesTheAmount) {
  keys({kEnter, "10", kEnter, kEnter, kEnter, "9.95", kEnter, "first lot"});
  const size_t last = keys({kEnter});
  EXPECT_EQ(buy(kAdd), 0);
  EXPECT_TRUE(test::shows_screen(term.shots.at(last), "buy_shares"));

  ASSERT_EQ(lots().size(), 1u);
  const OpnRec l = lots()[0];
  EXPECT_EQ(l.DATE, make_date(2026, 12, 1));
  EXPECT_EQ(l.SHARES, sh("10"));
  EXPECT_EQ(l.PRICE, pr("40.0000"));
  EXPECT_EQ(l.AMT, m("400.00"));
  EXPECT_EQ(Money(l.COMM), m("9.95"));
  EXPECT_EQ(l.NOTES, "first lot");
  const SecRec s = security("IBM");
  EXPECT_EQ(s.OPN_SHARES, sh("10"));
  EXPECT_EQ(s.OPN_AMT, m("400.00"));
  EXPECT_EQ(s.OPN_COMM, m("9.95"));
  EXPECT_EQ(GET_PRICE(*app, "IBM", make_date(2026, 12, 1), kOnOrBefore), pr("40.0000"));
  EXPECT_EQ(app->buy_count, 1);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(stops.empty());

  // The counter keeps its value for the next purchase.
  restart_keys();
  keys({kCtrlEsc});
  EXPECT_EQ(buy(kAdd), kAdd);
  EXPECT_EQ(test::text_at(term.shots.at(0), 4, 63, 2), " 1");
}

// A purchase 10 days after a sale of IBM at a loss: once written, the form says the loss it disallows.
TEST_F(BuyForm, APurchaseAfterALossSaleIsAWashSale) {
  app->CLS = ClsRec{};
  app->CLS.SYMBOL = "IBM";
  app->CLS.DATE = make_date(2026, 11, 21);
  app->CLS.OPN_DATE = make_date(2026, 1, 5);
  app->CLS.ST_FLAG = "Y";
  app->CLS.SHARES = sh("10");
  app->CLS.AMT = m("300.00");
  app->CLS.OPN_AMT = m("450.00");
  ASSERT_EQ(app->data().cls.add(), Rc::kOk);
  keys({kEnter, "10", kEnter, kEnter, kEnter, kEnter, kEnter});
  const size_t notice = keys({kEnter});
  EXPECT_EQ(buy(kAdd), 0);
  EXPECT_EQ(lots().size(), 1u);
  EXPECT_NE(term.shots.at(notice).dump().find("Wash sale: loss of 11/21/26, $150.00 disallowed"),
            std::string::npos)
      << term.shots.at(notice).dump();
  EXPECT_EQ(term.keys_left(), 0u);
}

// Every refusal keeps the cursor on its field and writes nothing.
TEST_F(BuyForm, ZerosBeepAndAnAmountTooLargeIsSaidSo) {
  const struct {
    const char* what;
    test::Script script;
    int beeps;
    const char* message;
  } cases[] = {
      {"no date", {kEnter}, 1, nullptr},
      {"no shares", {kEnter, kEnter}, 1, nullptr},
      {"no price", {kEnter, "1", kEnter, "0", kEnter}, 1, nullptr},
      {"no amount", {kEnter, "1", kEnter, kEnter, "0", kEnter}, 1, nullptr},
      {"price x shares over the field",
       {kEnter, "1000000", kEnter, "10", kEnter, kEnter},
       1,  // the message window beeps
       "Amount too large: price x shares is over 9,999,999.99"},
  };
  for (const auto& c : cases) {
    restart_keys();
    keys(c.script);
    keys({kCtrlEsc});
    const int beeps = term.beeps();
    date = std::string(c.what) == "no date" ? 0 : make_date(2026, 12, 1);
    EXPECT_EQ(buy(kAdd), kAdd) << c.what;
    EXPECT_EQ(term.keys_left(), 0u) << c.what;
    EXPECT_EQ(term.beeps() - beeps, c.beeps) << c.what;
    if (c.message) {
      EXPECT_NE(shot_with(c.message), std::string::npos) << c.what;
    }
  }
  EXPECT_TRUE(lots().empty());
  EXPECT_EQ(security("IBM").OPN_SHARES, Shares{});
}

TEST_F(BuyForm, AChangeRecomputesTheAmountOnlyWhenSharesOrPriceChanged) {
  keys({kEnter, "100", kEnter, "2", kEnter, kEnter, kEnter, kEnter});
  ASSERT_EQ(buy(kAdd), 0);
  ASSERT_EQ(term.keys_left(), 0u);
  // The notes only: an amount unlike price x shares stays.
  const struct {
    const char* what;
    test::Script script;
    const char* shares;
    const char* amt;
  } cases[] = {
      {"amount typed over", {kEnter, kEnter, kEnter, "150", kCtrlEnter}, "100", "150.00"},
      {"notes only", {kEnter, kEnter, kEnter, kEnter, kEnter, "x", kCtrlEnter}, "100", "150.00"},
      {"half the shares", {kEnter, "50", kEnter, kEnter, kEnter, kCtrlEnter}, "50", "100.00"},
  };
  for (const auto& c : cases) {
    restart_keys();
    read_lot("IBM");
    keys(c.script);
    EXPECT_EQ(buy(kChange), 0) << c.what;
    EXPECT_EQ(term.keys_left(), 0u) << c.what;
    ASSERT_EQ(lots().size(), 1u);
    EXPECT_EQ(lots()[0].SHARES, sh(c.shares)) << c.what;
    EXPECT_EQ(lots()[0].AMT, m(c.amt)) << c.what;
    EXPECT_EQ(security("IBM").OPN_AMT, m(c.amt)) << c.what;
    EXPECT_EQ(security("IBM").OPN_SHARES, sh(c.shares)) << c.what;
  }
  EXPECT_EQ(app->buy_count, 1);  // changes do not count
}

// Deleting: no fractions window, the pause field confirms, the totals go back to zero.
TEST_F(BuyForm, ADeleteAsksOnThePauseFieldAndEmptiesTheTotals) {
  keys({kEnter, "3", kEnter, kEnter, kEnter, kEnter, kEnter});
  ASSERT_EQ(buy(kAdd), 0);
  ASSERT_EQ(term.keys_left(), 0u);
  restart_keys();
  read_lot("IBM");
  keys({"x", kEnter, kEnter});  // only ENTER takes the pause field; deletes are confirmed
  EXPECT_EQ(buy(kDelete), 0);
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_EQ(term.shots.at(0).dump().find("1/16=.0625"), std::string::npos);
  EXPECT_NE(term.shots.at(0).dump().find("Delete Open Shares"), std::string::npos);
  EXPECT_TRUE(lots().empty());
  EXPECT_EQ(security("IBM").OPN_SHARES, Shares{});
  EXPECT_EQ(security("IBM").OPN_AMT, Money{});
}

// A lot deleted takes the price only its purchase stored; the price typed on 12/18 stays, and with it the
// security's latest price.
TEST_F(BuyForm, ADeleteTakesThePurchasesOwnPriceAndLeavesATypedOne) {
  const struct {
    Date day;
    bool price_stays;
  } cases[] = {{make_date(2026, 12, 1), false}, {make_date(2026, 12, 18), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt_date(c.day));
    date = c.day;
    restart_keys();
    keys({kEnter, "3", kEnter, "41", kEnter, kEnter, kEnter, kEnter});
    ASSERT_EQ(buy(kAdd), 0);
    EXPECT_TRUE(find_price(*app, "IBM", c.day, kOnOrAfter).record.PRICE_DATE == c.day);
    restart_keys();
    read_lot("IBM");
    keys({kEnter, kEnter});
    ASSERT_EQ(buy(kDelete), 0);
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_TRUE(lots().empty());
    EXPECT_EQ(find_price(*app, "IBM", c.day, kOnOrAfter).record.PRICE_DATE == c.day, c.price_stays);
    EXPECT_EQ(GET_PRICE(*app, "IBM", -1, kOnOrBefore), c.price_stays ? pr("41") : pr("40"));
  }
  EXPECT_TRUE(stops.empty());
}

TEST_F(BuyForm, AReinvestmentProposesSharesFromTheDistribution) {
  app->DIS = DisRec{};
  app->DIS.SYMBOL = "IBM";
  app->DIS.DATE = make_date(2026, 12, 1);
  app->DIS.TYPE = "DIV";
  app->DIS.AMT = m("100.00");
  // A price changed in the form does not recompute the amount.
  keys({kEnter, kEnter, "12.5001", kCtrlEnter});
  EXPECT_EQ(buy(kReinvest, "IBM", pr("12.5000")), 0);
  const VirtualTerminal& first = term.shots.at(0);
  EXPECT_NE(first.dump().find("Reinvest Distribution"), std::string::npos);
  ASSERT_EQ(lots().size(), 1u);
  EXPECT_EQ(lots()[0].SHARES, sh("8"));
  EXPECT_EQ(lots()[0].PRICE, pr("12.5001"));
  EXPECT_EQ(lots()[0].AMT, m("100.00"));
  EXPECT_EQ(lots()[0].NOTES, "REINVEST DIV");
  EXPECT_EQ(app->buy_count, 0);
}

// One purchase after another of any security: an unknown symbol opens the lookup; leaving it keeps the
// cursor on Symbol; each purchase is its own entry with the last one's values proposed.
TEST_F(BuyForm, PurchasesOneAfterAnother) {
  add_security("XYZ", "Xyz Corp");
  keys({"NOPE", kEnter, kEsc});                                                // the lookup, left
  keys({"IBM", kEnter, kEnter, "5", kEnter, kEnter, kEnter, kEnter, kEnter});  // the first purchase
  keys({"XYZ", kEnter, kEnter, kEnter, "7", kEnter, kEnter, kEnter, kEnter, kEnter});
  keys({kCtrlEsc});
  EXPECT_EQ(buy(kAddMany, ""), 0);  // the last entry was written
  EXPECT_NE(shot_with("Select Security"), std::string::npos);
  const std::vector<OpnRec> bought = lots();
  ASSERT_EQ(bought.size(), 2u);
  EXPECT_EQ(bought[0].SYMBOL, "IBM");
  EXPECT_EQ(bought[0].SHARES, sh("5"));
  EXPECT_EQ(bought[1].SYMBOL, "XYZ");
  EXPECT_EQ(bought[1].SHARES, sh("5"));  // proposed from the last entry
  EXPECT_EQ(bought[1].PRICE, pr("7.0000"));
  EXPECT_EQ(symbol_after, "XYZ");  // the working symbol follows what was typed
  EXPECT_EQ(app->buy_count, 2);
  EXPECT_EQ(term.keys_left(), 0u);
}

// With logging on: a security added from the lookup is its own transaction, and the purchase that follows is
// written in one of its own; cancelling the purchase afterwards keeps the new security.
TEST_F(BuyForm, ASecurityAddedFromTheLookupAndThePurchaseEachKeepTheirWrites) {
  app->settings.log_tx = true;
  keys({"NEW", kEnter, kIns});  // the lookup, then the security form
  keys(add_form("NEW", "New Holding"));
  keys({kEnter});  // the new security picked in the lookup
  keys({kEnter, "4", kEnter, "2.5", kEnter, kEnter, kEnter, kEnter});
  keys({"NEW", kEnter, kEnter, "1", kCtrlEsc});  // a second purchase, cancelled
  EXPECT_EQ(buy(kAddMany, ""), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(security("NEW").NAME, "New Holding");
  ASSERT_EQ(lots().size(), 1u);
  EXPECT_EQ(lots()[0].SYMBOL, "NEW");
  EXPECT_EQ(lots()[0].AMT, m("10.00"));
  EXPECT_EQ(security("NEW").OPN_SHARES, sh("4"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "QUORIX.TX"));
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
