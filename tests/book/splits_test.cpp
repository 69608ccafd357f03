#include "book/splits.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "support/book_fixture.h"

namespace quorix {
namespace {

Shares sh(const char* s) {
  return *Shares::parse(s);
}
Price p(const char* s) {
  return *Price::parse(s);
}
Money m(const char* s) {
  return *Money::parse(s);
}
SplitRatio r(const char* s) {
  return *SplitRatio::parse(s);
}

TEST(SplitRatios, ConvertSharesAndPricesByTheRatio) {
  struct Case {
    const char *new_shares, *old_shares, *shares, *split_shares, *price, *split_price;
  } cases[] = {
      {"2", "1", "100", "200.0000", "50", "25.0000"},
      {"3", "2", "33.3333", "50.0000", "10", "6.6667"},  // 49.99995 rounds up
      {"1", "10", "95", "9.5000", "1.2345", "12.3450"},  // a reverse split
      {"3", "1", "-1", "-3.0000", "0.0001", "0.0000"},
      {"1.5", "1", "0.0001", "0.0002", "0.0001", "0.0001"},  // halves away from zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.new_shares) + " For " + c.old_shares);
    EXPECT_EQ(SPLIT_SHARE(sh(c.shares), r(c.old_shares), r(c.new_shares)).to_string(), c.split_shares);
    EXPECT_EQ(SPLIT_PRICE(p(c.price), r(c.old_shares), r(c.new_shares)).to_string(), c.split_price);
  }
}

class Splits : public test::BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    add_security("AAA", "FIFO");
    add_security("BBB", "FIFO");
    add_lot("AAA", 10, "100", "50", "5000.00");
    add_lot("AAA", 20, "33.3333", "10", "333.33");
    add_lot("BBB", 10, "100", "50", "5000.00");
    ClsRec c;
    c.SYMBOL = "AAA";
    c.DATE = 30;
    c.SHARES = sh("10");
    c.PRICE = p("60");
    c.OPN_PRICE = p("50");
    book->CLS = c;
    ASSERT_EQ(book->data().cls.add(), Rc::kOk);
    add_distribution("AAA", "DIV", "0.5000");
    add_distribution("AAA", "FEE", "0.2500");
    add_price("AAA", 10, "50");
    add_price("AAA", 20, "10");
    add_price("BBB", 10, "50");
  }

  void add_security(const char* symbol, const char* method) {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.SELL_METHOD = method;
    book->SEC.OPN_SHARES = sh("133.3333");
    book->SEC.OPN_AMT = m("5333.33");
    book->SEC.ST_OPN_SHARE = sh("33.3333");
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
  }
  void add_lot(const char* symbol, Date date, const char* shares, const char* price, const char* amt) {
    OpnRec l;
    l.SYMBOL = symbol;
    l.DATE = date;
    l.SHARES = sh(shares);
    l.PRICE = p(price);
    l.AMT = m(amt);
    l.COMM = Comm(m("9.95"));
    book->OPN = l;
    ASSERT_EQ(book->data().opn.add(), Rc::kOk);
  }
  void add_distribution(const char* symbol, const char* type, const char* per_share) {
    book->DIS = DisRec{};
    book->DIS.SYMBOL = symbol;
    book->DIS.DATE = 40;
    book->DIS.TYPE = type;
    book->DIS.AMT = m("66.67");
    book->DIS.PER_SHARE = p(per_share);
    ASSERT_EQ(book->data().dis.add(), Rc::kOk);
  }
  void add_price(const char* symbol, Date date, const char* price) {
    book->PRC = PrcRec{symbol, date, p(price)};
    ASSERT_EQ(book->data().prc.add(), Rc::kOk);
  }

  SecRec security(const char* symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    return book->data().sec.find(key).record;
  }
  template <class R>
  std::vector<R> records(RecordFile<R>& file) {
    std::vector<R> out;
    file.scan([&](const R& rec, int64_t) {
      out.push_back(rec);
      return true;
    });
    return out;
  }

  // Every row of every file, as SQLite holds them.
  std::string files() {
    std::string out;
    for (const char* table :
         {"main.security", "opn.open_lot", "cls.closed_lot", "dis.distribution", "prc.price", "brk.broker"}) {
      const std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY 1";
      sqlite3_exec(
          book->data().db().handle(), sql.c_str(),
          [](void* to, int n, char** values, char**) {
            auto& s = *static_cast<std::string*>(to);
            for (int i = 0; i < n; ++i) {
              s += values[i] ? values[i] : "NULL";
              s += '|';
            }
            s += '\n';
            return 0;
          },
          &out, nullptr);
    }
    return out;
  }
};

TEST_F(Splits, ConvertsTheLotsDistributionsTotalsAndPricesOfTheSecurityOnly) {
  std::vector<std::string> phases;
  int last_count = -1;
  CascadeProgress progress{[&](const char* label) { phases.push_back(label); },
                           [&](int n, bool) { last_count = n; }};
  ASSERT_TRUE(split_security(*book, "AAA", r("2"), r("3"), progress));
  EXPECT_TRUE(stops.empty());
  EXPECT_EQ(phases,
            (std::vector<std::string>{"Open Records:", "Distribution Records:", "Price History Records:"}));
  EXPECT_EQ(last_count, 2);

  const std::vector<OpnRec> lots = records(book->data().opn);
  ASSERT_EQ(lots.size(), 3u);
  EXPECT_EQ(lots[0].SHARES.to_string(), "150.0000");
  EXPECT_EQ(lots[0].PRICE.to_string(), "33.3333");
  EXPECT_EQ(lots[1].SHARES.to_string(), "50.0000");
  EXPECT_EQ(lots[1].PRICE.to_string(), "6.6667");
  for (const OpnRec& l : lots) {
    EXPECT_EQ(l.COMM.to_string(), "9.95");  // amounts and commissions stay
  }
  EXPECT_EQ(lots[0].AMT.to_string(), "5000.00");
  EXPECT_EQ(lots[2].SHARES.to_string(), "100.0000");  // BBB

  const SecRec a = security("AAA");
  EXPECT_EQ(a.OPN_SHARES.to_string(), "200.0000");  // 199.99995, the total converted by itself
  EXPECT_EQ(a.OPN_AMT.to_string(), "5333.33");
  EXPECT_EQ(a.ST_OPN_SHARE.to_string(), "33.3333");  // not "DCAT"
  EXPECT_EQ(book->SEC.OPN_SHARES, a.OPN_SHARES);
  EXPECT_EQ(security("BBB").OPN_SHARES.to_string(), "133.3333");

  const std::vector<DisRec> distributions = records(book->data().dis);
  EXPECT_EQ(distributions[0].PER_SHARE.to_string(), "0.3333");
  EXPECT_EQ(distributions[0].AMT.to_string(), "66.67");
  EXPECT_EQ(distributions[1].PER_SHARE.to_string(), "0.2500");  // a fee's per share is kept

  const std::vector<ClsRec> closed = records(book->data().cls);
  EXPECT_EQ(closed[0].SHARES.to_string(), "10.0000");  // history
  EXPECT_EQ(closed[0].PRICE.to_string(), "60.0000");
  EXPECT_EQ(closed[0].OPN_PRICE.to_string(), "50.0000");

  const std::vector<PrcRec> prices = records(book->data().prc);
  EXPECT_EQ(prices[0].PRICE.to_string(), "33.3333");
  EXPECT_EQ(prices[1].PRICE.to_string(), "6.6667");
  EXPECT_EQ(prices[2].PRICE.to_string(), "50.0000");  // BBB
}

TEST_F(Splits, ConvertsTheShortTermSharesOfADcatSecurity) {
  add_security("CCC", "DCAT");
  ASSERT_TRUE(split_security(*book, "CCC", r("1"), r("2")));
  EXPECT_EQ(security("CCC").OPN_SHARES.to_string(), "266.6666");
  EXPECT_EQ(security("CCC").ST_OPN_SHARE.to_string(), "66.6666");
}

// A write that fails in the last phase undoes the lots, distributions and totals already converted.
TEST_F(Splits, AFailedWriteLeavesEveryFileAsItWas) {
  const std::string before = files();
  ASSERT_NE(before.find("AAA|"), std::string::npos);
  ASSERT_EQ(sqlite3_exec(book->data().db().handle(),
                         "CREATE TEMP TRIGGER fail_price BEFORE UPDATE ON prc.price WHEN OLD.PRICE_DATE = 20 "
                         "BEGIN SELECT RAISE(ABORT, 'disk is full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_FALSE(split_security(*book, "AAA", r("1"), r("2")));
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].rfind("Price : ", 0), 0u) << stops[0];
  EXPECT_EQ(files(), before);
}

}  // namespace
}  // namespace quorix
