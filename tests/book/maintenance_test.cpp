#include "book/maintenance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/tags.h"
#include "support/book_fixture.h"

namespace quorix {
namespace {

Shares sh(const char* s) {
  return *Shares::parse(s);
}
Money m(const char* s) {
  return *Money::parse(s);
}

class Maintenance : public test::BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    book->settings.hold_days = 365;
  }

  SecRec add_security(const char* symbol, const char* method, const char* broker = "") {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.TYPE = "F";
    book->SEC.SELL_METHOD = method;
    book->SEC.BROKER = broker;
    book->SEC.ACCT_NO = std::string("ACCT-") + symbol;
    EXPECT_EQ(book->data().sec.add(), Rc::kOk);
    return book->SEC;
  }
  void add_lot(const char* symbol, Date date, const char* shares, const char* amt, const char* comm) {
    book->OPN = OpnRec{};
    book->OPN.SYMBOL = symbol;
    book->OPN.DATE = date;
    book->OPN.SHARES = sh(shares);
    book->OPN.AMT = m(amt);
    book->OPN.PRICE = Price::whole(10);
    book->OPN.COMM = Comm(m(comm));
    ASSERT_EQ(book->data().opn.add(), Rc::kOk);
  }
  SecRec filed(const char* symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    return book->data().sec.find(key).record;
  }
  static std::string totals(const SecRec& s) {
    return s.OPN_SHARES.to_string() + " " + s.OPN_AMT.to_string() + " " + s.OPN_COMM.to_string() + " / " +
           s.ST_OPN_SHARE.to_string() + " " + s.ST_OPN_AMT.to_string() + " " + s.ST_OPN_COMM.to_string();
  }
};

// The totals made wrong on purpose come back as the sums over the lots: a long-term lot of 100 shares and
// a short-term one of 50 (bought within the holding period before today); another security's lot is left out.
TEST_F(Maintenance, FixTotalsSumsTheOpenLots) {
  const struct {
    const char* method;
    const char* filed_amt;  // the average methods' amounts come from the filed amount
    const char* want;
  } cases[] = {
      {"FIFO", "1.00", "150.0000 1600.00 15.00 / 50.0000 600.00 5.00"},
      // 1600.00 / 150 = 10.6667 a share: 1066.67 + 533.34.
      {"SCAT", "1600.00", "150.0000 1600.01 15.00 / 50.0000 533.34 5.00"},
      // No sales in either category: the lots' own amounts.
      {"DCAT", "1.00", "150.0000 1600.00 15.00 / 50.0000 600.00 5.00"},
  };
  const Date today = book->today();
  add_security("BBB", "FIFO");
  add_lot("BBB", today - 30, "7", "70.00", "1.00");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    SecRec sec = add_security(c.method, c.method);  // the method is the symbol
    add_lot(c.method, today - 400, "100", "1000.00", "10.00");
    add_lot(c.method, today - 30, "50", "600.00", "5.00");
    sec.OPN_SHARES = sh("999");
    sec.OPN_AMT = m(c.filed_amt);
    sec.OPN_COMM = m("1.00");
    sec.ST_OPN_SHARE = sh("1");
    sec.ST_OPN_AMT = m("1.00");
    sec.ST_OPN_COMM = m("1.00");
    sec.MIG_DATE = today - 100;
    ASSERT_TRUE(fix_totals(*book, sec));
    EXPECT_EQ(totals(sec), c.want);
    // The short-term totals of a "DCAT" security are now current as of today.
    EXPECT_EQ(sec.MIG_DATE, std::string(c.method) == "DCAT" ? today : today - 100);
    EXPECT_TRUE(stops.empty());
  }
}

TEST_F(Maintenance, FixTotalsOfASecurityWithoutLotsAreZero) {
  SecRec sec = add_security("AAA", "FIFO");
  sec.OPN_SHARES = sh("5");
  sec.ST_OPN_AMT = m("5");
  ASSERT_TRUE(fix_totals(*book, sec));
  EXPECT_EQ(totals(sec), "0.0000 0.00 0.00 / 0.0000 0.00 0.00");
}

// A "DCAT" fix-up current as of today is saved as typed; the migration leaves it alone.
TEST_F(Maintenance, SaveWritesTheFixedUpSecurity) {
  const Date today = book->today();
  book->dcat_in_use = true;
  for (const char* method : {"FIFO", "DCAT"}) {
    SCOPED_TRACE(method);
    SecRec sec = add_security(method, method);
    add_lot(method, today - 30, "50", "600.00", "5.00");
    ASSERT_TRUE(fix_totals(*book, sec));
    sec.DCAT_SEL_FLG = 3;
    ASSERT_TRUE(save_security_fix(*book, sec));
    EXPECT_EQ(totals(filed(method)), "50.0000 600.00 5.00 / 50.0000 600.00 5.00");
    EXPECT_EQ(filed(method).DCAT_SEL_FLG, 3);
    EXPECT_EQ(book->SEC.SYMBOL, Str<5>(method));
  }
  EXPECT_TRUE(stops.empty());
}

TEST_F(Maintenance, BrokerAccountsAreTheSecuritiesAtTheBroker) {
  add_security("CCC", "FIFO", "First Broker");
  add_security("AAA", "FIFO", "First Broker");
  add_security("BBB", "FIFO", "Other Broker");
  add_security("DDD", "FIFO");
  std::vector<std::string> symbols;
  for (const HeldAccount& a : broker_accounts(*book, "First Broker")) {
    symbols.push_back(a.symbol.str());
    EXPECT_EQ(book->data().sec.find_at(a.pos).record.SYMBOL, a.symbol);
  }
  EXPECT_EQ(symbols, (std::vector<std::string>{"AAA", "CCC"}));
  EXPECT_TRUE(broker_accounts(*book, "Nobody").empty());
}

TEST(Tags, TaggingTogglesAndTheSwitchCountsEverySecurity) {
  Book book("/nonexistent");
  EXPECT_EQ(ANY_TAGS(book), 0);
  TAG_IT(book, 7);
  TAG_IT(book, 9);
  EXPECT_EQ(IS_TAG(book, 7), 1);
  EXPECT_EQ(IS_TAG(book, 8), 0);
  TAG_IT(book, 7);  // twice: untagged
  EXPECT_EQ(IS_TAG(book, 7), 0);
  EXPECT_EQ(ANY_TAGS(book), 1);
  EXPECT_EQ(ALL_TAGGED(book), 0);

  TAG_ALL(book);
  TAG_IT(book, 9);  // untagged, yet counted by the switch
  for (int64_t pos : {7, 8, 9}) EXPECT_EQ(IS_TAG(book, pos), 1) << pos;
  EXPECT_EQ(ALL_TAGGED(book), 1);

  CLEAR_TAGS(book);
  for (int64_t pos : {7, 8, 9}) EXPECT_EQ(IS_TAG(book, pos), 0) << pos;
  EXPECT_EQ(ANY_TAGS(book), 0);
  EXPECT_EQ(ALL_TAGGED(book), 0);
}

}  // namespace
}  // namespace quorix
