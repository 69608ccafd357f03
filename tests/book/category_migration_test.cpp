#include "book/trades/category_migration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/state/checks.h"
#include "book/trades/categories.h"
#include "support/book_fixture.h"

namespace quorix {

namespace {

Shares sh(const char* s) {
  return *Shares::parse(s);
}
Money m(const char* s) {
  return *Money::parse(s);
}

struct Lot {
  int days_before;  // the purchase date, as days before the categories' date (or today)
  const char* shares;
  const char* amt;
  const char* comm;
};

CategoryMove short_term_totals(const SecRec& sec) {
  return CategoryMove{sec.ST_OPN_SHARE, sec.ST_OPN_AMT, sec.ST_OPN_COMM};
}

class MigrationTest : public test::BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    book->settings.hold_days = 365;
    today = book->today();
  }

  // Stores the security and its lots, dated `days_before` days before `base`; the open totals are the sums
  // of the lots, the short-term totals those of the lots short term as of SEC:MIG_DATE (as a migration
  // leaves them) unless the test sets them afterwards with set_short_term.
  void store(const char* symbol, const char* method, Date mig_date, Date base, const std::vector<Lot>& lots) {
    SecRec sec;
    sec.SYMBOL = symbol;
    sec.TYPE = "F";
    sec.SELL_METHOD = method;
    sec.MIG_DATE = mig_date;
    for (const Lot& l : lots) {
      book->OPN = OpnRec{};
      book->OPN.SYMBOL = symbol;
      book->OPN.DATE = base - l.days_before;
      book->OPN.SHARES = sh(l.shares);
      book->OPN.AMT = m(l.amt);
      book->OPN.COMM = Comm(m(l.comm));
      ASSERT_EQ(book->files->opn.add(), Rc::kOk);
      const CategoryMove lot{sh(l.shares), m(l.amt), m(l.comm)};
      sec.OPN_SHARES += lot.shares;
      sec.OPN_AMT += lot.amt;
      sec.OPN_COMM += lot.comm;
      if (mig_date && SHORT_TERM(*book, book->OPN.DATE, mig_date)) add_to_short_term(sec, lot);
    }
    book->SEC = sec;
    ASSERT_EQ(book->files->sec.add(), Rc::kOk);
  }

  template <class Change>
  void set_stored(const char* symbol, Change change) {
    read(symbol);
    change(book->SEC);
    ASSERT_EQ(book->files->sec.put(), Rc::kOk);
  }

  // Reads the security from the file into SEC, as a form does before it calls a migration.
  SecRec read(const char* symbol) {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    EXPECT_EQ(book->files->sec.get_by_key(), Rc::kOk) << symbol;
    return book->SEC;
  }

  bool migrate_one(const char* symbol, Date date) {
    read(symbol);
    return migrate_categories(*book, false, date, count_starts());
  }

  MigrationStarted count_starts() {
    return [this] { ++starts; };
  }

  void store_failing_pair();

  Date today = 0;
  int starts = 0;
};

TEST_F(MigrationTest, LotsMoveToLongTermOnceHeldLongerThanThePeriod) {
  // Changed to "DCAT" today: never migrated, so every open share starts short term.
  store("FUND", "DCAT", 0, today, {{400, "10", "100.00", "1.00"}, {100, "5", "75.00", "0.50"}});
  ASSERT_TRUE(migrate_one("FUND", today));
  EXPECT_EQ(short_term_totals(book->SEC), (CategoryMove{sh("5"), m("75.00"), m("0.50")}));
  EXPECT_EQ(book->SEC.MIG_DATE, today);
  SecRec stored = read("FUND");
  EXPECT_EQ(short_term_totals(stored), (CategoryMove{sh("5"), m("75.00"), m("0.50")}));
  EXPECT_EQ(stored.MIG_DATE, today);
  EXPECT_EQ(starts, 1);

  // The 100-day lot is held 365 days on today + 265 and crosses the mark the day after.
  for (Date date : {today + 1, today + 100, today + 265}) {
    ASSERT_TRUE(migrate_one("FUND", date));
    EXPECT_EQ(short_term_totals(read("FUND")), (CategoryMove{sh("5"), m("75.00"), m("0.50")}))
        << date - today;
    EXPECT_EQ(read("FUND").MIG_DATE, date);
  }
  ASSERT_TRUE(migrate_one("FUND", today + 266));
  stored = read("FUND");
  EXPECT_EQ(short_term_totals(stored), CategoryMove{});
  EXPECT_EQ(stored.OPN_SHARES, sh("15"));  // the open totals are not touched
  EXPECT_EQ(stored.OPN_AMT, m("175.00"));
  EXPECT_TRUE(stops.empty());
}

TEST_F(MigrationTest, MigratingAgainToTheSameDateChangesNothing) {
  store("FUND", "DCAT", today, today, {{400, "10", "100.00", "1.00"}, {100, "5", "75.00", "0.50"}});
  set_stored("FUND",
             [](SecRec& s) { s.ST_OPN_AMT = Money::from_units(12345); });  // anything a run would change
  const SecRec before = read("FUND");
  ASSERT_TRUE(migrate_one("FUND", today));
  ASSERT_TRUE(migrate_categories(*book, true, today, count_starts()));
  const SecRec after = read("FUND");
  EXPECT_EQ(short_term_totals(after), short_term_totals(before));
  EXPECT_EQ(after.MIG_DATE, today);
  EXPECT_EQ(starts, 0);  // no security needed the work: no progress window
}

TEST_F(MigrationTest, LeavingAShortTermCategoryThatHadSalesMovesAtItsAverage) {
  // Sales at the average left the short-term totals apart from the lots' own amounts: 110.00 / 7 = 15.7143.
  struct Case {
    int flag;
    const char* amt_left;
  } cases[] = {{0, "80.00"}, {2, "80.00"}, {1, "62.86"}, {3, "62.86"}};
  for (const Case& c : cases) {
    const std::string symbol = std::string("F").append(std::to_string(c.flag));
    const Date mig = today - 40;
    store(symbol.c_str(), "DCAT", mig, today, {{400, "3", "30.00", "1.00"}, {10, "4", "70.00", "2.00"}});
    set_stored(symbol.c_str(), [&](SecRec& s) {
      s.ST_OPN_AMT = m("110.00");
      s.DCAT_SEL_FLG = c.flag;
    });
    ASSERT_TRUE(migrate_one(symbol.c_str(), today));
    EXPECT_EQ(short_term_totals(read(symbol.c_str())), (CategoryMove{sh("4"), m(c.amt_left), m("2.00")}))
        << c.flag;
  }
}

TEST_F(MigrationTest, NoShortTermShareLeftLeavesExactlyZero) {
  // Three one-share lots leave at 3.3333 each (3.33): 0.01 of the amount and 0.50 of the commission remain.
  const Date mig = today - 1;
  store("FUND", "DCAT", mig, mig,
        {{365, "1", "4.00", "0.50"}, {365, "1", "3.00", "0.50"}, {365, "1", "3.00", "0.50"}});
  set_stored("FUND", [](SecRec& s) {
    s.ST_OPN_COMM = m("2.00");
    s.DCAT_SEL_FLG = 1;
  });
  ASSERT_EQ(short_term_totals(read("FUND")), (CategoryMove{sh("3"), m("10.00"), m("2.00")}));
  ASSERT_TRUE(migrate_one("FUND", today));
  EXPECT_EQ(short_term_totals(read("FUND")), CategoryMove{});
}

TEST_F(MigrationTest, AllModeMigratesEveryDcatSecurityOnlyFromItsOwnLots) {
  const Date mig = today - 30;
  // AAA's last lot leaves; the scan must stop at AAB's lot of a date in the same range.
  store("AAA", "DCAT", mig, mig, {{400, "3", "30.00", "1.00"}, {360, "2", "20.00", "1.00"}});
  store("AAB", "DCAT", mig, mig, {{362, "4", "40.00", "2.00"}, {10, "1", "15.00", "0.00"}});
  store("AAC", "FIFO", mig, mig, {{350, "8", "80.00", "3.00"}});      // not a category security
  store("AAD", "DCAT", today, mig, {{350, "16", "160.00", "4.00"}});  // already current
  const SecRec fifo = read("AAC");
  const SecRec current = read("AAD");

  ASSERT_TRUE(migrate_categories(*book, true, today, count_starts()));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(short_term_totals(read("AAA")), CategoryMove{});
  EXPECT_EQ(read("AAA").MIG_DATE, today);
  EXPECT_EQ(short_term_totals(read("AAB")), (CategoryMove{sh("1"), m("15.00"), m("0.00")}));
  EXPECT_EQ(short_term_totals(read("AAC")), short_term_totals(fifo));
  EXPECT_EQ(read("AAC").MIG_DATE, mig);
  EXPECT_EQ(short_term_totals(read("AAD")), short_term_totals(current));
  EXPECT_TRUE(stops.empty());
}

// Back to an earlier date the lots short term then come back: the 370-day lot was held 360 days ten days
// ago. It comes at its own amount, or at the long-term average (230.00 / 20 = 11.5000) once that category
// has had sales; the 400-day lot stays long term. Forward again it leaves the short-term category, which has
// had no sales, at its own amount.
TEST_F(MigrationTest, ADateBeforeTheCategoriesDateBringsTheLotsShortTermThenBack) {
  const struct {
    const char* symbol;
    int sold;
    const char* st_amt;
    const char* st_amt_after;
  } cases[] = {{"OWN", 0, "205.00", "75.00"}, {"AVG", 2, "190.00", "60.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    store(c.symbol, "DCAT", today, today,
          {{400, "10", "100.00", "1.00"}, {370, "10", "130.00", "1.00"}, {100, "5", "75.00", "0.50"}});
    set_stored(c.symbol, [&](SecRec& s) { s.DCAT_SEL_FLG = c.sold; });
    ASSERT_TRUE(migrate_one(c.symbol, today - 10));
    SecRec stored = read(c.symbol);
    EXPECT_EQ(stored.MIG_DATE, today - 10);
    EXPECT_EQ(short_term_totals(stored), (CategoryMove{sh("15"), m(c.st_amt), m("1.50")}));
    ASSERT_TRUE(migrate_one(c.symbol, today));
    stored = read(c.symbol);
    EXPECT_EQ(short_term_totals(stored), (CategoryMove{sh("5"), m(c.st_amt_after), m("0.50")}));
    EXPECT_EQ(stored.OPN_AMT, m("305.00"));  // moves between the categories never change the pool
  }
}

TEST_F(MigrationTest, WithoutAHoldingPeriodNothingMovesAtAMigration) {
  book->settings.hold_days = 0;
  store("FUND", "DCAT", today - 5, today, {{5, "10", "100.00", "1.00"}, {0, "5", "75.00", "0.50"}});
  ASSERT_TRUE(migrate_one("FUND", today));  // no lot is short term, none was added to the category
  EXPECT_EQ(short_term_totals(read("FUND")), CategoryMove{});
  EXPECT_EQ(read("FUND").MIG_DATE, today);
}

class PeriodChangeTest : public MigrationTest {
 protected:
  // Lots bought the given days before SEC:MIG_DATE, which is 20 days ago.
  void store_lots(const std::vector<int>& days_before) {
    std::vector<Lot> lots;
    for (int d : days_before) lots.push_back({d, "1", "10.00", "0.10"});
    store("FUND", "DCAT", mig, mig, lots);
  }
  CategoryMove lots(int n) {
    return CategoryMove{Shares::whole(n), Money::whole(10 * n), Money::from_units(10 * n)};
  }
  const Date mig = make_date(2026, 11, 30);
};

TEST_F(PeriodChangeTest, LongerPeriodBringsLotsBackIntoTheShortTermCategory) {
  store_lots({731, 730, 500, 366, 365, 100, 0});
  ASSERT_EQ(short_term_totals(read("FUND")), lots(3));
  ASSERT_TRUE(recategorise(*book, 365, 730, count_starts()));
  // 730, 500 and 366 days come back; the lot held exactly 365 days is counted once.
  const SecRec stored = read("FUND");
  EXPECT_EQ(short_term_totals(stored), lots(6));
  EXPECT_EQ(stored.MIG_DATE, mig);
  EXPECT_EQ(starts, 1);
}

TEST_F(PeriodChangeTest, ShorterPeriodMovesLotsOut) {
  store_lots({366, 365, 200, 181, 180, 0});
  ASSERT_EQ(short_term_totals(read("FUND")), lots(5));
  ASSERT_TRUE(recategorise(*book, 365, 180));
  EXPECT_EQ(short_term_totals(read("FUND")), lots(2));
  EXPECT_EQ(read("FUND").MIG_DATE, mig);
}

TEST_F(PeriodChangeTest, MovedLotsAreValuedAtTheAverageOfTheCategoryTheyLeave) {
  store_lots({500, 400, 100});  // open 3 shares 30.00; short term 1 share 10.00
  // After sales at the averages: short term 1 share 12.00, long term 2 shares 19.00 (9.50 a share).
  set_stored("FUND", [](SecRec& s) {
    s.OPN_AMT = m("31.00");
    s.ST_OPN_AMT = m("12.00");
    s.DCAT_SEL_FLG = 3;
  });
  ASSERT_TRUE(recategorise(*book, 365, 730));
  EXPECT_EQ(short_term_totals(read("FUND")), (CategoryMove{sh("3"), m("31.00"), m("0.30")}));
  ASSERT_TRUE(recategorise(*book, 730, 450));  // the 500-day lot leaves at 31.00 / 3 = 10.3333
  EXPECT_EQ(short_term_totals(read("FUND")), (CategoryMove{sh("2"), m("20.67"), m("0.20")}));
}

// Every long-term lot brought back carries exactly the category's amount, not their costs rounded one by
// one (2 x 9.5050 = 9.51 + 9.51 of 19.01), so no cent stays in a category without shares.
TEST_F(PeriodChangeTest, EveryLotOfACategoryMovedCarriesExactlyWhatItHeld) {
  store_lots({500, 400, 100});
  set_stored("FUND", [](SecRec& s) {
    s.OPN_AMT = m("31.01");
    s.ST_OPN_AMT = m("12.00");
    s.DCAT_SEL_FLG = 3;
  });
  ASSERT_TRUE(recategorise(*book, 365, 730));
  const SecRec stored = read("FUND");
  EXPECT_EQ(short_term_totals(stored), (CategoryMove{sh("3"), m("31.01"), m("0.30")}));
  EXPECT_EQ(stored.OPN_AMT, m("31.01"));
}

TEST_F(PeriodChangeTest, APeriodOfZeroEmptiesTheShortTermCategoryAndBackAgain) {
  store_lots({400, 365, 0});
  set_stored("FUND", [](SecRec& s) { s.ST_OPN_AMT = m("20.01"); });
  ASSERT_TRUE(recategorise(*book, 365, 0));
  EXPECT_EQ(short_term_totals(read("FUND")), CategoryMove{});
  ASSERT_TRUE(recategorise(*book, 0, 365));
  EXPECT_EQ(short_term_totals(read("FUND")), lots(2));
}

// AAA migrates; BBB cannot be rewritten: moving 1.00 out of its short-term amount would take it past what the
// field holds.
void MigrationTest::store_failing_pair() {
  const Date mig = today - 30;
  store("AAA", "DCAT", mig, mig, {{360, "2", "20.00", "1.00"}});
  store("BBB", "DCAT", mig, mig, {{360, "1", "1.00", "0.00"}, {10, "1", "1.00", "0.00"}});
  set_stored("BBB", [](SecRec& s) { s.ST_OPN_AMT = Money::from_units(-Money::kMaxUnits); });
}

TEST_F(MigrationTest, AFailedRewriteStopsAndUndoesTheWholeRun) {
  store_failing_pair();
  const Date mig = today - 30;
  EXPECT_FALSE(migrate_categories(*book, true, today));
  EXPECT_EQ(stops, std::vector<std::string>{"Security : Value too large for field ST_OPN_AMT"});
  EXPECT_EQ(read("AAA").MIG_DATE, mig);  // migrated before the failure, then undone
  EXPECT_EQ(short_term_totals(read("AAA")), (CategoryMove{sh("2"), m("20.00"), m("1.00")}));

  // In single mode the caller's security is left as it is in the file.
  stops.clear();
  const SecRec before = read("BBB");
  EXPECT_FALSE(migrate_categories(*book, false, today));
  EXPECT_EQ(stops.size(), 1u);
  EXPECT_EQ(short_term_totals(book->SEC), short_term_totals(before));
  EXPECT_EQ(book->SEC.MIG_DATE, mig);
}

}  // namespace
}  // namespace quorix
