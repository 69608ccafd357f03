// What an average-cost fund must add up to, exactly, at any point of its life: the closed lots' costs plus
// the open amount are what was paid for it (and the same for commissions), the open shares are the lots'
// shares, a pool without shares holds nothing, before the first sale the pools are the lots' own amounts,
// a "DCAT" fund's short-term category holds the lots short term as of the date its categories are current
// to, and the fix-up of the fund reproduces its totals.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "book/state/book.h"
#include "book/state/checks.h"
#include "book/trades/categories.h"
#include "book/trades/maintenance.h"

namespace quorix::test {

// What was paid for a fund and not taken out again by deleting lots or closed lots.
struct Paid {
  Money amt;
  Money comm;
};

template <class R>
std::vector<Found<R>> records_of(RecordFile<R>& file, const Str<5>& symbol) {
  std::vector<Found<R>> out;
  R from{};
  from.SYMBOL = symbol;
  file.walk(from, true, [&](const R& r, int64_t pos) {
    if (r.SYMBOL != symbol) return false;
    out.push_back(Found<R>{Rc::kOk, r, pos});
    return true;
  });
  return out;
}

// Asserts the fund's sums. Its "DCAT" categories are current to SEC:MIG_DATE; the fix-up compares as of
// today, so the caller's clock should be that date.
inline void expect_fund_adds_up(Book& book, const Str<5>& symbol, const Paid& paid) {
  SCOPED_TRACE(symbol.str());
  SecRec key;
  key.SYMBOL = symbol;
  const Found<SecRec> filed = book.data().sec.find(key);
  ASSERT_TRUE(filed);
  const SecRec& s = filed.record;
  Shares shares, st_shares;
  Money own, st_own, comm, st_comm;
  for (const Found<OpnRec>& l : records_of(book.data().opn, symbol)) {
    const bool st = SHORT_TERM(book, l.record.DATE, s.MIG_DATE);
    shares += l.record.SHARES;
    own += l.record.AMT;
    comm += Money(l.record.COMM);
    if (st) {
      st_shares += l.record.SHARES;
      st_own += l.record.AMT;
      st_comm += Money(l.record.COMM);
    }
  }
  Money closed_cost, closed_comm;
  for (const Found<ClsRec>& c : records_of(book.data().cls, symbol)) {
    closed_cost += c.record.OPN_AMT;
    closed_comm += Money(c.record.OPN_COMM);
  }
  ASSERT_EQ(closed_cost + s.OPN_AMT, paid.amt);
  ASSERT_EQ(closed_comm + s.OPN_COMM, paid.comm);
  ASSERT_EQ(s.OPN_SHARES, shares);
  ASSERT_EQ(s.OPN_COMM, comm);
  if (shares.is_zero()) {
    ASSERT_EQ(s.OPN_AMT, Money{});
  }
  if (s.DCAT_SEL_FLG == 0) {
    ASSERT_EQ(s.OPN_AMT, own);
  }
  if (is_dcat(s)) {
    ASSERT_EQ(s.ST_OPN_SHARE, st_shares);
    ASSERT_EQ(s.ST_OPN_COMM, st_comm);
    if (st_shares.is_zero()) {
      ASSERT_EQ(s.ST_OPN_AMT, Money{});
    }
    if (shares == st_shares) {
      ASSERT_EQ(s.OPN_AMT, s.ST_OPN_AMT);
    }
    if (s.DCAT_SEL_FLG == 0) {
      ASSERT_EQ(s.ST_OPN_AMT, st_own);
    }
  }
  SecRec fixed = s;
  ASSERT_TRUE(fix_totals(book, fixed));
  ASSERT_EQ(fixed.OPN_SHARES, s.OPN_SHARES);
  ASSERT_EQ(fixed.OPN_AMT, s.OPN_AMT);
  ASSERT_EQ(fixed.OPN_COMM, s.OPN_COMM);
  if (is_dcat(s)) {
    ASSERT_EQ(fixed.ST_OPN_SHARE, s.ST_OPN_SHARE);
    ASSERT_EQ(fixed.ST_OPN_AMT, s.ST_OPN_AMT);
    ASSERT_EQ(fixed.ST_OPN_COMM, s.ST_OPN_COMM);
    ASSERT_EQ(fixed.MIG_DATE, s.MIG_DATE);
  }
}

}  // namespace quorix::test
