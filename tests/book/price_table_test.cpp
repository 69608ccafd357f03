/*
 * Runs tables of cases over price entry and over the price table that lists a security's prices
 * and distributions with their high, low, average and sum. The first part stores a few prices,
 * enters one through enter_price and checks the returned result and positions against what the
 * file then holds. The second builds a PriceTable from a small fixed history, or builds it and
 * then applies one entered price to it, and compares the listing and the figures. Rows that write
 * do so inside a Bulk that is not committed, so one row's writes do not reach the next.
 */
#include "book/prices/price_table.h"

#include <gtest/gtest.h>

#include "book/price_fixture.h"
#include "book/prices/price_entry.h"
#include "book/prices/prices.h"
#include "data/database.h"

namespace quorix {
namespace {

using test::day;
using test::kNewPrice;

class PriceEntry_ : public test::PriceFixture {
 protected:
  // Loads the AAA price of day `from` into book->PRC and makes it the current record, which a
  // change then works on. The empty price only fills the record, as the lookup goes by symbol and
  // date.
  void read(int from) {
    book->PRC = PrcRec{"AAA", day(from), Price{}};
    ASSERT_EQ(book->data().prc.get_by_key(), Rc::kOk);
  }
};

// A price entered with the interval setting: what is kept, what the rule leaves out, and what the form and
// the list learn of it. Prices are AAA's, each worth its day; the new one is kNewPrice ("*").
TEST_F(PriceEntry_, KeptLeftOutOrRefused) {
  struct Case {
    const char* what;
    const char* stored;
    // `from` is the day of the price being changed; rows that record a new price leave it 0 and it
    // is not read.
    int action, from, to, interval;
    const char* after;
    // A new price that the interval leaves out comes back as kRecordPrice, not kPriceDone. With
    // prices on days 1 and 10, day 5 is 4 and 5 days from its neighbours, both under 7, so it is
    // not stored.
    int result;
    bool left_out;
    const char* reported;  // "" for none
  } cases[] = {
      {"kept", "1 20", kRecordPrice, 0, 10, 7, "1 10* 20", kPriceDone, false, ""},
      {"left out by the interval", "1 10", kRecordPrice, 0, 5, 7, "1 10", kRecordPrice, true, ""},
      {"a second price on a day replaces the first", "1 3", kRecordPrice, 0, 3, 7, "1 3*", kPriceDone, false,
       "3"},
      {"changed and kept", "1 20", kChangePrice, 1, 10, 7, "10* 20", kPriceDone, false, ""},
      {"changed into a short gap: the old price goes", "1 10 30", kChangePrice, 30, 5, 7, "1 10", kPriceDone,
       true, "30"},
      {"changed onto a date that holds another price", "1 10", kChangePrice, 1, 10, 0, "1 10",
       kPriceDateTaken, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bulk undo(book->data().db());
    store(c.stored);
    if (c.action == kChangePrice) read(c.from);
    // Set for each row because the setting lives in memory, where rolling back the database does
    // not reset it.
    book->settings.history_interval = static_cast<int16_t>(c.interval);
    const PriceEntered e = enter_price(*book, c.action, "AAA", day(c.to), kNewPrice);
    EXPECT_EQ(e.result, c.result);
    EXPECT_EQ(e.left_out, c.left_out);
    EXPECT_EQ(e.reported, *c.reported ? pos.at(c.reported) : 0);
    EXPECT_EQ(file(), c.after);
    // The result alone does not tell whether the new price was stored: a change into a short gap
    // is done, since the old price went, yet the new one was left out and has no position.
    if (c.result == kPriceDone && !c.left_out) {
      const Found<PrcRec> f = book->data().prc.find_at(e.stored);
      EXPECT_EQ(f.record.PRICE_DATE, day(c.to));
      EXPECT_EQ(f.record.PRICE, kNewPrice);
    } else {
      EXPECT_EQ(e.stored, 0);
    }
    EXPECT_TRUE(stops.empty());
  }
}

class PriceTableTest : public test::PriceFixture {
 protected:
  // Adds straight to the file, past enter_price, so neither the interval rule nor the replacing of
  // a day's price plays a part.
  void price(int n, const char* value, const char* symbol = "AAA") {
    book->PRC = PrcRec{symbol, day(n), *Price::parse(value)};
    ASSERT_EQ(book->data().prc.add(), Rc::kOk);
    at[n] = book->data().prc.position();
  }
  void distr(int n, const char* type, const char* per_share, const char* symbol = "AAA") {
    book->DIS = DisRec{};
    book->DIS.SYMBOL = symbol;
    book->DIS.DATE = day(n);
    book->DIS.TYPE = type;
    book->DIS.PER_SHARE = *Price::parse(per_share);
    ASSERT_EQ(book->data().dis.add(), Rc::kOk);
  }
  // The small history: 10.00 on days 2 and 8 (the high, tied), 4.00 on days 4 and 6 (the low, tied), 7.00
  // on day 10; dividends of 0.25 and 0.50, a fee, and another security's price and dividend.
  void history() {
    // With interval 0 enter_price keeps every price, so a row may add day 12 just two days after
    // day 10.
    book->settings.history_interval = 0;
    price(2, "10");
    price(4, "4");
    price(6, "4");
    price(8, "10");
    price(10, "7");
    // Falls among AAA's days and would become the high if the symbol were not checked. In the same
    // way the fee would lift the distribution sum from 0.75 to 1.75.
    price(5, "99", "AAB");
    distr(3, "DIV", "0.25");
    distr(7, "FEE", "1");
    distr(9, "CG", "0.5");
    distr(9, "DIV", "3", "AAB");
  }
  // Writes the entries in table order as day numbers: a price is followed by its mark, if it has
  // one, and a distribution by its type, as in "2H 3DIV 4L".
  std::string order(const PriceTable& t) {
    std::string out;
    for (const PriceEntry& e : t.entries()) {
      if (!out.empty()) out += ' ';
      out += std::to_string(e.date - day(0));
      const char mark = e.is_price ? price_mark(t.figures(), e.value) : ' ';
      if (mark != ' ') out += mark;
      if (!e.is_price) out += e.type.str();
    }
    return out;
  }
  std::map<int, int64_t> at;
};

struct Figures {
  const char* high;
  // Day 0 stands for no date here, for a range without prices.
  int high_day;
  const char* low;
  int low_day;
  const char* average;
  int count;
  const char* distr;
};

void expect_figures(const PriceFigures& f, const Figures& want) {
  EXPECT_EQ(f.high, *Price::parse(want.high));
  EXPECT_EQ(f.high_date, want.high_day ? day(want.high_day) : 0);
  EXPECT_EQ(f.low, *Price::parse(want.low));
  EXPECT_EQ(f.low_date, want.low_day ? day(want.low_day) : 0);
  // Also covers a count of 0, where the average must come out as zero.
  EXPECT_EQ(f.average(), *Price::parse(want.average));
  EXPECT_EQ(f.price_count, want.count);
  EXPECT_EQ(f.distr_sum, *Price::parse(want.distr));
}

// The build over a date range: the later of equal prices is the high and the low; fees and other securities
// never appear; the average rounds to 0.0001 (35 / 5 = 7; 18 / 3 = 6; 10 + 4 + 4 + 10 = 28 / 4 = 7).
TEST_F(PriceTableTest, BuildOverARange) {
  history();
  struct Case {
    const char* what;
    int from, to;
    const char* order;
    Figures figures;
  } cases[] = {
      {"all dates", 0, 0, "2H 3DIV 4L 6L 8H 9CG 10", {"10", 8, "4", 6, "7", 5, "0.75"}},
      {"a range", 3, 9, "3DIV 4L 6L 8H 9CG", {"10", 8, "4", 6, "6", 3, "0.75"}},
      {"one price is high and low", 10, 20, "10*", {"7", 10, "7", 10, "7", 1, "0"}},
      {"nothing in the range", 11, 20, "", {"0", 0, "0", 0, "0", 0, "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PriceTable t;
    // A zero start date asks for all dates. The end is then day(0), which lies before every
    // record, and the row still expects the whole history.
    ASSERT_TRUE(t.build(*book, "AAA", day(c.from) * (c.from != 0), day(c.to)));
    EXPECT_EQ(order(t), c.order);
    expect_figures(t.figures(), c.figures);
  }
  EXPECT_TRUE(stops.empty());
}

TEST_F(PriceTableTest, AverageRoundsHalfAway) {
  PriceFigures f;
  f.price_sum = 5;  // 0.0005 over 2 prices: 0.00025
  f.price_count = 2;
  EXPECT_EQ(f.average(), Price::from_units(3));
  // 5 / 3 is 1.67 units, which must give 2 where cutting off would give 1.
  f.price_count = 3;
  EXPECT_EQ(f.average(), Price::from_units(2));
}

// Each change through enter_price and the table's update, against the figures that follow. A full
// recomputation keeps the earlier of equal prices as the high and the low.
TEST_F(PriceTableTest, UpdatesAfterEachChange) {
  history();
  // The tied prices show which path an update took. A recomputation moves the high to day 2 and
  // the low to day 4, while a mere comparison leaves them on days 8 and 6 unless the new price
  // ties or beats them. Replacing day 10's 7 by 5, for example, gives 33 / 5 = 6.6 with the dates
  // 2 and 4.
  struct Case {
    const char* what;
    int action, from, to;
    const char* price;
    const char* order;
    Figures figures;
  } cases[] = {
      {"an add, compared only",
       kRecordPrice,
       0,
       12,
       "10",
       "2H 3DIV 4L 6L 8H 9CG 10 12H",
       {"10", 12, "4", 6, "7.5", 6, "0.75"}},
      {"an add replacing a day's price: recomputed",
       kRecordPrice,
       0,
       10,
       "5",
       "2H 3DIV 4L 6L 8H 9CG 10",
       {"10", 2, "4", 4, "6.6", 5, "0.75"}},
      {"a change of the high: recomputed",
       kChangePrice,
       8,
       8,
       "9",
       "2H 3DIV 4L 6L 8 9CG 10",
       {"10", 2, "4", 4, "6.8", 5, "0.75"}},
      {"a change of neither, compared only",
       kChangePrice,
       10,
       11,
       "4",
       "2H 3DIV 4L 6L 8H 9CG 11L",
       {"10", 8, "4", 11, "6.4", 5, "0.75"}},
      {"a change onto a held date: nothing",
       kChangePrice,
       10,
       8,
       "1",
       "2H 3DIV 4L 6L 8H 9CG 10",
       {"10", 8, "4", 6, "7", 5, "0.75"}},
      {"a delete of the low: recomputed",
       kDeletePrice,
       6,
       6,
       "0",
       "2H 3DIV 4L 8H 9CG 10",
       {"10", 2, "4", 4, "7.75", 4, "0.75"}},
      {"a delete of neither",
       kDeletePrice,
       10,
       10,
       "0",
       "2H 3DIV 4L 6L 8H 9CG",
       {"10", 8, "4", 6, "7", 4, "0.75"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rolls back to the history stored before the loop, so the table built in each row starts from
    // the same records.
    Bulk undo(book->data().db());
    PriceTable t;
    ASSERT_TRUE(t.build(*book, "AAA", 0, 0));
    const Price p = *Price::parse(c.price);
    if (c.action == kRecordPrice) {
      const PriceEntered e = enter_price(*book, c.action, "AAA", day(c.to), p);
      t.after_add(e, book->PRC);
    } else {
      book->PRC = PrcRec{"AAA", day(c.from), Price{}};
      ASSERT_EQ(book->data().prc.get_by_key(), Rc::kOk);
      // Copied before the change, because enter_price puts the new price in the same buffer and
      // the table needs both the old record and its position.
      const PrcRec old = book->PRC;
      const int64_t old_pos = book->data().prc.position();
      const PriceEntered e = enter_price(*book, c.action, "AAA", day(c.to), p);
      if (c.action == kDeletePrice) {
        // The table is updated only when the change was done. On a held date nothing was written,
        // so the figures must stay as built.
        t.after_delete(old, old_pos);
      } else if (e.result == kPriceDone) {
        t.after_change(old, old_pos, e, book->PRC);
      }
    }
    EXPECT_EQ(order(t), c.order);
    expect_figures(t.figures(), c.figures);
  }
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
