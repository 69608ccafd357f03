// The average-cost categories of the "DCAT" method: the category-sales flag, the category prices, and how
// lots move between the short-term and the long-term category. The short-term category is SEC:ST_OPN_*; the
// long-term category is what the security's open totals hold beyond it.
//
// Everything here works on the records it is given; the migrations that read and write the files are in
// category_migration.h.
#pragma once

#include <iosfwd>
#include <limits>

#include "book/state/refusal.h"
#include "data/date.h"
#include "data/decimal.h"
#include "data/records.h"

namespace quorix {

bool is_dcat(const SecRec& sec);

// The categories of a "DCAT" security are current to SEC:MIG_DATE, and a lot is in the short-term category
// when it is short term as of that date. They move forward with the entries and never back for one: an
// entry dated before SEC:MIG_DATE finds them as of that later date. A batch, which costs every entry as of
// its own date, refuses such an entry; the sale form says so and goes on. Nothing for another method, a
// security never migrated (SEC:MIG_DATE 0), one without open shares (its categories are empty as of any
// date) or a date on or after SEC:MIG_DATE.
Verdict categories_current(const SecRec& sec, Date date);
// What an entry's check does with the entry categories_current refuses: a form (and the sell report) tells
// it and goes on; a batch refuses it.
enum class BackDatedDcat { kTold, kRefused };
// The date a "DCAT" sale dated `sale_date` takes the categories as of: its own, but never past today nor
// before SEC:MIG_DATE (a security never migrated, or just changed to "DCAT", has 0 there).
Date sale_categories_date(const SecRec& sec, Date sale_date, Date today);

// SEC:DCAT_SEL_FLG. For "DCAT": 0 no sales, 1 short-term sales, 2 long-term sales, 3 both. For every other
// method 0 means no sales and 3 sales.
void DCAT_ST_SFLG(SecRec& sec);
void DCAT_LT_SFLG(SecRec& sec);
// Whether the short-term (long-term) category has had sales.
bool DCAT_ST_GFLG(const SecRec& sec);
bool DCAT_LT_GFLG(const SecRec& sec);
// Marks (asks about) the short-term category when short_term, else the long-term one; other methods have one
// flag for all their sales.
void SET_SOLD(SecRec& sec, bool short_term);
void CLR_SOLD(SecRec& sec);
bool GET_SOLD(const SecRec& sec, bool short_term);

// Average cost per share, rounded to 0.0001; 0 for a category without shares.
Price scat_price(const SecRec& sec);  // every open share ("SCAT")
Price DCAT_ST_PRC(const SecRec& sec);
Price DCAT_LT_PRC(const SecRec& sec);

// Shares, amount and commission moved between the categories by one migration or re-categorisation.
struct CategoryMove {
  Shares shares;
  Money amt;
  Money comm;
  CategoryMove& operator+=(const CategoryMove& o);
  friend bool operator==(const CategoryMove&, const CategoryMove&) = default;
};
std::ostream& operator<<(std::ostream& os, const CategoryMove& m);  // "{shares, amount, commission}"

// What a pool of the security holds: for "DCAT" its short-term category (short_term) or the long-term rest;
// for every other method its open totals, one pool.
CategoryMove pool_holds(const SecRec& sec, bool short_term);
// What lots leaving a pool carry: `moved` as valued, but exactly what the pool holds when they are all its
// shares, so that no rounding difference of the lots stays behind in a pool without shares.
CategoryMove leaving_pool(const SecRec& sec, bool short_term, const CategoryMove& moved);

// What one lot carries when it leaves a category: its shares and commission, and its own amount, or its
// shares at the category's average cost (rounded to 0.01) once that category has had sales.
CategoryMove lot_move(const SecRec& sec, const OpnRec& lot, bool leaves_short_term);

// The short-term totals after lots moved out of (into) the short-term category. When no short-term share is
// left its amount and commission become exactly 0, whatever rounding left behind.
void take_from_short_term(SecRec& sec, const CategoryMove& moved);
void add_to_short_term(SecRec& sec, const CategoryMove& moved);

// The purchase dates, first..last inclusive, of the lots that change category; empty when first > last. A
// lot bought on day M - N is short term as of M (held exactly N days); one bought on M - N - 1 is long term.
struct LotRange {
  static constexpr Date kToTheEnd = std::numeric_limits<Date>::max();
  Date first = 1;
  Date last = 0;
  bool empty() const { return first > last; }
  bool contains(Date d) const { return first <= d && d <= last; }
};

// Migration of a security whose categories are current as of mig_date to the later date: the lots short
// term as of mig_date and long term as of date, i.e. bought from mig_date - N to date - N - 1. Nothing moves
// for a date on or before mig_date, nor with a holding period of 0 (no lot is ever short term then).
LotRange migration_lots(Date mig_date, Date date, int hold_days);

// Re-categorisation as of mig_date after the holding period changed: the lots short term under the longer
// period and long term under the shorter one, bought from mig_date - longer to mig_date - shorter - 1; with
// a period of 0 (every lot long term) to the last lot of the security.
LotRange period_change_lots(Date mig_date, int old_days, int new_days);

}  // namespace quorix
