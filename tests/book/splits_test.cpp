/*
 * Exercises stock splits from the bare ratio arithmetic up to whole books. A first fixture files
 * records by hand and checks which fields a split converts, which it leaves alone, and that a
 * failed write undoes everything. A second fixture goes through the real purchase and sale steps,
 * so that lots and totals depend on each other, and follows a split through later sales,
 * add-backs, renames and refusals. Both read results back from the files, and both expect the list
 * of stops to stay empty unless a failure is provoked.
 */
#include "book/trades/splits.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "book/state/open_files.h"
#include "book/trades/purchases.h"
#include "book/trades/sales.h"
#include "support/book_fixture.h"

namespace quorix {
namespace {

// These helpers use the parse result unchecked, so they take only text that is valid for their
// type.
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

// Shares are multiplied by new / old and prices by old / new, each rounded to four decimals. For 3
// For 2, 33.3333 shares become 49.99995 and so 50.0000, while a price of 10 becomes 6.6667.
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
    // The functions take the old number before the new one, the reverse of the "new For old"
    // wording in the table.
    EXPECT_EQ(SPLIT_SHARE(sh(c.shares), r(c.old_shares), r(c.new_shares)).to_string(), c.split_shares);
    EXPECT_EQ(SPLIT_PRICE(p(c.price), r(c.old_shares), r(c.new_shares)).to_string(), c.split_price);
  }
}

class Splits : public test::BookFixture {
 protected:
  // AAA gets a record in every file a split might touch. BBB is there to prove that another
  // security's lots, totals and prices stay as they are.
  void SetUp() override {
    BookFixture::SetUp();
    add_security("AAA", "FIFO");
    add_security("BBB", "FIFO");
    add_lot("AAA", 10, "100", "50", "5000.00");
    add_lot("AAA", 20, "33.3333", "10", "333.33");
    add_lot("BBB", 10, "100", "50", "5000.00");
    // A closed lot is history: the split must leave its shares and both its prices unchanged.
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

  // The totals are typed in, not summed. They match AAA's two lots, 100 + 33.3333 shares and
  // 5000.00 + 333.33, and are the same for any other symbol, whatever lots it has.
  void add_security(const char* symbol, const char* method) {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.SELL_METHOD = method;
    book->SEC.OPN_SHARES = sh("133.3333");
    book->SEC.OPN_AMT = m("5333.33");
    // Set for every method, so the tests can show that a split converts it under DCAT and leaves
    // it alone under FIFO.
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

  // Reads the security from its file by symbol, independently of the copy in book->SEC. The symbol
  // must be filed, because the search result is not checked.
  SecRec security(const char* symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    return book->data().sec.find(key).record;
  }
  template <class R>
  std::vector<R> records(RecordFile<R>& file) {
    std::vector<R> out;
    // Returning true keeps the scan going to the last record.
    file.scan([&](const R& rec, int64_t) {
      out.push_back(rec);
      return true;
    });
    return out;
  }

  // Every row of every file, as SQLite holds them.
  std::string files() {
    std::string out;
    for (const char* table : {"main.security", "main.split", "opn.open_lot", "cls.closed_lot",
                              "dis.distribution", "prc.price", "brk.broker"}) {
      const std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY 1";
      // The callback captures nothing, so that it can serve as a C function pointer; the string to
      // fill travels through the void pointer instead. It writes NULL columns as a word, since
      // they arrive as null pointers, and returns 0 because any other value would make SQLite
      // abort the query.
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
  // The order is symbol, date, old shares, new shares, so this is a 3 For 2 split.
  ASSERT_TRUE(split_security(*book, {"AAA", 500, r("2"), r("3")}, progress));
  EXPECT_TRUE(stops.empty());
  EXPECT_EQ(phases,
            (std::vector<std::string>{"Open Records:", "Distribution Records:", "Price History Records:"}));
  // AAA has two price records. A count of 3 would mean that BBB's price was converted too.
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
  // A split changes how many shares the money is spread over, not the money: 100 at 50 and 150 at
  // 33.3333 both cost 5000.00.
  EXPECT_EQ(lots[0].AMT.to_string(), "5000.00");
  EXPECT_EQ(lots[2].SHARES.to_string(), "100.0000");  // BBB

  const SecRec a = security("AAA");
  EXPECT_EQ(a.OPN_SHARES.to_string(), "200.0000");  // 199.99995, the total converted by itself
  EXPECT_EQ(a.OPN_AMT.to_string(), "5333.33");
  EXPECT_EQ(a.ST_OPN_SHARE.to_string(), "33.3333");  // not "DCAT"
  // The record held in memory must match the file after the split, or later code working from
  // book->SEC would carry the old share count.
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

  const std::optional<std::vector<SplRec>> history = split_history(*book, "AAA");
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ((*history)[0].DATE, 500);
  EXPECT_EQ((*history)[0].OLD_SHARES, r("2"));
  EXPECT_EQ((*history)[0].NEW_SHARES, r("3"));
  EXPECT_TRUE(split_history(*book, "BBB")->empty());
}

// The same starting figures as AAA, but under DCAT: both totals double, 133.3333 to 266.6666 and
// 33.3333 to 66.6666. CCC has no lots, so the totals are converted even with nothing to add them
// up from.
TEST_F(Splits, ConvertsTheShortTermSharesOfADcatSecurity) {
  add_security("CCC", "DCAT");
  ASSERT_TRUE(split_security(*book, {"CCC", 500, r("1"), r("2")}));
  EXPECT_EQ(security("CCC").OPN_SHARES.to_string(), "266.6666");
  EXPECT_EQ(security("CCC").ST_OPN_SHARE.to_string(), "66.6666");
}

// A write that fails in the last phase undoes the lots, distributions and totals already converted.
TEST_F(Splits, AFailedWriteLeavesEveryFileAsItWas) {
  const std::string before = files();
  // files() ignores the result of its queries, so this makes sure that the snapshot holds data;
  // two empty texts would also compare equal.
  ASSERT_NE(before.find("AAA|"), std::string::npos);
  // The trigger aborts the update of the price dated 20, which only AAA has. By then the phases
  // before the prices have already written, so there is work to undo. Being temporary, it belongs
  // to this connection and leaves no trace in the files.
  ASSERT_EQ(sqlite3_exec(book->data().db().handle(),
                         "CREATE TEMP TRIGGER fail_price BEFORE UPDATE ON prc.price WHEN OLD.PRICE_DATE = 20 "
                         "BEGIN SELECT RAISE(ABORT, 'disk is full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_FALSE(split_security(*book, {"AAA", 500, r("1"), r("2")}));
  ASSERT_EQ(stops.size(), 1u);
  // Exactly one stop is shown, and it starts with the name of the file whose write failed.
  EXPECT_EQ(stops[0].rfind("Price : ", 0), 0u) << stops[0];
  EXPECT_EQ(files(), before);
}

}  // namespace
}  // namespace quorix

namespace quorix {
namespace {

// The helpers sh, m and r above serve this half too, because both unnamed namespaces in one source
// file are the same one.
Price pr(const char* s) {
  return *Price::parse(s);
}

// Securities whose totals are their lots', bought through the purchase step.
class SplitLots : public test::BookFixture {
 protected:
  // With 365 days as the holding period, a lot bought 400 days ago counts as long-term and one
  // bought 10 days ago as short-term. Tests count their dates back from the one value kept in
  // today.
  void SetUp() override {
    BookFixture::SetUp();
    book->settings.hold_days = 365;
    today = book->today();
  }

  // Leaves the share and amount totals at their defaults; buy() builds them up, so they agree with
  // the lots.
  void add_security(const std::string& symbol, const char* method = "FIFO") {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.TYPE = "F";
    book->SEC.SELL_METHOD = method;
    book->SEC.MIG_DATE = today;
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
  }
  // A larger days_before means an older lot. The amount is shares times price rounded to cents,
  // with no commission set.
  void buy(const std::string& symbol, int days_before, const char* shares, const char* price = "10") {
    Purchase p;
    p.lot.SYMBOL = symbol;
    p.lot.DATE = today - days_before;
    p.lot.SHARES = sh(shares);
    p.lot.PRICE = pr(price);
    p.lot.AMT = round2(p.lot.SHARES.to_double() * p.lot.PRICE.to_double());
    ASSERT_TRUE(write_purchase(*book, p));
  }
  // Sells at 12 under the method filed for the security. Matching chooses the lots and writing
  // applies that choice, so a sale that finds no match is never written and gives false.
  bool sell(const std::string& symbol, int days_before, Shares shares) {
    Sale sale;
    sale.method = security(symbol).SELL_METHOD;
    sale.symbol = symbol;
    sale.date = today - days_before;
    sale.shares = shares;
    sale.price = pr("12");
    sale.amount = round2(shares.to_double() * 12);
    const std::optional<SaleList> list = match_sale(*book, sale);
    return list && write_sale(*book, sale, *list);
  }
  std::vector<std::string> lot_shares(const std::string& symbol) {
    std::vector<std::string> out;
    for (const Found<OpnRec>& l : lots(symbol)) out.push_back(l.record.SHARES.to_string());
    return out;
  }
  // Walks from a key holding only the symbol and stops at the first lot of another symbol. Lots
  // therefore come out in key order, oldest first, which the expected lists rely on.
  std::vector<Found<OpnRec>> lots(const std::string& symbol) {
    std::vector<Found<OpnRec>> out;
    OpnRec from;
    from.SYMBOL = symbol;
    book->data().opn.walk(from, true, [&](const OpnRec& l, int64_t pos) {
      if (l.SYMBOL != from.SYMBOL) return false;
      out.push_back(Found<OpnRec>{Rc::kOk, l, pos});
      return true;
    });
    return out;
  }
  // Looks at one record only, since the callback always returns false. If the walk lands on
  // another symbol the result stays in its default state, which the caller must test for.
  Found<ClsRec> first_closed(const std::string& symbol) {
    Found<ClsRec> out;
    ClsRec from;
    from.SYMBOL = symbol;
    book->data().cls.walk(from, true, [&](const ClsRec& c, int64_t pos) {
      if (c.SYMBOL == from.SYMBOL) out = Found<ClsRec>{Rc::kOk, c, pos};
      return false;
    });
    return out;
  }
  SecRec security(const std::string& symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    return book->data().sec.find(key).record;
  }
  // Files the split record alone; no lot, total or price is converted.
  void record_split(const char* symbol, Date date, const char* old_shares, const char* new_shares) {
    book->data().SPL = SplRec{symbol, date, r(old_shares), r(new_shares)};
    ASSERT_EQ(book->data().spl.add(), Rc::kOk);
  }

  Date today = 0;
};

// The lots are converted one by one and the rounding difference goes to the newest, so they add up to the
// total converted once; a sale of every open share then takes every lot.
TEST_F(SplitLots, TheLotsAddUpToTheTotalConvertedOnce) {
  // In the first case each lot becomes 0.3333, adding up to 0.9999 against a total of 1.0000, so
  // the newest gets 0.3334. In the dust case six lots round up to 0.0001 each, 0.0006 against
  // 0.0004; the newest can give up only 0.0001, so the one before it gives up its share as well.
  const struct Case {
    const char* what;
    const char* new_shares;
    const char* old_shares;
    std::vector<const char*> lots;
    std::vector<std::string> after;  // in key order, the newest last
    const char* total;
  } cases[] = {
      {"1 For 3 of three single shares", "1", "3", {"1", "1", "1"}, {"0.3333", "0.3333", "0.3334"}, "1.0000"},
      {"3 For 2, each lot rounded up",
       "3",
       "2",
       {"33.3333", "33.3333", "33.3333"},
       {"50.0000", "50.0000", "49.9999"},
       "149.9999"},
      {"1 For 10, halves rounded away from zero",
       "1",
       "10",
       {"1.0005", "1.0005"},
       {"0.1001", "0.1000"},
       "0.2001"},
      {"3 For 1, evenly", "3", "1", {"10", "2.5"}, {"30.0000", "7.5000"}, "37.5000"},
      {"2 For 3 of dust: the newest lots give up what they hold",
       "2",
       "3",
       {"0.0001", "0.0001", "0.0001", "0.0001", "0.0001", "0.0001"},
       {"0.0001", "0.0001", "0.0001", "0.0001", "0.0000", "0.0000"},
       "0.0004"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one book, so each needs a symbol of its own.
    const std::string symbol = "S" + std::to_string(++n);
    add_security(symbol);
    int days = 100;
    // Each lot is dated a day after the one before, which makes the last one listed the newest.
    for (const char* shares : c.lots) buy(symbol, days--, shares);
    ASSERT_TRUE(split_security(*book, {symbol, today, r(c.old_shares), r(c.new_shares)}));
    EXPECT_EQ(lot_shares(symbol), c.after);
    const SecRec sec = security(symbol);
    EXPECT_EQ(sec.OPN_SHARES.to_string(), c.total);
    // Selling the total must clear every lot, including the two that the dust case leaves at
    // 0.0000 shares, and bring both totals to exactly zero.
    ASSERT_TRUE(sell(symbol, 0, sec.OPN_SHARES));
    EXPECT_TRUE(lots(symbol).empty());
    EXPECT_TRUE(security(symbol).OPN_SHARES.is_zero());
    EXPECT_TRUE(security(symbol).OPN_AMT.is_zero());
  }
  EXPECT_TRUE(stops.empty()) << stops.front();
}

// Under "DCAT" the short-term lots add up to the short-term total and the long-term lots to the rest.
TEST_F(SplitLots, EachCategorysLotsAddUpToItsTotal) {
  add_security("D", "DCAT");
  // Two long-term lots, then three short-term ones. At 1 For 3 the total is 5 / 3 = 1.6667 and the
  // short-term part 1.0000, leaving 0.6667 for the long-term pair. So there are two corrected
  // lots, the newest of each category, at 0.3334.
  for (int days : {400, 390, 10, 9, 8}) buy("D", days, "1");
  ASSERT_EQ(security("D").ST_OPN_SHARE.to_string(), "3.0000");
  ASSERT_TRUE(split_security(*book, {"D", today, r("3"), r("1")}));
  const SecRec sec = security("D");
  EXPECT_EQ(sec.OPN_SHARES.to_string(), "1.6667");
  EXPECT_EQ(sec.ST_OPN_SHARE.to_string(), "1.0000");
  EXPECT_EQ(lot_shares("D"), (std::vector<std::string>{"0.3333", "0.3334", "0.3333", "0.3333", "0.3334"}));
  EXPECT_TRUE(stops.empty());
}

// A closed lot holds its shares as of its sale date: given back, it is converted by the splits dated after
// the sale, in date order, and says so when splits before the record began may be missing.
TEST_F(SplitLots, ALotGivenBackIsConvertedByTheSplitsAfterItsSale) {
  // The case with two splits lists them in reverse on purpose. By date, 10 shares double to 20 and
  // then shrink to 6.6667; the other way round they would pass through 3.3333 and end at 6.6666. A
  // record with default ratios is a marker that splits before its date were not recorded.
  const struct Case {
    const char* what;
    std::vector<SplRec> splits;  // days from the sale
    const char* shares;
    const char* price;
    Date unrecorded_since;  // days from the sale, 0: none
  } cases[] = {
      {"no split", {}, "10.0000", "25.0000", 0},
      {"a split after the sale", {{"", 1, r("1"), r("2")}}, "20.0000", "12.5000", 0},
      {"a split on the sale date or before",
       {{"", 0, r("1"), r("2")}, {"", -5, r("1"), r("3")}},
       "10.0000",
       "25.0000",
       0},
      {"two splits after it, in date order",
       {{"", 9, r("3"), r("1")}, {"", 2, r("1"), r("2")}},
       "6.6667",
       "37.5000",
       0},
      {"splits unrecorded before a day after the sale",
       {{"", 4, SplitRatio{}, SplitRatio{}}, {"", 7, r("2"), r("3")}},
       "15.0000",
       "16.6667",
       4},
      {"splits unrecorded before the sale", {{"", -1, SplitRatio{}, SplitRatio{}}}, "10.0000", "25.0000", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string symbol = "B" + std::to_string(++n);
    const Date sold = today - 100;
    for (const SplRec& s : c.splits) {
      // record_split takes its ratio as text, while the cases hold ready values, including the
      // default ones of a marker. So a 1 For 1 record is filed first and its two numbers are then
      // replaced.
      record_split(symbol.c_str(), sold + s.DATE, "1", "1");
      book->data().SPL.OLD_SHARES = s.OLD_SHARES;
      book->data().SPL.NEW_SHARES = s.NEW_SHARES;
      ASSERT_EQ(book->data().spl.put(), Rc::kOk);
    }
    // This lot is built in memory and never filed, and no security is filed for it: the splits
    // recorded under its symbol are enough for the conversion.
    ClsRec closed;
    closed.SYMBOL = symbol;
    closed.DATE = sold;
    closed.SHARES = sh("10");
    closed.OPN_DATE = sold - 50;
    closed.OPN_PRICE = pr("25");
    closed.OPN_AMT = m("250.00");
    closed.OPN_COMM = Comm(m("1.00"));
    const std::optional<AddedBack> back = added_back_lot(*book, closed);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lot.SHARES.to_string(), c.shares);
    EXPECT_EQ(back->lot.PRICE.to_string(), c.price);
    EXPECT_EQ(back->lot.AMT, m("250.00"));
    EXPECT_EQ(back->lot.COMM, Comm(m("1.00")));
    EXPECT_EQ(back->lot.DATE, sold - 50);
    EXPECT_EQ(back->lot.NOTES, "UNSOLD");
    // In the table 0 means none, so it must not be read as the sale date itself.
    EXPECT_EQ(back->unrecorded_since, c.unrecorded_since ? sold + c.unrecorded_since : 0);
    EXPECT_EQ(added_back_notice(*back).empty(), c.unrecorded_since == 0);
  }
  AddedBack marked;
  marked.unrecorded_since = make_date(2026, 6, 1);
  EXPECT_EQ(added_back_notice(marked), "Earlier splits may not be applied: recorded from 06/01/26.");
  EXPECT_TRUE(stops.empty());
}

// 10 shares sold before a 3 For 2 split of the 40 still held come back as 15 beside the 60: 75 in all.
TEST_F(SplitLots, DeletingASaleWithAddBackAfterASplitKeepsTheTotals) {
  add_security("X");
  buy("X", 300, "10", "25");
  buy("X", 250, "40", "25");
  // FIFO takes the older lot of 10 whole, so the lot of 40 is untouched when the split comes.
  ASSERT_TRUE(sell("X", 200, sh("10")));
  ASSERT_TRUE(split_security(*book, {"X", today - 100, r("2"), r("3")}));
  const Found<ClsRec> closed = first_closed("X");
  ASSERT_TRUE(closed);
  // The last argument asks for the shares to be added back. The sale is dated before the split, so
  // the returned 10 shares at 25 become 15 at 16.6667 and still cost 250.00.
  ASSERT_TRUE(delete_closed_lot(*book, closed.record, closed.pos, true));
  const std::vector<Found<OpnRec>> after = lots("X");
  ASSERT_EQ(after.size(), 2u);
  // The lot returns under its original purchase date and so sorts ahead of the lot bought later.
  EXPECT_EQ(after[0].record.SHARES.to_string(), "15.0000");
  EXPECT_EQ(after[0].record.PRICE.to_string(), "16.6667");
  EXPECT_EQ(after[0].record.AMT, m("250.00"));
  EXPECT_EQ(after[1].record.SHARES.to_string(), "60.0000");
  EXPECT_EQ(security("X").OPN_SHARES.to_string(), "75.0000");
  EXPECT_EQ(security("X").OPN_AMT, m("1250.00"));
  EXPECT_TRUE(stops.empty());
}

// A folder from before the splits were recorded: its securities' splits count as unrecorded before the day it
// was opened, so a lot sold before then says that earlier splits may be missing; one sold later does not.
TEST_F(SplitLots, AnUpgradedFolderSaysWhereSplitsMayBeMissing) {
  add_security("OLD");
  // The book must let go of its files before the database is altered through a separate
  // connection.
  CLOSE_FILES(*book);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / "SECURITY.DAT").c_str(), &db), SQLITE_OK);
  // Without the split table and with the lower version number, the file looks like one from before
  // splits were recorded; start() then opens the folder again and brings it up to date.
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE split; PRAGMA user_version=1", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  start();
  ClsRec closed;
  closed.SYMBOL = "OLD";
  closed.SHARES = sh("1");
  // The marker is dated today and counts only for sales before it: a lot sold yesterday reports
  // today, a lot sold today reports 0.
  for (const Date sold : {today - 1, today}) {
    closed.DATE = sold;
    const std::optional<AddedBack> back = added_back_lot(*book, closed);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->unrecorded_since, sold < today ? today : 0);
  }
  // Filed after the upgrade, this security has no marker, so even a sale dated yesterday gives no
  // notice.
  add_security("NEW");
  closed.SYMBOL = "NEW";
  closed.DATE = today - 1;
  EXPECT_EQ(added_back_lot(*book, closed)->unrecorded_since, 0);
  EXPECT_TRUE(stops.empty());
}

// Renaming a security takes its splits along; deleting it deletes them.
TEST_F(SplitLots, TheSplitsFollowTheSecuritysSymbol) {
  add_security("AAA");
  record_split("AAA", 100, "1", "2");
  record_split("BBB", 100, "1", "2");
  ASSERT_TRUE(carry_security_logs(*book, "AAA", "ZZZ"));
  EXPECT_TRUE(split_history(*book, "AAA")->empty());
  EXPECT_EQ(split_history(*book, "ZZZ")->size(), 1u);
  // An empty new symbol means the security is being deleted, so its splits go instead of moving.
  // BBB's must survive both calls.
  ASSERT_TRUE(carry_security_logs(*book, "ZZZ", Str<5>()));
  EXPECT_TRUE(split_history(*book, "ZZZ")->empty());
  EXPECT_EQ(split_history(*book, "BBB")->size(), 1u);
}

// What does not fit its field is refused before anything is written, on the ratio number that causes it.
TEST_F(SplitLots, ASplitWhoseFiguresDoNotFitIsRefused) {
  add_security("BIG");
  buy("BIG", 10, "100000", "50");
  add_security("DEAR");
  buy("DEAR", 10, "10", "500");
  // The cases sit on both sides of each limit. BIG's 100000 shares times 99 give 9900000, which
  // fits, and times 100 give 10000000, which does not; DEAR's price of 500 becomes 99500 at 1 For
  // 199 and 100000 at 1 For 200.
  const struct Case {
    const char* symbol;
    const char *new_shares, *old_shares;
    Verdict verdict;
  } cases[] = {
      {"BIG", "99", "1", std::nullopt},
      {"BIG", "100", "1", Refusal{"new_shares", "The split makes more shares than the Shares field holds."}},
      {"DEAR", "1", "199", std::nullopt},
      {"DEAR", "1", "200",
       Refusal{"old_shares", "The split makes a price larger than the Price field holds."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " " + c.new_shares + " For " + c.old_shares);
    const Verdict v = check_split(*book, {c.symbol, today, r(c.old_shares), r(c.new_shares)});
    ASSERT_EQ(v.has_value(), c.verdict.has_value());
    if (v) {
      EXPECT_EQ(v->field, c.verdict->field);
      EXPECT_EQ(v->message, c.verdict->message);
    }
  }
  // check_split only judges: even the accepted ratios leave the lots and the split history
  // unchanged.
  EXPECT_EQ(lot_shares("BIG"), std::vector<std::string>{"100000.0000"});
  EXPECT_TRUE(split_history(*book, "BIG")->empty());
}

}  // namespace
}  // namespace quorix
