// The portfolio value's months worked out the plain way, to hold the fast ways against.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "book/charts/portfolio_value.h"
#include "book/figures/allocation.h"
#include "book/state/book.h"
#include "book/trades/purchases.h"
#include "book/trades/splits.h"

namespace quorix::test {

// The months worked out the plain way: every lot read whole, the splits of each sale read for it, and each
// month's price looked up on its own.
inline std::vector<MonthValue> plain_values(Book& book, Date from, Date to) {
  DataFiles& files = book.data();
  std::vector<SecRec> secs;
  files.sec.scan([&](const SecRec& s, int64_t) {
    secs.push_back(s);
    return true;
  });
  // A signed step in one security's holding on one day; sec is an index into secs, which is
  // complete by now and no longer changes.
  struct Change {
    size_t sec;
    Date date;
    Shares shares;
    Money cost;
  };
  std::vector<Change> changes;
  // Gives secs.size() for a symbol with no security; both scans leave such records out.
  auto index_of = [&](const Str<5>& symbol) {
    size_t i = 0;
    while (i < secs.size() && secs[i].SYMBOL != symbol) ++i;
    return i;
  };
  files.opn.scan([&](const OpnRec& r, int64_t) {
    if (const size_t i = index_of(r.SYMBOL); i < secs.size())
      changes.push_back({i, r.DATE, r.SHARES, GETOPN_AMT(book, secs[i], r)});
    return true;
  });
  files.cls.scan([&](const ClsRec& r, int64_t) {
    const size_t i = index_of(r.SYMBOL);
    if (i == secs.size()) return true;
    Shares shares = r.SHARES;
    const std::vector<SplRec> splits = split_history(book, r.SYMBOL).value();
    // Only splits dated after the sale restate the shares sold: 10 sold before a split of 1 old
    // for 2 new count as 20. A split on the sale's own day is not applied.
    for (const SplRec& s : splits) {
      if (s.DATE > r.DATE && !s.unrecorded_before()) shares = SPLIT_SHARE(shares, s.OLD_SHARES, s.NEW_SHARES);
    }
    // A closed lot comes in on its purchase day and goes out on its sale day, so it counts only at
    // month ends between them.
    changes.push_back({i, r.OPN_DATE, shares, r.OPN_AMT});
    changes.push_back({i, r.DATE, -shares, -r.OPN_AMT});
    return true;
  });
  std::vector<MonthValue> months;
  // A from of 0 starts at the earliest change; with no changes there are no months.
  Date first = from;
  for (const Change& c : changes) {
    if (from == 0) first = first == 0 ? c.date : std::min(first, c.date);
  }
  if (first == 0) return months;
  const Date last = to;
  // Steps day by day and keeps month ends and the last day: June 10, 2024 to June 4, 2025 gives 13
  // entries. The loop ends only on meeting to itself, so to must be a real date, not 0, and not
  // before first.
  for (Date end = first;; end = end + 1) {
    const Ymd ymd = to_ymd(end);
    if (end != last && ymd.day != days_in_month(ymd.year, ymd.month)) continue;
    MonthValue month{end, {}, {}};
    for (size_t i = 0; i < secs.size(); ++i) {
      Shares open;
      for (const Change& c : changes) {
        if (c.sec != i || c.date > end) continue;
        open += c.shares;
        // Cost is added before the test for open shares, so any remainder left by a security sold
        // out stays in the month's cost.
        month.cost += c.cost;
      }
      if (open <= Shares{}) continue;
      Price price;
      bool priced = false;
      // Only the first record of the walk is looked at. If it belongs to another symbol, the
      // security is unpriced and adds cost but no value.
      files.prc.walk(PrcRec{secs[i].SYMBOL, end, {}}, false, [&](const PrcRec& r, int64_t) {
        priced = r.SYMBOL == secs[i].SYMBOL;
        price = r.PRICE;
        return false;
      });
      if (priced) month.value += alloc_value(price, open);
    }
    months.push_back(month);
    if (end == last) break;
  }
  return months;
}

// The assertions return before got is read through or indexed out of step; they leave this helper
// only, and the calling test goes on.
inline void expect_same_months(const std::optional<std::vector<MonthValue>>& got,
                               const std::vector<MonthValue>& want, const std::string& what) {
  ASSERT_TRUE(got) << what;
  ASSERT_EQ(got->size(), want.size()) << what;
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ((*got)[k].date, want[k].date) << what << " month " << k;
    EXPECT_EQ((*got)[k].value, want[k].value) << what << " month " << k;
    EXPECT_EQ((*got)[k].cost, want[k].cost) << what << " month " << k;
  }
}

}  // namespace quorix::test
