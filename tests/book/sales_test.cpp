/*
 * Buys and sells securities in a fixture's book and compares the stored result with figures worked
 * out by hand or, in the random test, with running sums. A security is added first and its lots
 * bought through write_purchase; match_sale then turns a Sale into a list of lots and costs, and
 * write_sale takes that list together with the same Sale. The closed lots, the open lots and the
 * security's totals are read back afterwards, because one sale has to keep all three in agreement.
 * Dates are counted in days before one shared today, so lot ages stay the same whenever the tests
 * run.
 */
#include "book/trades/sales.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "book/state/sell_methods.h"
#include "book/trades/purchases.h"
#include "support/book_fixture.h"

namespace quorix {
namespace {

// The text must be a number Shares::parse accepts, because the result is dereferenced directly;
// the same goes for the two helpers below.
Shares sh(const char* s) {
  return *Shares::parse(s);
}
Money m(const char* s) {
  return *Money::parse(s);
}
Price pr(const char* s) {
  return *Price::parse(s);
}

// The amount is given apart from price and shares so that a scenario can make them disagree, as
// with 100 shares at 12.0000 entered as 300.00.
struct LotIn {
  int days_before;  // the purchase date, as days before today
  const char* shares;
  const char* price;
  const char* amt;
  const char* comm;
};

// The last two fields may be left out, which gives a sale dated today that takes long-term lots
// first where the method has categories.
struct SaleIn {
  const char* shares;
  const char* price;
  const char* amount;
  const char* comm;
  bool short_term_first = false;
  int days_before = 0;  // the sale date
};

// A closed lot as the scenario expects it: its purchase, the sale's part and the cost.
struct Closed {
  // Counted back from today, not from the sale date, so it compares directly with OPN_DATE.
  int bought_days_before;
  const char* shares;
  const char* amt;
  // The sale's commission is not split: all of it goes to the first lot taken. Under LIFO that is
  // the newest lot, so the 20.00 stands in the second row, the rows being in date order.
  const char* comm;
  // For SCAT and DCAT this comes from the average of the pool or category, not from the lot's own
  // price.
  const char* cost;
  // A lot's whole purchase commission leaves with the first shares sold from it. Selling 50 of the
  // 100 shares bought with 12.00 closes 12.00 and leaves the open rest with 0.00.
  const char* purchase_comm;
  const char* st_flag;
};

struct Left {
  int days_before;
  const char* shares;
  const char* amt;
  const char* comm;
};

// Compared with the security's own OPN_ fields. Under an average-cost method the amount may differ
// from the sum of the open lots' amounts.
struct Totals {
  const char* shares;
  const char* amt;
  const char* comm;
};

struct Scenario {
  const char* what;
  const char* method;
  std::vector<LotIn> lots;
  SaleIn sale;
  std::vector<Closed> closed;  // in purchase-date order
  std::vector<Left> left;      // the open lots after, in key order
  Totals totals;
  // The scenarios expect 1 when only short-term shares were sold, 2 when only long-term ones were,
  // and 3 when both were; a FIFO sale also gives 3.
  int sold_flags = -1;  // SEC:DCAT_SEL_FLG after; -1: not checked
};

class Sales : public test::BookFixture {
 protected:
  // The base SetUp has to run first, since the lines after it already use the book.
  void SetUp() override {
    BookFixture::SetUp();
    // The flags and categories expected below rest on this value: a lot held 365 days is still
    // short term, one held 366 days is long term.
    book->settings.hold_days = 365;
    today = book->today();
  }

  void add_security(const char* symbol, const char* method) {
    // Starts from an empty record so that nothing of the security added before it carries over
    // into this one.
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.TYPE = "F";
    book->SEC.SELL_METHOD = method;
    // A failed ASSERT in a helper leaves only the helper, so the calling test goes on and fails
    // again further down.
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
  }
  // Goes through write_purchase instead of adding a lot record directly, so the security's open
  // totals are kept along with the lot.
  void buy(const char* symbol, const LotIn& l) {
    Purchase p;
    p.lot.SYMBOL = symbol;
    p.lot.DATE = today - l.days_before;
    p.lot.SHARES = sh(l.shares);
    p.lot.PRICE = pr(l.price);
    p.lot.AMT = m(l.amt);
    p.lot.COMM = Comm(m(l.comm));
    ASSERT_TRUE(write_purchase(*book, p));
  }
  // Leaves the picks empty; a test that sells by "ID" fills them in afterwards with lot positions.
  Sale sale_of(const char* symbol, const char* method, const SaleIn& s) {
    Sale sale;
    sale.method = method;
    sale.symbol = symbol;
    sale.date = today - s.days_before;
    sale.shares = sh(s.shares);
    sale.price = pr(s.price);
    sale.amount = m(s.amount);
    sale.commission = m(s.comm);
    sale.short_term_first = s.short_term_first;
    return sale;
  }
  // If match_sale gives no list, write_sale is not called and the result is false.
  bool sell(const Sale& sale) {
    const std::optional<SaleList> list = match_sale(*book, sale);
    return list && write_sale(*book, sale, *list);
  }
  // Looks the record up by symbol instead of relying on book->SEC, so the checks see what was
  // stored for that security.
  SecRec security(const char* symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    return book->data().sec.find(key).record;
  }
  // Collects one symbol's records in key order, each with its position, which picks,
  // change_closed_lot and delete_closed_lot need to name a record.
  template <class R>
  std::vector<Found<R>> all(RecordFile<R>& file, const char* symbol) {
    std::vector<Found<R>> out;
    // With only the symbol set, the walk begins at the symbol's first record.
    R from{};
    from.SYMBOL = symbol;
    file.walk(from, true, [&](const R& r, int64_t pos) {
      // Returning false ends the walk. Records of one symbol stand together, so the first foreign
      // symbol means there are no more.
      if (r.SYMBOL != from.SYMBOL) return false;
      out.push_back(Found<R>{Rc::kOk, r, pos});
      return true;
    });
    return out;
  }

  Date today = 0;
};

// Lots before, the sale, the closed lots with their cost and flag, the lots after and the security's totals.
TEST_F(Sales, EveryMethodAsScenarios) {
  // Bought 500 and 400 days ago: long term.
  const std::vector<LotIn> two = {{500, "100", "10.0000", "1000.00", "10.00"},
                                  {400, "100", "12.0000", "1200.00", "12.00"}};
  // The newer lot is the cheaper one, so MAX starts with the 400-day lot and MIN with the 500-day
  // lot, the reverse of what the lots above would give.
  const std::vector<LotIn> cheap_last = {{500, "100", "12.0000", "1200.00", "12.00"},
                                         {400, "100", "10.0000", "1000.00", "10.00"}};
  // More than one lot of 100 holds, so a method must close one lot whole and split the other:
  // 1500.00 for 100 shares and 750.00 for 50.
  const SaleIn s150{"150", "15.0000", "2250.00", "20.00"};
  // In the SCAT example the pool is 2200.00 / 200 = 11.0000, so 150 shares cost 1650.00 and 550.00
  // stays in the pool. The split lot gives up 50 at its own 12.0000 and keeps 600.00, which is why
  // the two amounts differ. In the LIFO example with the low amount, 50 x 12.0000 would be 600.00,
  // but the lot holds 300.00, so the cost stops there and its other 50 shares stay open at 0.00.
  const std::vector<Scenario> scenarios = {
      {"FIFO: the worked example",
       "FIFO",
       two,
       s150,
       {{500, "100", "1500.00", "20.00", "1000.00", "10.00", "N"},
        {400, "50", "750.00", "0.00", "600.00", "12.00", "N"}},
       {{400, "50", "600.00", "0.00"}},
       {"50", "600.00", "0.00"},
       3},
      {"LIFO: a lot whose amount was entered below its price times its shares gives no more than it holds",
       "LIFO",
       {{500, "100", "10.0000", "1000.00", "0.00"}, {400, "100", "12.0000", "300.00", "0.00"}},
       {"50", "15.0000", "750.00", "0.00"},
       {{400, "50", "750.00", "0.00", "300.00", "0.00", "N"}},
       {{500, "100", "1000.00", "0.00"}, {400, "50", "0.00", "0.00"}},
       {"150", "1000.00", "0.00"}},
      {"LIFO: the newest lot first",
       "LIFO",
       two,
       s150,
       {{500, "50", "750.00", "0.00", "500.00", "10.00", "N"},
        {400, "100", "1500.00", "20.00", "1200.00", "12.00", "N"}},
       {{500, "50", "500.00", "0.00"}},
       {"50", "500.00", "0.00"}},
      {"MAX: the lowest cost first",
       "MAX",
       cheap_last,
       s150,
       {{500, "50", "750.00", "0.00", "600.00", "12.00", "N"},
        {400, "100", "1500.00", "20.00", "1000.00", "10.00", "N"}},
       {{500, "50", "600.00", "0.00"}},
       {"50", "600.00", "0.00"}},
      {"MIN: the highest cost first",
       "MIN",
       cheap_last,
       s150,
       {{500, "100", "1500.00", "20.00", "1200.00", "12.00", "N"},
        {400, "50", "750.00", "0.00", "500.00", "10.00", "N"}},
       {{400, "50", "500.00", "0.00"}},
       {"50", "500.00", "0.00"}},
      {"SCAT: every share at the average 11.0000",
       "SCAT",
       two,
       s150,
       {{500, "100", "1500.00", "20.00", "1100.00", "10.00", "N"},
        {400, "50", "750.00", "0.00", "550.00", "12.00", "N"}},
       {{400, "50", "600.00", "0.00"}},  // the lot keeps its own amount less its own cost
       {"50", "550.00", "0.00"}},        // the pool keeps the average
      {"an amount that does not split evenly: the last lot takes the remainder",
       "FIFO",
       {{300, "1", "1.0000", "1.00", "0"},
        {200, "1", "1.0000", "1.00", "0"},
        {100, "1", "1.0000", "1.00", "0"}},
       {"3", "3.3333", "10.00", "0"},
       {{300, "1", "3.33", "0.00", "1.00", "0.00", "Y"},
        {200, "1", "3.33", "0.00", "1.00", "0.00", "Y"},
        {100, "1", "3.34", "0.00", "1.00", "0.00", "Y"}},
       {},
       {"0", "0.00", "0.00"}},
      {"the holding period's boundary: exactly the period is short term",
       "FIFO",
       {{366, "1", "1.0000", "1.00", "0"}, {365, "1", "1.0000", "1.00", "0"}},
       {"2", "2.0000", "4.00", "0"},
       {{366, "1", "2.00", "0.00", "1.00", "0.00", "N"}, {365, "1", "2.00", "0.00", "1.00", "0.00", "Y"}},
       {},
       {"0", "0.00", "0.00"}},
      {"DCAT short term first, too few short-term shares: then the oldest lots",
       "DCAT",
       {{600, "50", "10.0000", "500.00", "5.00"},
        {500, "50", "10.0000", "500.00", "5.00"},
        {100, "20", "12.0000", "240.00", "2.40"}},
       {"50", "20.0000", "1000.00", "0", true},
       {{600, "30", "600.00", "0.00", "300.00", "5.00", "N"},
        {100, "20", "400.00", "0.00", "240.00", "2.40", "Y"}},
       {{600, "20", "200.00", "0.00"}, {500, "50", "500.00", "5.00"}},
       {"70", "700.00", "5.00"},
       3},
      // 10 shares for 515.00 and 30 for 1,548.70: 2,063.70 at 51.5925 a share, which rounded lot by lot
      // costs 515.93 + 1,547.78. A sale of every share of a pool takes exactly what it holds; the last
      // lot taken carries the difference.
      {"SCAT sold out: exactly the pool",
       "SCAT",
       {{100, "10", "51.5000", "515.00", "0"}, {50, "30", "51.6233", "1548.70", "0"}},
       {"40", "60.0000", "2400.00", "0"},
       {{100, "10", "600.00", "0.00", "515.93", "0.00", "Y"},
        {50, "30", "1800.00", "0.00", "1547.77", "0.00", "Y"}},
       {},
       {"0", "0.00", "0.00"}},
      {"DCAT short term first, emptying the short-term category: exactly its amount",
       "DCAT",
       {{500, "100", "21.0000", "2100.00", "0"},
        {100, "10", "51.5000", "515.00", "0"},
        {50, "30", "51.6233", "1548.70", "0"}},
       {"40", "60.0000", "2400.00", "0", true},
       {{100, "10", "600.00", "0.00", "515.93", "0.00", "Y"},
        {50, "30", "1800.00", "0.00", "1547.77", "0.00", "Y"}},
       {{500, "100", "2100.00", "0.00"}},
       {"100", "2100.00", "0.00"},  // the long-term category keeps its 21.0000 a share
       1},
      {"DCAT long term first, emptying the long-term category: exactly its amount",
       "DCAT",
       {{600, "10", "51.5000", "515.00", "0"},
        {500, "30", "51.6233", "1548.70", "0"},
        {100, "5", "20.0000", "100.00", "0"}},
       {"40", "60.0000", "2400.00", "0"},
       {{600, "10", "600.00", "0.00", "515.93", "0.00", "N"},
        {500, "30", "1800.00", "0.00", "1547.77", "0.00", "N"}},
       {{100, "5", "100.00", "0.00"}},
       {"5", "100.00", "0.00"},
       2},
      {"DCAT long term first",
       "DCAT",
       {{600, "50", "10.0000", "500.00", "5.00"}, {100, "20", "12.0000", "240.00", "2.40"}},
       {"10", "20.0000", "200.00", "0"},
       {{600, "10", "200.00", "0.00", "100.00", "5.00", "N"}},
       {{600, "40", "400.00", "0.00"}, {100, "20", "240.00", "2.40"}},
       {"60", "640.00", "2.40"},
       2},
  };
  for (const Scenario& sc : scenarios) {
    SCOPED_TRACE(sc.what);
    // The scenario's index serves as its symbol, so each has a security of its own and lots never
    // mix.
    const std::string symbol = std::to_string(&sc - scenarios.data());
    add_security(symbol.c_str(), sc.method);
    for (const LotIn& l : sc.lots) buy(symbol.c_str(), l);
    ASSERT_TRUE(sell(sale_of(symbol.c_str(), sc.method, sc.sale)));

    const std::vector<Found<ClsRec>> closed = all(book->data().cls, symbol.c_str());
    ASSERT_EQ(closed.size(), sc.closed.size());
    // Summed to show that rounding lot by lot loses nothing: 3.33 + 3.33 + 3.34 is the 10.00
    // entered.
    Money amounts;
    for (size_t i = 0; i < closed.size(); ++i) {
      const ClsRec& c = closed[i].record;
      const Closed& want = sc.closed[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(c.OPN_DATE, today - want.bought_days_before);
      EXPECT_EQ(c.SHARES, sh(want.shares));
      EXPECT_EQ(c.AMT, m(want.amt));
      EXPECT_EQ(Money(c.COMM), m(want.comm));
      EXPECT_EQ(c.OPN_AMT, m(want.cost));
      EXPECT_EQ(Money(c.OPN_COMM), m(want.purchase_comm));
      EXPECT_EQ(c.ST_FLAG, want.st_flag);
      EXPECT_EQ(c.DATE, today - sc.sale.days_before);
      EXPECT_EQ(c.PRICE, pr(sc.sale.price));
      amounts += c.AMT;
    }
    EXPECT_EQ(amounts, m(sc.sale.amount));
    const std::vector<Found<OpnRec>> left = all(book->data().opn, symbol.c_str());
    ASSERT_EQ(left.size(), sc.left.size());
    for (size_t i = 0; i < left.size(); ++i) {
      EXPECT_EQ(left[i].record.DATE, today - sc.left[i].days_before) << i;
      EXPECT_EQ(left[i].record.SHARES, sh(sc.left[i].shares)) << i;
      EXPECT_EQ(left[i].record.AMT, m(sc.left[i].amt)) << i;
      EXPECT_EQ(Money(left[i].record.COMM), m(sc.left[i].comm)) << i;
    }
    const SecRec s = security(symbol.c_str());
    EXPECT_EQ(s.OPN_SHARES, sh(sc.totals.shares));
    EXPECT_EQ(s.OPN_AMT, m(sc.totals.amt));
    EXPECT_EQ(s.OPN_COMM, m(sc.totals.comm));
    EXPECT_EQ(s.SELL_METHOD, sc.method);
    // Rounding must not leave an amount behind with no shares to carry it. The 40 shares above
    // would cost 515.93 + 1547.78 = 2063.71 against the 2063.70 held, one cent too much.
    if (s.ST_OPN_SHARE.is_zero()) {
      EXPECT_EQ(s.ST_OPN_AMT, Money{}) << "a short-term category without shares";
    }
    if (sc.sold_flags >= 0) {
      EXPECT_EQ(s.DCAT_SEL_FLG, sc.sold_flags);
    }
  }
  EXPECT_TRUE(stops.empty());
}

// The lots picked, in picking order, each giving the shares picked rather than all its shares.
TEST_F(Sales, IdentifiedLotsInPickingOrder) {
  add_security("ID", "ID");
  buy("ID", {300, "100", "10.0000", "1000.00", "10.00"});
  buy("ID", {200, "100", "12.0000", "1200.00", "12.00"});
  // Key order puts the 300-day lot at index 0 and the 200-day lot at index 1.
  const std::vector<Found<OpnRec>> lots = all(book->data().opn, "ID");
  Sale sale = sale_of("ID", "ID", {"30", "15.0000", "450.00", "5.00"});
  // The newer lot is picked first, so picking order and date order differ and the checks can tell
  // them apart.
  sale.picks = {{lots[1].pos, sh("20")}, {lots[0].pos, sh("10")}};
  const std::optional<SaleList> list = match_sale(*book, sale);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->entries.size(), 2u);
  // Sorted by purchase date for the display; the commission went to the first lot picked.
  EXPECT_EQ(list->entries[0].lot_pos, lots[0].pos);
  EXPECT_EQ(list->entries[0].shares, sh("10"));
  EXPECT_EQ(list->entries[0].commission, Comm(m("0.00")));
  EXPECT_EQ(list->entries[1].shares, sh("20"));
  EXPECT_EQ(list->entries[1].commission, Comm(m("5.00")));
  EXPECT_EQ(list->entries[1].amount, m("300.00"));
  EXPECT_EQ(list->entries[0].amount, m("150.00"));
  // 20 x 12.0000 + 10 x 10.0000 = 340.00, and over 30 shares that averages 11.3333.
  EXPECT_EQ(list->totals.cost, m("340.00"));
  EXPECT_EQ(average_cost(*list, sale.shares), pr("11.3333"));
  // The 22.00 is both lots' purchase commissions in full, 10.00 + 12.00, though neither lot is
  // sold out. The gain is 83.00.
  EXPECT_EQ(sale_gain(sale, *list), m("450.00") - m("340.00") - m("5.00") - m("22.00"));
}

// More shares than the lots hold can only come from inconsistent data: nothing is written.
TEST_F(Sales, LotsThatRunOutStopAndWriteNothing) {
  add_security("X", "FIFO");
  buy("X", {10, "5", "1.0000", "5.00", "0"});
  // Calls match_sale without check_sale_shares, which is what would normally turn away 6 shares
  // out of 5.
  EXPECT_FALSE(match_sale(*book, sale_of("X", "FIFO", {"6", "1.0000", "6.00", "0"})));
  EXPECT_EQ(stops, std::vector<std::string>{"Internal Error"});
  EXPECT_TRUE(all(book->data().cls, "X").empty());
}

// A closed lot changed: the flag follows the new date from the purchase date it keeps; deleted: its shares
// come back as an "UNSOLD" lot, or are gone.
TEST_F(Sales, AClosedLotChangedOrDeleted) {
  add_security("C", "FIFO");
  buy("C", {300, "10", "10.0000", "100.00", "1.00"});
  ASSERT_TRUE(sell(sale_of("C", "FIFO", {"10", "12.0000", "120.00", "2.00", false, 0})));
  Found<ClsRec> c = all(book->data().cls, "C").at(0);
  EXPECT_EQ(c.record.ST_FLAG, "Y");
  // The stored record is kept beside the copy because change_closed_lot takes both the old and the
  // new version.
  ClsRec changed = c.record;
  changed.DATE = today + 100;  // now held 400 days
  changed.PRICE = pr("13.0000");
  changed.AMT = m("130.00");
  ASSERT_TRUE(change_closed_lot(*book, c.record, c.pos, changed));
  // Read again because the flag is worked out while storing; the local copy still says "Y".
  c = all(book->data().cls, "C").at(0);
  EXPECT_EQ(c.record.ST_FLAG, "N");
  EXPECT_EQ(c.record.AMT, m("130.00"));
  EXPECT_EQ(c.record.OPN_DATE, today - 300);

  // With true the shares are reopened; the call further down passes false and they are dropped.
  ASSERT_TRUE(delete_closed_lot(*book, c.record, c.pos, true));
  EXPECT_TRUE(all(book->data().cls, "C").empty());
  const std::vector<Found<OpnRec>> back = all(book->data().opn, "C");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].record.NOTES, "UNSOLD");
  EXPECT_EQ(back[0].record.DATE, today - 300);
  // The lot returns at its purchase cost, not at the 130.00 of the sale, and the purchase
  // commission of 1.00 returns with it.
  EXPECT_EQ(back[0].record.AMT, m("100.00"));
  EXPECT_EQ(security("C").OPN_SHARES, sh("10"));
  EXPECT_EQ(security("C").OPN_AMT, m("100.00"));
  EXPECT_EQ(security("C").OPN_COMM, m("1.00"));

  ASSERT_TRUE(sell(sale_of("C", "FIFO", {"10", "12.0000", "120.00", "0"})));
  c = all(book->data().cls, "C").at(0);
  ASSERT_TRUE(delete_closed_lot(*book, c.record, c.pos, false));
  EXPECT_TRUE(all(book->data().opn, "C").empty());
  EXPECT_EQ(security("C").OPN_SHARES, Shares{});
  EXPECT_TRUE(stops.empty());
}

// A sale dated between two purchases is offered the earlier lot alone, under every method (the later one is
// newer, cheaper and would come first under LIFO, MAX and short term first); more shares than the earlier
// lot held are refused. An average-cost method values the shares at the pool as it stands, the later lot
// in it, and says so.
TEST_F(Sales, ABackDatedSaleTakesOnlyTheLotsHeldOnItsDate) {
  // The earlier lot's own price gives 50 x 10.0000 = 500.00. The pool of both lots gives 1500.00 /
  // 200 = 7.5000 a share, so 375.00. Both lots are under 365 days old, so DCAT has them in one
  // category and the order of categories changes nothing.
  const struct {
    const char* method;
    bool short_term_first;
    const char* cost;
    bool pool_holds_later_lots;
  } cases[] = {{"FIFO", false, "500.00", false}, {"LIFO", false, "500.00", false},
               {"MAX", false, "500.00", false},  {"MIN", false, "500.00", false},
               {"SCAT", false, "375.00", true},  {"DCAT", true, "375.00", true},
               {"DCAT", false, "375.00", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.short_term_first ? " ST first" : ""));
    // DCAT occurs twice, so a letter from the case's index keeps the symbols apart, as in FDCAT
    // and GDCAT.
    const std::string symbol = std::string(1, static_cast<char>('A' + (&c - cases))) + c.method;
    add_security(symbol.c_str(), c.method);
    buy(symbol.c_str(), {300, "100", "10.0000", "1000.00", "0"});
    buy(symbol.c_str(), {100, "100", "5.0000", "500.00", "0"});
    // 200 shares are open today but only 100 were held 200 days ago, so 150 must be refused.
    Sale sale =
        sale_of(symbol.c_str(), c.method, {"150", "12.0000", "1800.00", "0", c.short_term_first, 200});
    // A Verdict that holds something is a refusal, naming the field and the message; an empty one
    // lets the sale through.
    const Verdict refused = check_sale_shares(*book, sale);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->field, "shares");
    EXPECT_EQ(refused->message, "Can't sell more than the number of open shares.");
    EXPECT_EQ(shares_open_on(*book, sale), sh("100"));

    sale = sale_of(symbol.c_str(), c.method, {"50", "12.0000", "600.00", "0", c.short_term_first, 200});
    EXPECT_FALSE(check_sale_shares(*book, sale));
    const std::optional<SaleList> list = match_sale(*book, sale);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->entries.size(), 1u);
    EXPECT_EQ(list->entries[0].purchase_date, today - 300);
    EXPECT_TRUE(list->entries[0].short_term);  // held 100 days on the sale date
    EXPECT_EQ(list->totals.cost, m(c.cost));
    EXPECT_EQ(list->pool_holds_later_lots, c.pool_holds_later_lots);
    ASSERT_TRUE(write_sale(*book, sale, *list));
    const std::vector<Found<ClsRec>> closed = all(book->data().cls, symbol.c_str());
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].record.OPN_DATE, today - 300);
    EXPECT_EQ(closed[0].record.DATE, today - 200);
  }
  EXPECT_TRUE(stops.empty());
}

// "ID": a lot bought after the sale date cannot be picked; the picks of lots held then are the limit.
TEST_F(Sales, ABackDatedSaleCannotPickALaterLot) {
  add_security("ID", "ID");
  buy("ID", {300, "100", "10.0000", "1000.00", "0"});
  buy("ID", {100, "100", "12.0000", "1200.00", "0"});
  const std::vector<Found<OpnRec>> lots = all(book->data().opn, "ID");
  // Dated between the two purchases, so only the 300-day lot was held then.
  Sale sale = sale_of("ID", "ID", {"20", "15.0000", "300.00", "0", false, 200});
  sale.picks = {{lots[0].pos, sh("10")}, {lots[1].pos, sh("10")}};
  Verdict refused = check_sale_shares(*book, sale);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->field, "lots");
  EXPECT_EQ(refused->message, "Can't sell more than the number of open shares.");

  // The lot holds 100 shares, but only 10 are picked for a sale of 20. The picks set the limit,
  // and the refusal moves from the lots to the share count.
  sale.picks = {{lots[0].pos, sh("10")}};
  refused = check_sale_shares(*book, sale);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->field, "shares");
  sale.shares = sh("10");
  EXPECT_FALSE(check_sale_shares(*book, sale));
  EXPECT_TRUE(stops.empty());
}

// Random buys and sells under every method: a sale's closed amounts add up to the amount entered, the
// security's shares and commissions (and, but for the average-cost methods, amounts) are those of its lots,
// and the closed lots' costs with the open amount are exactly what was paid.
TEST_F(Sales, AnySequenceOfBuysAndSellsKeepsTheTotals) {
  // The fixed seed gives the same sequence on every run, so a failure at a given step can be
  // repeated.
  std::mt19937 rng(1220);
  for (const char* method : {"FIFO", "LIFO", "MAX", "MIN", "SCAT", "DCAT"}) {
    SCOPED_TRACE(method);
    add_security(method, method);
    Money paid, paid_comm;  // for every lot bought
    for (int step = 0; step < 60; ++step) {
      const Shares open = security(method).OPN_SHARES;
      // With nothing open the step has to buy; otherwise about two steps in three do.
      if (open.is_zero() || rng() % 3 != 0) {
        const std::string shares = std::to_string(1 + rng() % 300);
        // Four decimals make most amounts need rounding, which is where totals could drift apart.
        const std::string price = std::to_string(1 + rng() % 50) + ".1234";
        Purchase p;
        p.lot.SYMBOL = method;
        // Ages run from 0 to 699 days, so lots fall on both sides of the 365-day holding period.
        p.lot.DATE = today - static_cast<int>(rng() % 700);
        p.lot.SHARES = sh(shares.c_str());
        p.lot.PRICE = pr(price.c_str());
        p.lot.AMT = *purchase_amount(p.lot.SHARES, p.lot.PRICE);
        p.lot.COMM = Comm(Money::from_units(static_cast<int64_t>(rng() % 1000)));
        ASSERT_TRUE(write_purchase(*book, p));
        paid += p.lot.AMT;
        paid_comm += Money(p.lot.COMM);
        continue;
      }
      Sale sale;
      sale.method = method;
      sale.symbol = method;
      sale.date = today;
      // Now and then every share.
      sale.shares =
          rng() % 4 == 0
              ? open
              : Shares::from_units(1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(open.units())));
      sale.price = pr("17.7777");
      // The few units added make the amount differ from shares times price, so the split has to
      // follow the amount entered.
      sale.amount = round2(sale.shares.to_double() * sale.price.to_double()) + Money::from_units(rng() % 7);
      sale.commission = Money::from_units(static_cast<int64_t>(rng() % 2000));
      sale.short_term_first = rng() % 2 == 0;
      const std::optional<SaleList> list = match_sale(*book, sale);
      ASSERT_TRUE(list) << step;
      Money amounts, commissions;
      // Checked on the list before anything is written, so a wrong split shows up apart from a
      // wrong write.
      for (const SaleEntry& e : list->entries) {
        amounts += e.amount;
        commissions += Money(e.commission);
      }
      ASSERT_EQ(amounts, sale.amount) << step;
      ASSERT_EQ(commissions, sale.commission) << step;
      ASSERT_EQ(list->totals.taken, sale.shares) << step;
      // Each entry of the list must become exactly one new closed lot, with none merged or
      // skipped.
      const size_t closed_before = all(book->data().cls, method).size();
      ASSERT_TRUE(write_sale(*book, sale, *list)) << step;
      ASSERT_EQ(all(book->data().cls, method).size(), closed_before + list->entries.size()) << step;
      Shares lot_shares;
      Money lot_amt, lot_comm;
      for (const Found<OpnRec>& l : all(book->data().opn, method)) {
        lot_shares += l.record.SHARES;
        lot_amt += l.record.AMT;
        lot_comm += Money(l.record.COMM);
      }
      const SecRec s = security(method);
      ASSERT_EQ(s.OPN_SHARES, lot_shares) << step;
      ASSERT_EQ(s.OPN_COMM, lot_comm) << step;
      // Left out for SCAT and DCAT, where lots go down by their own cost and the pool by the
      // average, so the two sums part ways.
      if (!CAT_METHOD(Str<4>(method))) {
        ASSERT_EQ(s.OPN_AMT, lot_amt) << step;
      }
      // What was paid is in the closed lots' costs or still open, to the cent.
      Money closed_cost, closed_comm;
      for (const Found<ClsRec>& c : all(book->data().cls, method)) {
        closed_cost += c.record.OPN_AMT;
        closed_comm += Money(c.record.OPN_COMM);
      }
      // Uses the security's open amount, not the lots', so it holds for the average-cost methods
      // too: whatever cost a closed lot takes must have left the pool.
      ASSERT_EQ(closed_cost + s.OPN_AMT, paid) << step;
      ASSERT_EQ(closed_comm + s.OPN_COMM, paid_comm) << step;
    }
  }
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
