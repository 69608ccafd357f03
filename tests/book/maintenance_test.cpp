#include "book/trades/maintenance.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "book/state/tags.h"
#include "book/trades/purchases.h"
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
    const char* filed_amt;
    const char* want;
  } cases[] = {
      {"FIFO", "1.00", "150.0000 1600.00 15.00 / 50.0000 600.00 5.00"},
      // No sales: the lots' own amounts, not their shares at 1.00 / 150 a share.
      {"SCAT", "1.00", "150.0000 1600.00 15.00 / 50.0000 600.00 5.00"},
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

// A fund that nobody edited is fixed up to the totals it has. After a sale its pool no longer holds the
// lots' own amounts and is kept: with 10 shares bought for 515.00, 30 for 1,548.70 and 5 for 100.00, SCAT
// sells 3 and keeps 2,019.45 for 42 shares (at 48.0821 lot by lot 2,019.44); DCAT sells 4 long-term shares
// and keeps 1,857.33 for its 36 (at 51.5925, 1,857.34).
TEST_F(Maintenance, TheFixUpOfAFundNobodyEditedReproducesItsTotals) {
  const Date today = book->today();
  const struct {
    const char* method;
    const char* sold;
    const char* pool;  // after the sale; under "DCAT" the long-term category
  } cases[] = {{"SCAT", "3", "2019.45"}, {"DCAT", "4", "1857.33"}};
  for (const auto& c : cases) {
    const char* method = c.method;
    SCOPED_TRACE(method);
    add_security(method, method);
    SecRec key;
    key.SYMBOL = method;
    Found<SecRec> f = book->data().sec.find(key);
    f.record.MIG_DATE = today;
    ASSERT_EQ(book->data().sec.put(f.pos, f.record), Rc::kOk);
    const struct {
      int days_before;
      const char* shares;
      const char* amt;
    } bought[] = {{500, "10", "515.00"}, {400, "30", "1548.70"}, {100, "5", "100.00"}};
    for (const auto& b : bought) {
      Purchase p;
      p.lot.SYMBOL = method;
      p.lot.DATE = today - b.days_before;
      p.lot.SHARES = sh(b.shares);
      p.lot.AMT = m(b.amt);
      p.lot.PRICE = round4(p.lot.AMT.to_double() / p.lot.SHARES.to_double());
      p.lot.COMM = Comm(m("1.00"));
      ASSERT_TRUE(write_purchase(*book, p));
    }
    // Only "DCAT" keeps short-term totals; the fix-up shows those of any method.
    const bool dcat = std::string(method) == "DCAT";
    const auto kept = [&](const SecRec& s) {
      return dcat ? totals(s) : totals(s).substr(0, totals(s).find(" /"));
    };
    const SecRec unsold = filed(method);
    SecRec fixed = unsold;
    ASSERT_TRUE(fix_totals(*book, fixed));
    EXPECT_EQ(kept(fixed), kept(unsold));

    Sale sale;
    sale.method = method;
    sale.symbol = method;
    sale.date = today;
    sale.shares = sh(c.sold);
    sale.price = Price::whole(60);
    sale.amount = round2(sale.shares.to_double() * 60);
    const std::optional<SaleList> list = match_sale(*book, sale);
    ASSERT_TRUE(list && write_sale(*book, sale, *list));
    const SecRec sold = filed(method);
    EXPECT_EQ(sold.OPN_AMT - (dcat ? sold.ST_OPN_AMT : Money{}), m(c.pool));
    fixed = sold;
    ASSERT_TRUE(fix_totals(*book, fixed));
    EXPECT_EQ(kept(fixed), kept(sold));
    EXPECT_EQ(fixed.MIG_DATE, sold.MIG_DATE);
  }
  EXPECT_TRUE(stops.empty());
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
  for (const HeldAccount& a : broker_accounts(*book, "First Broker").accounts) {
    symbols.push_back(a.symbol.str());
    EXPECT_EQ(book->data().sec.find_at(a.pos).record.SYMBOL, a.symbol);
  }
  EXPECT_EQ(symbols, (std::vector<std::string>{"AAA", "CCC"}));
  EXPECT_TRUE(broker_accounts(*book, "Nobody").accounts.empty());
}

TEST(Tags, TaggingTogglesAndTheSwitchCountsEverySecurity) {
  Book book("/nonexistent");
  EXPECT_FALSE(ANY_TAGS(book));
  TAG_IT(book, 7);
  TAG_IT(book, 9);
  EXPECT_TRUE(IS_TAG(book, 7));
  EXPECT_FALSE(IS_TAG(book, 8));
  TAG_IT(book, 7);  // twice: untagged
  EXPECT_FALSE(IS_TAG(book, 7));
  EXPECT_TRUE(ANY_TAGS(book));
  EXPECT_FALSE(ALL_TAGGED(book));

  TAG_ALL(book);
  TAG_IT(book, 9);  // untagged, yet counted by the switch
  for (int64_t pos : {7, 8, 9}) EXPECT_TRUE(IS_TAG(book, pos)) << pos;
  EXPECT_TRUE(ALL_TAGGED(book));

  CLEAR_TAGS(book);
  for (int64_t pos : {7, 8, 9}) EXPECT_FALSE(IS_TAG(book, pos)) << pos;
  EXPECT_FALSE(ANY_TAGS(book));
  EXPECT_FALSE(ALL_TAGGED(book));
}

// A log of each kind for AAA on days 10, 20 and 30, and one record of BBB on day 20; AAA's totals are its
// three lots'.
class DeleteRange : public Maintenance {
 protected:
  void SetUp() override {
    Maintenance::SetUp();
    fill();
  }
  void sql(const std::string& text) {
    ASSERT_EQ(sqlite3_exec(book->data().db().handle(), text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << text;
  }
  void fill() {
    sql("DROP TRIGGER IF EXISTS fail");
    for (const char* t : {"main.security", "opn.open_lot", "cls.closed_lot", "dis.distribution", "prc.price"})
      sql(std::string("DELETE FROM ") + t);
    add_security("AAA", "FIFO");
    add_security("BBB", "FIFO");
    for (const char* symbol : {"AAA", "BBB"}) {
      for (int d : {10, 20, 30}) {
        if (std::string(symbol) == "BBB" && d != 20) continue;
        add_lot(symbol, day(d), "100", "1000", "10");
        book->CLS = ClsRec{};
        book->CLS.SYMBOL = symbol;
        book->CLS.DATE = day(d);
        book->CLS.OPN_DATE = day(1);
        ASSERT_EQ(book->data().cls.add(), Rc::kOk);
        book->DIS = DisRec{symbol, day(d), "DIV", Money::whole(5), Price{}, {}};
        ASSERT_EQ(book->data().dis.add(), Rc::kOk);
        book->PRC = PrcRec{symbol, day(d), Price::whole(10)};
        ASSERT_EQ(book->data().prc.add(), Rc::kOk);
      }
    }
    SecRec s = filed("AAA");
    s.OPN_SHARES = sh("300");
    s.OPN_AMT = m("3000");
    s.OPN_COMM = m("30");
    SecRec key;
    key.SYMBOL = "AAA";
    ASSERT_EQ(book->data().sec.put(book->data().sec.find(key).pos, s), Rc::kOk);
  }
  static Date day(int n) { return make_date(2026, 1, 1) + n; }

  // The days of each symbol's records left in a log, "AAA:10,30 BBB:20".
  template <class R>
  std::string left(RecordFile<R>& file) {
    std::string out;
    Str<5> last;
    file.scan([&](const R& r, int64_t) {
      Date d = 0;
      if constexpr (std::is_same_v<R, PrcRec>) {
        d = r.PRICE_DATE;
      } else {
        d = r.DATE;
      }
      out += r.SYMBOL == last ? "," : (out.empty() ? "" : " ") + r.SYMBOL.str() + ":";
      out += std::to_string(d - day(0));
      last = r.SYMBOL;
      return true;
    });
    return out;
  }
  std::string left(RangeKind kind) {
    DataFiles& f = book->data();
    return kind == RangeKind::kOpen     ? left(f.opn)
           : kind == RangeKind::kClosed ? left(f.cls)
           : kind == RangeKind::kDistr  ? left(f.dis)
                                        : left(f.prc);
  }
};

TEST_F(DeleteRange, DeletesTheSymbolsRecordsInTheRange) {
  const struct {
    RangeKind kind;
    int from, to;
    int count;
    const char* left;
  } cases[] = {
      {RangeKind::kOpen, 15, 30, 2, "AAA:10 BBB:20"},       {RangeKind::kOpen, 0, 5, 3, "BBB:20"},
      {RangeKind::kOpen, 11, 19, 0, "AAA:10,20,30 BBB:20"}, {RangeKind::kClosed, 10, 20, 2, "AAA:30 BBB:20"},
      {RangeKind::kDistr, 20, 20, 1, "AAA:10,30 BBB:20"},   {RangeKind::kPrices, 0, 0, 3, "BBB:20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.from) + "-" +
                 std::to_string(c.to));
    fill();
    std::vector<int> heard;
    const RangeDeleted done =
        delete_range(*book, RangeDelete{c.kind, "AAA", c.from ? day(c.from) : 0, day(c.to)},
                     [&](int n) { heard.push_back(n); });
    ASSERT_TRUE(done);
    EXPECT_EQ(done.count, c.count);
    EXPECT_EQ(heard.size(), static_cast<size_t>(c.count));
    EXPECT_EQ(left(c.kind), c.left);
    // Only open lots take the security's totals with them, by exactly the lots deleted.
    const std::string shares = std::to_string(c.kind == RangeKind::kOpen ? 300 - 100 * c.count : 300);
    EXPECT_EQ(filed("AAA").OPN_SHARES, sh(shares.c_str()));
    EXPECT_EQ(filed("AAA").OPN_AMT, m(c.kind == RangeKind::kOpen ? (shares + "0").c_str() : "3000"));
    EXPECT_EQ(filed("BBB").OPN_SHARES, Shares{});
    EXPECT_TRUE(stops.empty());
  }
}

TEST_F(DeleteRange, EveryOpenLotGoneLeavesZeroTotals) {
  ASSERT_TRUE(delete_range(*book, RangeDelete{RangeKind::kOpen, "AAA", 0, 0}));
  EXPECT_EQ(totals(filed("AAA")), "0.0000 0.00 0.00 / 0.0000 0.00 0.00");
  EXPECT_EQ(book->SEC.OPN_SHARES, Shares{});
}

// A delete that fails half way keeps nothing: the lots before it come back and the totals stand.
TEST_F(DeleteRange, AFailedDeleteKeepsNothing) {
  const std::string when = std::to_string(day(20));
  for (const auto& [kind, table] :
       {std::pair{RangeKind::kOpen, "opn.open_lot"}, {RangeKind::kDistr, "dis.distribution"}}) {
    SCOPED_TRACE(table);
    fill();
    stops.clear();
    sql(std::string("CREATE TEMP TRIGGER fail BEFORE DELETE ON ") + table + " WHEN OLD.DATE = " + when +
        " BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    const RangeDeleted done = delete_range(*book, RangeDelete{kind, "AAA", 0, 0});
    EXPECT_FALSE(done);
    EXPECT_EQ(done.count, 0);
    EXPECT_EQ(left(kind), "AAA:10,20,30 BBB:20");
    EXPECT_EQ(filed("AAA").OPN_SHARES, sh("300"));
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NE(stops[0].find("disk is full"), std::string::npos) << stops[0];
    ASSERT_TRUE(done.refused);
    EXPECT_EQ(done.refused->field, "");
    EXPECT_EQ(done.refused->message, stops[0]);
  }
}

// What the range delete and the fix-up refuse, their checks and their writes alike, at the book's field:
// nothing is deleted or written and nothing stops. The other kinds of range take a symbol with no security.
TEST_F(DeleteRange, RefusalsOfTheRangeDeleteAndTheFixup) {
  const struct {
    RangeKind kind;
    const char* symbol;
    const char* field;  // nullptr: accepted
    const char* message;
  } ranges[] = {
      {RangeKind::kOpen, "ZZZ", "symbol", "no security ZZZ"},
      {RangeKind::kOpen, "", "symbol", "no security "},
      {RangeKind::kClosed, "ZZZ", nullptr, nullptr},
      {RangeKind::kPrices, "", nullptr, nullptr},
  };
  const auto unchanged = [&] {
    for (RangeKind k : {RangeKind::kOpen, RangeKind::kClosed, RangeKind::kDistr, RangeKind::kPrices})
      EXPECT_EQ(left(k), "AAA:10,20,30 BBB:20");
    EXPECT_EQ(totals(filed("AAA")), "300.0000 3000.00 30.00 / 0.0000 0.00 0.00");
  };
  for (const auto& c : ranges) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " '" + c.symbol + "'");
    const RangeDelete range{c.kind, c.symbol, 0, 0};
    const Verdict checked = check_range_delete(*book, range);
    const RangeDeleted done = delete_range(*book, range);
    if (c.field == nullptr) {
      EXPECT_FALSE(checked);
      EXPECT_TRUE(done);
    } else {
      ASSERT_TRUE(checked);
      EXPECT_EQ(checked->field, c.field);
      EXPECT_EQ(checked->message, c.message);
      ASSERT_TRUE(done.refused);
      EXPECT_EQ(done.refused->field, c.field);
      EXPECT_EQ(done.refused->message, c.message);
    }
    EXPECT_EQ(done.count, 0);
    unchanged();
  }

  SecRec fix = filed("AAA");
  fix.OPN_SHARES = sh("1");
  fix.SYMBOL = "ZZZ";
  const Verdict checked = check_security_fix(*book, fix);
  const Written saved = save_security_fix(*book, fix);
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->field, "symbol");
  EXPECT_EQ(checked->message, "no security ZZZ");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.refused->field, "symbol");
  EXPECT_EQ(saved.refused->message, "no security ZZZ");
  fix.SYMBOL = "AAA";
  EXPECT_FALSE(check_security_fix(*book, fix));
  unchanged();
  EXPECT_TRUE(stops.empty());
}

// A file that cannot be read: each step gives back the stop it made, as the entry as a whole.
TEST_F(DeleteRange, AnUnreadableFileGivesBackTheStop) {
  // The security file keeps the records it read and wrote while no row changes by another route, and a
  // table renamed changes none: an undone group drops them, so that every step reads the file.
  { const Bulk undone(book->data().db()); }
  sql("ALTER TABLE main.security RENAME TO security_gone");
  SecRec fix;
  fix.SYMBOL = "AAA";
  const Verdict results[] = {
      check_range_delete(*book, RangeDelete{RangeKind::kOpen, "AAA", 0, 0}),
      delete_range(*book, RangeDelete{RangeKind::kOpen, "AAA", 0, 0}).refused,
      check_security_fix(*book, fix),
      save_security_fix(*book, fix).refused,
      broker_accounts(*book, "First Broker").failed,
  };
  sql("ALTER TABLE main.security_gone RENAME TO security");
  sql("ALTER TABLE opn.open_lot RENAME TO open_lot_gone");
  const Verdict summed = fix_totals(*book, fix).refused;
  ASSERT_EQ(stops.size(), std::size(results) + 1);
  for (size_t i = 0; i < std::size(results); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(results[i]);
    EXPECT_EQ(results[i]->field, "");
    EXPECT_TRUE(results[i]->message.starts_with("SECURITY : ")) << results[i]->message;
    EXPECT_EQ(results[i]->message, stops[i]);
  }
  ASSERT_TRUE(summed);
  EXPECT_EQ(summed->field, "");
  EXPECT_TRUE(summed->message.starts_with("Open : ")) << summed->message;
  EXPECT_EQ(summed->message, stops.back());
}

}  // namespace
}  // namespace quorix
