// Average-cost funds over a long random life. Two "SCAT" and two "DCAT" funds are bought, reinvested in,
// sold under their methods (both categories first), have lots changed and deleted in the log, a range of
// lots deleted, closed lots deleted with and without their shares added back, splits, days passing with
// the start-up migration, and the holding period changed. After every step, for every fund and exactly:
// the closed lots' costs plus the open amount are what was paid for it (purchase amounts, corrected by
// changes, less what deleted lots took out), the same for commissions, the open shares are the lots'
// shares, a pool without shares holds nothing, before the first sale the pools are the lots' own amounts,
// and the fix-up of the fund reproduces its totals.
//
// The splits take ratios whose conversions of a lot do not divide evenly too.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

#include "book/state/checks.h"
#include "book/trades/categories.h"
#include "book/trades/category_migration.h"
#include "book/trades/distributions.h"
#include "book/trades/maintenance.h"
#include "book/trades/purchases.h"
#include "book/trades/sales.h"
#include "book/trades/splits.h"
#include "support/book_fixture.h"
#include "support/fund_ledger.h"

namespace quorix {
namespace {

struct Fund {
  const char* symbol;
  const char* method;
  test::Paid paid;
};

class FundLife : public test::BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    // Thousands of small writes: what is tested is the arithmetic, not that each reaches the disk.
    for (const char* schema : {"main", "opn", "cls", "dis", "prc"}) {
      const std::string pragma = std::string("PRAGMA ") + schema + ".synchronous=OFF";
      ASSERT_EQ(sqlite3_exec(book->data().db().handle(), pragma.c_str(), nullptr, nullptr, nullptr),
                SQLITE_OK);
    }
    now = test::fixed_today();
    book->clock = [this] { return now; };
    book->settings.hold_days = 365;
    book->dcat_in_use = true;
    for (const Fund& f : funds) {
      book->SEC = SecRec{};
      book->SEC.SYMBOL = f.symbol;
      book->SEC.TYPE = "F";
      book->SEC.SELL_METHOD = f.method;
      book->SEC.MIG_DATE = now;
      ASSERT_EQ(book->data().sec.add(), Rc::kOk);
    }
  }

  int roll(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  Money cents(int n) { return Money::from_units(roll(n)); }

  Found<SecRec> security(const Fund& f) {
    SecRec key;
    key.SYMBOL = f.symbol;
    return book->data().sec.find(key);
  }
  template <class R>
  std::vector<Found<R>> all(RecordFile<R>& file, const Fund& f) {
    std::vector<Found<R>> out;
    R from{};
    from.SYMBOL = f.symbol;
    file.walk(from, true, [&](const R& r, int64_t pos) {
      if (r.SYMBOL != from.SYMBOL) return false;
      out.push_back(Found<R>{Rc::kOk, r, pos});
      return true;
    });
    return out;
  }

  OpnRec new_lot(const Fund& f) {
    OpnRec l;
    l.SYMBOL = f.symbol;
    l.DATE = now - roll(700);
    l.SHARES = Shares::from_units(10000 * (1 + roll(200)) + 2500 * roll(4));
    l.PRICE = Price::from_units(10000 * (1 + roll(40)) + roll(10000));
    l.AMT = *purchase_amount(l.SHARES, l.PRICE);
    if (roll(4) == 0) l.AMT += cents(50);  // an amount typed apart from price x shares
    l.COMM = Comm(cents(1000));
    return l;
  }

  void buy(Fund& f) {
    Purchase p;
    p.lot = new_lot(f);
    ASSERT_TRUE(write_purchase(*book, p));
    f.paid.amt += p.lot.AMT;
    f.paid.comm += Money(p.lot.COMM);
  }

  void reinvest(Fund& f) {
    const DisRec dis{f.symbol, now, "DIV", Money::from_units(100 + roll(100000)), Price{}, {}};
    const std::optional<OpnRec> lot = reinvestment_lot(dis, Price::from_units(10000 + roll(400000)));
    ASSERT_TRUE(lot);
    Purchase p;
    p.action = kReinvest;
    p.lot = *lot;
    ASSERT_TRUE(write_purchase(*book, p));
    f.paid.amt += p.lot.AMT;
  }

  void sell(Fund& f) {
    const SecRec s = security(f).record;
    if (s.OPN_SHARES.is_zero()) return buy(f);
    Sale sale;
    sale.method = f.method;
    sale.symbol = f.symbol;
    sale.date = now;
    sale.short_term_first = roll(2) == 0;
    const Shares st = s.ST_OPN_SHARE;
    const Shares lt = s.OPN_SHARES - st;
    switch (roll(8)) {
      case 0:
        sale.shares = s.OPN_SHARES;
        break;
      case 1:  // the whole category sold first, when it has shares
        sale.shares = sale.short_term_first ? st : lt;
        if (!sale.shares.is_zero()) break;
        [[fallthrough]];
      default:
        sale.shares =
            Shares::from_units(1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(s.OPN_SHARES.units())));
    }
    sale.price = Price::from_units(10000 + roll(500000));
    sale.amount = round2(sale.shares.to_double() * sale.price.to_double());
    sale.commission = cents(2000);
    // The sale form brings the categories up to today first.
    book->SEC = s;
    if (is_dcat(s)) {
      ASSERT_TRUE(migrate_categories(*book, false, now));
    }
    const std::optional<SaleList> list = match_sale(*book, sale);
    ASSERT_TRUE(list);
    ASSERT_TRUE(write_sale(*book, sale, *list));
  }

  void change(Fund& f) {
    const std::vector<Found<OpnRec>> lots = all(book->data().opn, f);
    if (lots.empty()) return buy(f);
    const Found<OpnRec>& was = lots[roll(static_cast<int>(lots.size()))];
    OpnRec now_lot = was.record;
    const OpnRec other = new_lot(f);
    switch (roll(5)) {
      case 0:
        now_lot.NOTES = "changed";
        break;
      case 1:
        now_lot.COMM = other.COMM;
        break;
      case 2:  // a new date, which may move a "DCAT" lot to the other category
        now_lot.DATE = other.DATE;
        break;
      case 3:
        now_lot.AMT = other.AMT;
        break;
      default:
        now_lot.SHARES = other.SHARES;
        now_lot.PRICE = other.PRICE;
        now_lot.AMT = *purchase_amount(now_lot.SHARES, now_lot.PRICE);
    }
    ASSERT_TRUE(write_purchase(*book, Purchase{kChange, now_lot, was.record, was.pos}));
    f.paid.amt += now_lot.AMT - was.record.AMT;
    f.paid.comm += Money(now_lot.COMM) - Money(was.record.COMM);
  }

  // A deleted lot takes out what it leaves the pool with: its own amount before the first sale.
  void delete_lot(Fund& f) {
    const std::vector<Found<OpnRec>> lots = all(book->data().opn, f);
    if (lots.empty()) return buy(f);
    const Found<OpnRec>& held = lots[roll(static_cast<int>(lots.size()))];
    const SecRec before = security(f).record;
    ASSERT_TRUE(write_purchase(*book, Purchase{kDelete, held.record, held.record, held.pos}));
    const SecRec after = security(f).record;
    if (before.DCAT_SEL_FLG == 0) {
      ASSERT_EQ(before.OPN_AMT - after.OPN_AMT, held.record.AMT);
    }
    f.paid.amt -= before.OPN_AMT - after.OPN_AMT;
    f.paid.comm -= before.OPN_COMM - after.OPN_COMM;
  }

  void delete_range_of_lots(Fund& f) {
    const std::vector<Found<OpnRec>> lots = all(book->data().opn, f);
    if (lots.empty()) return buy(f);
    const Date from = lots[roll(static_cast<int>(lots.size()))].record.DATE;
    const SecRec before = security(f).record;
    ASSERT_TRUE(delete_range(*book, RangeDelete{RangeKind::kOpen, f.symbol, from, from + roll(100)}));
    const SecRec after = security(f).record;
    f.paid.amt -= before.OPN_AMT - after.OPN_AMT;
    f.paid.comm -= before.OPN_COMM - after.OPN_COMM;
  }

  void delete_closed(Fund& f) {
    const std::vector<Found<ClsRec>> closed = all(book->data().cls, f);
    if (closed.empty()) return sell(f);
    const Found<ClsRec>& c = closed[roll(static_cast<int>(closed.size()))];
    const bool add_back = roll(2) == 0;
    ASSERT_TRUE(delete_closed_lot(*book, c.record, c.pos, add_back));
    if (add_back) return;
    f.paid.amt -= c.record.OPN_AMT;
    f.paid.comm -= Money(c.record.OPN_COMM);
  }

  void split(const Fund& f) {
    if (security(f).record.OPN_SHARES > Shares::whole(300000)) return;
    // Ratios whose conversions of a lot do not divide evenly too: the lots still add up to the total.
    static constexpr int kRatios[][2] = {{1, 2}, {1, 3}, {2, 3}, {3, 2}, {3, 1}, {7, 9}};
    const auto& r = kRatios[roll(6)];
    ASSERT_TRUE(split_security(*book, {f.symbol, now, SplitRatio::whole(r[0]), SplitRatio::whole(r[1])}));
  }

  // Days pass; the program starts again and brings the categories up to today.
  void days_pass() {
    now += 1 + roll(90);
    ASSERT_TRUE(migrate_categories(*book, true, now));
  }

  void period_changes() {
    static constexpr int kPeriods[] = {0, 180, 365, 730};
    const int old_days = book->settings.hold_days;
    book->settings.hold_days = kPeriods[roll(4)];
    ASSERT_TRUE(recategorise(*book, old_days, book->settings.hold_days));
  }

  void check(const Fund& f) {
    SCOPED_TRACE(f.symbol);
    const SecRec s = security(f).record;
    if (is_dcat(s)) {
      ASSERT_EQ(s.MIG_DATE, now);
    }
    test::expect_fund_adds_up(*book, f.symbol, f.paid);
  }

  void live(unsigned seed, int steps) {
    rng.seed(seed);
    for (int step = 0; step < steps; ++step) {
      Fund& f = funds[roll(4)];
      const int what = roll(100);
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + f.symbol + " " +
                   std::to_string(what));
      if (what < 42) {
        buy(f);
      } else if (what < 47) {
        reinvest(f);
      } else if (what < 63) {
        sell(f);
      } else if (what < 75) {
        change(f);
      } else if (what < 81) {
        delete_lot(f);
      } else if (what < 82) {
        delete_range_of_lots(f);
      } else if (what < 86) {
        delete_closed(f);
      } else if (what < 87) {
        split(f);
      } else if (what < 97) {
        days_pass();
      } else {
        period_changes();
      }
      if (HasFatalFailure()) return;
      for (const Fund& each : funds) {
        check(each);
        if (HasFatalFailure()) return;
      }
    }
    EXPECT_TRUE(stops.empty());
  }

  Date now = 0;
  std::mt19937 rng;
  Fund funds[4] = {{"SA", "SCAT", {}}, {"SB", "SCAT", {}}, {"DA", "DCAT", {}}, {"DB", "DCAT", {}}};
};

TEST_F(FundLife, EveryStepKeepsWhatWasPaidToTheCent) {
  live(24, 3000);
}

TEST_F(FundLife, AnotherLifeFromAnotherSeed) {
  live(20261220, 3000);
}

}  // namespace
}  // namespace quorix
