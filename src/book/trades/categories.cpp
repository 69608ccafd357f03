/*
 * Works out, on a security record in memory, which pool lots belong to and what they carry between
 * pools. Only the short-term totals are stored beside the open totals; the long-term pool is the
 * difference, so a move between categories changes the ST_OPN fields alone. A range picks lots by
 * purchase date, lot_move values each, leaving_pool settles the sum, and take_from_short_term or
 * add_to_short_term applies it. Value all lots of a move before applying it, because the averages
 * come from those same totals.
 */
#include "book/trades/categories.h"

#include <algorithm>
#include <ostream>

#include "book/state/sell_methods.h"
#include "data/display_format.h"

namespace quorix {

namespace {

constexpr int kShortSold = 1;
constexpr int kLongSold = 2;
constexpr int kBothSold = kShortSold | kLongSold;

Price average(Money amt, Shares shares) {
  return round4(safe_div(amt.to_double(), shares.to_double()));
}

}  // namespace

bool is_dcat(const SecRec& sec) {
  return is_method(sec.SELL_METHOD, SellMethodKind::kDcat);
}

Verdict categories_current(const SecRec& sec, Date date) {
  if (!is_dcat(sec) || date >= sec.MIG_DATE || sec.OPN_SHARES.is_zero()) return std::nullopt;
  return refuse_entry("date",
                      "the categories of " + sec.SYMBOL.str() + " are current to " + fmt_date(sec.MIG_DATE));
}

Date sale_categories_date(const SecRec& sec, Date sale_date, Date today) {
  // The outer max lets SEC:MIG_DATE win even over today: with 120 there, today 100 and a sale on
  // 90, min gives 90 and the result is 120.
  return std::max(sec.MIG_DATE, std::min(sale_date, today));
}

// The flag's values are the bits "short term sold" and "long term sold"; anything else is left as it is.
void DCAT_ST_SFLG(SecRec& sec) {
  if (sec.DCAT_SEL_FLG == 0 || sec.DCAT_SEL_FLG == kLongSold) sec.DCAT_SEL_FLG |= kShortSold;
}

void DCAT_LT_SFLG(SecRec& sec) {
  if (sec.DCAT_SEL_FLG == 0 || sec.DCAT_SEL_FLG == kShortSold) sec.DCAT_SEL_FLG |= kLongSold;
}

bool DCAT_ST_GFLG(const SecRec& sec) {
  return sec.DCAT_SEL_FLG == kShortSold || sec.DCAT_SEL_FLG == kBothSold;
}

bool DCAT_LT_GFLG(const SecRec& sec) {
  return sec.DCAT_SEL_FLG == kLongSold || sec.DCAT_SEL_FLG == kBothSold;
}

void SET_SOLD(SecRec& sec, bool short_term) {
  if (!is_dcat(sec)) {
    // Both bits are set because lot_move asks DCAT_ST_GFLG or DCAT_LT_GFLG without looking at the
    // method.
    sec.DCAT_SEL_FLG = kBothSold;
  } else if (short_term) {
    DCAT_ST_SFLG(sec);
  } else {
    DCAT_LT_SFLG(sec);
  }
}

void CLR_SOLD(SecRec& sec) {
  sec.DCAT_SEL_FLG = 0;
}

bool GET_SOLD(const SecRec& sec, bool short_term) {
  if (!is_dcat(sec)) return sec.DCAT_SEL_FLG != 0;
  return short_term ? DCAT_ST_GFLG(sec) : DCAT_LT_GFLG(sec);
}

Price scat_price(const SecRec& sec) {
  return average(sec.OPN_AMT, sec.OPN_SHARES);
}

Price DCAT_ST_PRC(const SecRec& sec) {
  return average(sec.ST_OPN_AMT, sec.ST_OPN_SHARE);
}

Price DCAT_LT_PRC(const SecRec& sec) {
  return average(sec.OPN_AMT - sec.ST_OPN_AMT, sec.OPN_SHARES - sec.ST_OPN_SHARE);
}

CategoryMove& CategoryMove::operator+=(const CategoryMove& o) {
  shares += o.shares;
  amt += o.amt;
  comm += o.comm;
  return *this;
}

std::ostream& operator<<(std::ostream& os, const CategoryMove& m) {
  return os << "{" << m.shares.to_string() << ", " << m.amt.to_string() << ", " << m.comm.to_string() << "}";
}

CategoryMove pool_holds(const SecRec& sec, bool short_term) {
  const CategoryMove all{sec.OPN_SHARES, sec.OPN_AMT, sec.OPN_COMM};
  if (!is_dcat(sec)) return all;
  const CategoryMove st{sec.ST_OPN_SHARE, sec.ST_OPN_AMT, sec.ST_OPN_COMM};
  if (short_term) return st;
  return CategoryMove{all.shares - st.shares, all.amt - st.amt, all.comm - st.comm};
}

CategoryMove leaving_pool(const SecRec& sec, bool short_term, const CategoryMove& moved) {
  const CategoryMove held = pool_holds(sec, short_term);
  // Three one-share lots at an average of 3.3333 are valued at 3.33 each, 9.99 in all; if the pool
  // holds those 3 shares for 10.00, the 10.00 leaves.
  return moved.shares == held.shares ? held : moved;
}

CategoryMove lot_move(const SecRec& sec, const OpnRec& lot, bool leaves_short_term) {
  CategoryMove m{lot.SHARES, lot.AMT, Money(lot.COMM)};
  const bool sold = leaves_short_term ? DCAT_ST_GFLG(sec) : DCAT_LT_GFLG(sec);
  if (sold) {
    const Price avg = leaves_short_term ? DCAT_ST_PRC(sec) : DCAT_LT_PRC(sec);
    m.amt = round2(avg.to_double() * lot.SHARES.to_double());
  }
  return m;
}

void take_from_short_term(SecRec& sec, const CategoryMove& moved) {
  sec.ST_OPN_SHARE -= moved.shares;
  if (sec.ST_OPN_SHARE.is_zero()) {
    sec.ST_OPN_AMT = Money{};
    sec.ST_OPN_COMM = Money{};
  } else {
    sec.ST_OPN_AMT -= moved.amt;
    sec.ST_OPN_COMM -= moved.comm;
  }
}

void add_to_short_term(SecRec& sec, const CategoryMove& moved) {
  sec.ST_OPN_SHARE += moved.shares;
  sec.ST_OPN_AMT += moved.amt;
  sec.ST_OPN_COMM += moved.comm;
}

LotRange migration_lots(Date mig_date, Date date, int hold_days) {
  if (hold_days <= 0 || date <= mig_date) return LotRange{};
  // With mig_date 100, date 110 and 30 days the range is 70 to 79: the lot of 79 is 31 days old on
  // 110, while that of 80 is still short term.
  return LotRange{mig_date - hold_days, date - hold_days - 1};
}

LotRange period_change_lots(Date mig_date, int old_days, int new_days) {
  const int longer = std::max(old_days, new_days);
  const int shorter = std::min(old_days, new_days);
  if (longer <= 0 || longer == shorter) return LotRange{};
  // Between 30 and 10 days at mig_date 100 the range is 70 to 89. With a shorter period of 0 it
  // has to run past mig_date, since lots bought after that are short term under the longer period
  // too.
  return LotRange{mig_date - longer, shorter > 0 ? mig_date - shorter - 1 : LotRange::kToTheEnd};
}

}  // namespace quorix
