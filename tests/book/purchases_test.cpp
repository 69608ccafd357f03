#include "book/trades/purchases.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "book/prices/prices.h"
#include "book/state/checks.h"
#include "book/trades/categories.h"
#include "book/trades/sales.h"
#include "support/book_fixture.h"

namespace quorix {
namespace {

Shares sh(const char* s) {
  return *Shares::parse(s);
}
Money m(const char* s) {
  return *Money::parse(s);
}
Price p(const char* s) {
  return *Price::parse(s);
}

OpnRec lot(const char* symbol, Date date, const char* shares, const char* price, const char* amt,
           const char* comm = "0") {
  OpnRec l;
  l.SYMBOL = symbol;
  l.DATE = date;
  l.SHARES = sh(shares);
  l.PRICE = p(price);
  l.AMT = m(amt);
  l.COMM = Comm(m(comm));
  return l;
}

class Purchases : public test::BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    book->settings.hold_days = 365;
    today = book->today();
  }

  void add_security(const char* symbol, const char* method) {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.TYPE = "F";
    book->SEC.SELL_METHOD = method;
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
  }
  SecRec security(const char* symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    return book->data().sec.find(key).record;
  }
  bool buy(const OpnRec& l) {
    Purchase pu;
    pu.action = kAdd;
    pu.lot = l;
    return static_cast<bool>(write_purchase(*book, pu));
  }
  // The lots of the symbol with their positions, in key order.
  std::vector<Found<OpnRec>> lots(const char* symbol) {
    std::vector<Found<OpnRec>> out;
    OpnRec from;
    from.SYMBOL = symbol;
    book->data().opn.walk(from, true, [&](const OpnRec& r, int64_t pos) {
      if (r.SYMBOL != from.SYMBOL) return false;
      out.push_back(Found<OpnRec>{Rc::kOk, r, pos});
      return true;
    });
    return out;
  }
  static std::string totals(const SecRec& s) {
    return s.OPN_SHARES.to_string() + " " + s.OPN_AMT.to_string() + " " + s.OPN_COMM.to_string() + " / " +
           s.ST_OPN_SHARE.to_string() + " " + s.ST_OPN_AMT.to_string() + " " + s.ST_OPN_COMM.to_string();
  }
  int64_t prices() {
    int64_t n = 0;
    book->data().prc.count(n);
    return n;
  }

  Date today = 0;
};

// The cost of one lot: its own figures except under the category methods.
TEST_F(Purchases, CostOfALotUnderEachMethod) {
  SecRec sec;
  sec.OPN_SHARES = sh("20");
  sec.OPN_AMT = m("300.00");  // average 15.0000
  sec.ST_OPN_SHARE = sh("5");
  sec.ST_OPN_AMT = m("60.00");  // short-term average 12.0000; long term 240.00 / 15 = 16.0000
  const OpnRec recent = lot("F", today - 10, "3", "11.0000", "33.00");
  const OpnRec old = lot("F", today - 400, "3", "14.0000", "42.00");
  const struct {
    const char* method;
    int sold_flags;
    const OpnRec& lot;
    const char* price;
    const char* amt;
  } cases[] = {
      {"FIFO", 0, recent, "11.0000", "33.00"}, {"FIFO", 3, old, "14.0000", "42.00"},
      {"SCAT", 0, recent, "15.0000", "45.00"}, {"SCAT", 3, old, "15.0000", "45.00"},
      {"DCAT", 0, recent, "12.0000", "33.00"},  // no sales: the lot's own amount
      {"DCAT", 1, recent, "12.0000", "36.00"},  // short-term sales: at the short-term average
      {"DCAT", 2, recent, "12.0000", "36.00"},  // long-term sales count whatever the lot's term
      {"DCAT", 1, old, "16.0000", "42.00"},     // a long-term lot without long-term sales
      {"DCAT", 2, old, "16.0000", "48.00"},
  };
  for (const auto& c : cases) {
    sec.SELL_METHOD = c.method;
    sec.DCAT_SEL_FLG = c.sold_flags;
    EXPECT_EQ(GETOPN_PRICE(*book, sec, c.lot), p(c.price)) << c.method << " " << c.sold_flags;
    EXPECT_EQ(GETOPN_AMT(*book, sec, c.lot), m(c.amt)) << c.method << " " << c.sold_flags;
  }
}

TEST_F(Purchases, AddChangeAndDeleteKeepTheTotalsAndThePriceHistory) {
  add_security("AAA", "FIFO");
  ASSERT_TRUE(buy(lot("AAA", today - 5, "100", "10.0000", "1000.00", "7.50")));
  EXPECT_EQ(security("AAA").OPN_SHARES, sh("100"));
  EXPECT_EQ(security("AAA").OPN_AMT, m("1000.00"));
  EXPECT_EQ(security("AAA").OPN_COMM, m("7.50"));
  EXPECT_EQ(GET_PRICE(*book, "AAA", -1, kOnOrBefore), p("10.0000"));
  EXPECT_EQ(book->SEC.OPN_SHARES, sh("100"));  // the buffers hold what was written

  // Half the shares at a new price: the lot, its price on its day, the totals.
  const Found<OpnRec> read = lots("AAA").at(0);
  Purchase change{kChange, lot("AAA", today - 5, "50", "12.0000", "600.00", "7.50"), read.record, read.pos};
  ASSERT_TRUE(write_purchase(*book, change));
  EXPECT_EQ(security("AAA").OPN_SHARES, sh("50"));
  EXPECT_EQ(security("AAA").OPN_AMT, m("600.00"));
  EXPECT_EQ(lots("AAA").at(0).record.SHARES, sh("50"));
  EXPECT_EQ(GET_PRICE(*book, "AAA", today - 5, kOnOrBefore), p("12.0000"));
  EXPECT_EQ(prices(), 1);

  // Deleting the only lot leaves no amount behind and takes its price out of the history.
  const Found<OpnRec> last = lots("AAA").at(0);
  ASSERT_TRUE(write_purchase(*book, Purchase{kDelete, last.record, last.record, last.pos}));
  EXPECT_TRUE(lots("AAA").empty());
  EXPECT_EQ(security("AAA").OPN_SHARES, Shares{});
  EXPECT_EQ(security("AAA").OPN_AMT, Money{});
  EXPECT_EQ(security("AAA").OPN_COMM, Money{});
  EXPECT_EQ(prices(), 0);
  EXPECT_TRUE(stops.empty());
}

// How lots leave and enter an average-cost pool, on a fund of three lots: A 160 shares bought 400 days ago
// for 1,930.00 (long term), B 50 shares 30 days ago for 650.00 and C 30 shares 20 days ago for 333.33
// (short term), before any sale and after one. Changing only the notes of a lot leaves every total as it
// was; before any sale a lot deleted and entered again leaves them where they were; a lot moved into the
// long-term category by a new date keeps the fund's totals; and every lot deleted leaves nothing behind.
TEST_F(Purchases, LotsLeaveAndEnterAPoolByOneRule) {
  const struct {
    const char* method;
    const char* sale_shares;  // nullptr: no sale; else sold first (SCAT: oldest first)
    bool short_term_first;
    const char* after_sale;     // the totals after the sale
    const char* st_after_move;  // "DCAT": the short-term amount once B is long term
  } cases[] = {
      {"SCAT", nullptr, false, "240.0000 2913.33 6.00 / 0.0000 0.00 0.00", nullptr},
      // 2,913.33 / 240 = 12.1389 a share: 10 shares cost 121.39.
      {"SCAT", "10", false, "230.0000 2791.94 5.00 / 0.0000 0.00 0.00", nullptr},
      {"DCAT", nullptr, false, "240.0000 2913.33 6.00 / 80.0000 983.33 5.00", "333.33"},
      // The long-term average 12.0625: 120.63.
      {"DCAT", "10", false, "230.0000 2792.70 5.00 / 80.0000 983.33 5.00", "333.33"},
      // The short-term average 983.33 / 80 = 12.2916: 122.92; B leaves at 860.41 / 70 = 12.2916 x 40.
      {"DCAT", "10", true, "230.0000 2790.41 3.00 / 70.0000 860.41 2.00", "368.75"},
      // Short term first, 90 shares: the whole short-term category and 10 long-term shares.
      {"DCAT", "90", true, "150.0000 1809.37 0.00 / 0.0000 0.00 0.00", nullptr},
  };
  for (const auto& c : cases) {
    const std::string symbol = std::to_string(&c - cases);
    SCOPED_TRACE(symbol + " " + c.method);
    add_security(symbol.c_str(), c.method);
    const OpnRec a = lot(symbol.c_str(), today - 400, "160", "12.0625", "1930.00", "1.00");
    const OpnRec b = lot(symbol.c_str(), today - 30, "50", "13.0000", "650.00", "3.00");
    ASSERT_TRUE(buy(a));
    ASSERT_TRUE(buy(b));
    ASSERT_TRUE(buy(lot(symbol.c_str(), today - 20, "30", "11.1111", "333.33", "2.00")));
    if (c.sale_shares != nullptr) {
      Sale sale;
      sale.method = c.method;
      sale.symbol = symbol;
      sale.date = today;
      sale.shares = sh(c.sale_shares);
      sale.price = p("20.0000");
      sale.amount = round2(sale.shares.to_double() * 20);
      sale.short_term_first = c.short_term_first;
      const std::optional<SaleList> list = match_sale(*book, sale);
      ASSERT_TRUE(list && write_sale(*book, sale, *list));
    }
    const std::string before = totals(security(symbol.c_str()));
    EXPECT_EQ(before, c.after_sale);

    for (const Found<OpnRec>& held : lots(symbol.c_str())) {
      OpnRec noted = held.record;
      noted.NOTES = "a note";
      ASSERT_TRUE(write_purchase(*book, Purchase{kChange, noted, held.record, held.pos}));
      EXPECT_EQ(totals(security(symbol.c_str())), before) << "the notes of the lot of " << held.record.DATE;
    }
    if (c.sale_shares == nullptr) {
      const Found<OpnRec> held = lots(symbol.c_str()).at(1);
      ASSERT_TRUE(write_purchase(*book, Purchase{kDelete, held.record, held.record, held.pos}));
      EXPECT_NE(totals(security(symbol.c_str())), before);
      ASSERT_TRUE(buy(held.record));
      EXPECT_EQ(totals(security(symbol.c_str())), before) << "deleted and entered again";
    }
    if (c.st_after_move != nullptr) {
      const Found<OpnRec> held = lots(symbol.c_str()).at(1);
      ASSERT_EQ(held.record.DATE, b.DATE);
      OpnRec moved = held.record;
      moved.DATE = today - 500;
      ASSERT_TRUE(write_purchase(*book, Purchase{kChange, moved, held.record, held.pos}));
      const SecRec s = security(symbol.c_str());
      EXPECT_EQ(totals(s).substr(0, before.find(" /")), before.substr(0, before.find(" /")));
      EXPECT_EQ(s.ST_OPN_SHARE, sh("30"));
      EXPECT_EQ(s.ST_OPN_AMT, m(c.st_after_move));
      EXPECT_EQ(s.ST_OPN_COMM, m("2.00"));
    }
    for (const Found<OpnRec>& held : lots(symbol.c_str())) {
      ASSERT_TRUE(write_purchase(*book, Purchase{kDelete, held.record, held.record, held.pos}));
      const SecRec s = security(symbol.c_str());
      if (s.ST_OPN_SHARE.is_zero()) {
        EXPECT_EQ(s.ST_OPN_AMT, Money{}) << "a short-term category without shares";
      }
      if (s.OPN_SHARES == s.ST_OPN_SHARE) {
        EXPECT_EQ(s.OPN_AMT, s.ST_OPN_AMT) << "nothing long term";
      }
    }
    EXPECT_EQ(totals(security(symbol.c_str())), "0.0000 0.00 0.00 / 0.0000 0.00 0.00");
  }
  EXPECT_TRUE(stops.empty());
}

// A fund of 210 shares and 2,580.00: a 50-share lot bought for 650.00 whose notes are changed stays in the
// pool at its own amount, not at the average of 12.2857 (which made the fund 2,615.71).
TEST_F(Purchases, ChangingOnlyTheNotesKeepsTheFundsCost) {
  add_security("S", "SCAT");
  ASSERT_TRUE(buy(lot("S", today - 90, "160", "12.0625", "1930.00")));
  ASSERT_TRUE(buy(lot("S", today - 60, "50", "13.0000", "650.00")));
  const Found<OpnRec> held = lots("S").at(1);
  OpnRec noted = held.record;
  noted.NOTES = "other account";
  ASSERT_TRUE(write_purchase(*book, Purchase{kChange, noted, held.record, held.pos}));
  EXPECT_EQ(security("S").OPN_AMT, m("2580.00"));
  EXPECT_EQ(security("S").OPN_SHARES, sh("210"));
}

// Before any sale a lot leaves at its own amount, and the last one out leaves exactly zero.
TEST_F(Purchases, TheLastLotOutLeavesExactlyZero) {
  add_security("S", "SCAT");
  ASSERT_TRUE(buy(lot("S", today - 5, "3", "1.0000", "10.00")));
  ASSERT_TRUE(buy(lot("S", today - 4, "3", "1.0000", "10.01")));
  std::vector<Found<OpnRec>> held = lots("S");
  ASSERT_TRUE(write_purchase(*book, Purchase{kDelete, held[0].record, held[0].record, held[0].pos}));
  EXPECT_EQ(security("S").OPN_AMT, m("10.01"));  // not 20.01 - 3 x 3.3350
  held = lots("S");
  ASSERT_TRUE(write_purchase(*book, Purchase{kDelete, held[0].record, held[0].record, held[0].pos}));
  EXPECT_EQ(security("S").OPN_AMT, Money{});
}

TEST_F(Purchases, ADcatLotCountsShortTermOnlyWithinThePeriod) {
  add_security("D", "DCAT");
  ASSERT_TRUE(buy(lot("D", today - 365, "2", "5.0000", "10.00", "1.00")));  // held exactly the period
  ASSERT_TRUE(buy(lot("D", today - 366, "4", "5.0000", "20.00", "2.00")));
  const SecRec s = security("D");
  EXPECT_EQ(s.OPN_SHARES, sh("6"));
  EXPECT_EQ(s.ST_OPN_SHARE, sh("2"));
  EXPECT_EQ(s.ST_OPN_AMT, m("10.00"));
  EXPECT_EQ(s.ST_OPN_COMM, m("1.00"));
}

// A lot's category is the one it has as of the date the categories are current to, not today's: with the
// categories current to ten days ago, a lot held 360 days then (370 today) comes into and leaves the short-
// term category, and is costed at its price.
TEST_F(Purchases, ADcatLotTakesItsCategoryAsOfTheCategoriesDate) {
  add_security("D", "DCAT");
  book->SEC.MIG_DATE = today - 10;
  book->SEC.DCAT_SEL_FLG = 1;  // short-term sales: its lots are costed at its average
  ASSERT_EQ(book->data().sec.put(), Rc::kOk);
  ASSERT_TRUE(buy(lot("D", today - 500, "4", "5.0000", "20.00")));
  ASSERT_TRUE(buy(lot("D", today - 370, "2", "8.0000", "16.00", "1.00")));
  EXPECT_EQ(totals(security("D")), "6.0000 36.00 1.00 / 2.0000 16.00 1.00");
  const std::vector<Found<OpnRec>> held = lots("D");
  EXPECT_EQ(GETOPN_PRICE(*book, security("D"), held[1].record), p("8.0000"));
  ASSERT_TRUE(write_purchase(*book, Purchase{kDelete, held[1].record, held[1].record, held[1].pos}));
  EXPECT_EQ(totals(security("D")), "4.0000 20.00 0.00 / 0.0000 0.00 0.00");
}

// A lot meets its security as a sale of the same day would: with the categories current to yesterday (the
// program ran past midnight), a lot bought today brings them to today first, so that a lot held 365 days
// yesterday (366 today) leaves the short-term category before the new one enters it.
TEST_F(Purchases, ADcatLotBringsTheCategoriesToItsDate) {
  add_security("D", "DCAT");
  ASSERT_TRUE(buy(lot("D", today - 366, "4", "5.0000", "20.00")));
  SecRec s = security("D");
  s.MIG_DATE = today - 1;
  s.ST_OPN_SHARE = s.OPN_SHARES;
  s.ST_OPN_AMT = s.OPN_AMT;
  ASSERT_EQ(book->data().sec.put(book->data().sec.position(), s), Rc::kOk);
  ASSERT_TRUE(buy(lot("D", today, "2", "8.0000", "16.00", "1.00")));
  EXPECT_EQ(totals(security("D")), "6.0000 36.00 1.00 / 2.0000 16.00 1.00");
  EXPECT_EQ(security("D").MIG_DATE, today);
  EXPECT_TRUE(stops.empty());
}

// A failure in the middle keeps nothing: the lot, the price and the totals stay as they were.
TEST_F(Purchases, AFailedWriteKeepsNothing) {
  add_security("AAA", "FIFO");
  ASSERT_TRUE(buy(lot("AAA", today - 5, "1", "1.0000", "9999999.99")));
  EXPECT_FALSE(buy(lot("AAA", today - 4, "1", "1.0000", "0.01")));  // the total would not fit
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0], "Security : Value too large for field OPN_AMT");
  EXPECT_EQ(lots("AAA").size(), 1u);
  EXPECT_EQ(prices(), 1);
  EXPECT_EQ(security("AAA").OPN_AMT, m("9999999.99"));

  stops.clear();
  EXPECT_FALSE(buy(lot("NONE", today, "1", "1.0000", "1.00")));
  EXPECT_EQ(stops, std::vector<std::string>{"Security : no security NONE"});
}

TEST_F(Purchases, AmountOfAPurchase) {
  EXPECT_EQ(purchase_amount(sh("3"), p("3.3350")), m("10.01"));  // 10.005 rounds away from zero
  EXPECT_EQ(purchase_amount(sh("1000000"), p("9.9999")), m("9999900.00"));
  EXPECT_EQ(purchase_amount(sh("1000000"), p("10.0000")), std::nullopt);  // over 9,999,999.99
}

// Random adds, changes and deletes before any sale: the totals stay the sums of the lots, to the cent under
// every method.
TEST_F(Purchases, TheTotalsFollowTheLotsThroughHundredsOfChanges) {
  std::mt19937 rng(20261220);
  for (const char* method : {"FIFO", "SCAT", "DCAT"}) {
    SCOPED_TRACE(method);
    add_security(method, method);
    for (int step = 0; step < 200; ++step) {
      std::vector<Found<OpnRec>> held = lots(method);
      const int what = held.empty() ? 0 : static_cast<int>(rng() % 3);
      const Date date = today - static_cast<int>(rng() % 800);
      const int n = 1 + static_cast<int>(rng() % 500);
      OpnRec l = lot(method, date, std::to_string(n).c_str(), "1.2345", "0", "0.99");
      l.AMT = *purchase_amount(l.SHARES, l.PRICE);
      if (what == 0) {
        ASSERT_TRUE(buy(l));
      } else {
        const Found<OpnRec>& pick = held[rng() % held.size()];
        const FormAction action = what == 1 ? kChange : kDelete;
        ASSERT_TRUE(write_purchase(
            *book, Purchase{action, action == kDelete ? pick.record : l, pick.record, pick.pos}));
      }
      const SecRec s = security(method);
      Shares shares, st_shares;
      Money amt, comm, st_amt;
      for (const Found<OpnRec>& f : lots(method)) {
        shares += f.record.SHARES;
        amt += f.record.AMT;
        comm += Money(f.record.COMM);
        if (SHORT_TERM(*book, f.record.DATE, today)) {
          st_shares += f.record.SHARES;
          st_amt += f.record.AMT;
        }
      }
      ASSERT_EQ(s.OPN_SHARES, shares) << step;
      ASSERT_EQ(s.OPN_COMM, comm) << step;
      ASSERT_EQ(s.OPN_AMT, amt) << step;
      if (std::string(method) == "DCAT") {
        ASSERT_EQ(s.ST_OPN_SHARE, st_shares) << step;
        ASSERT_EQ(s.ST_OPN_AMT, st_amt) << step;
      }
    }
  }
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
