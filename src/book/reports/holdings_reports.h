// The portfolio report and the summary report (PORT_REP, SUMMARY_REP in report_jobs.h), and what the security
// summary screen shares with the summary report: the figures of one security's summary, worked out once from
// the security and its totals, so that the screen and its printout show the same numbers.
#pragma once

#include "book/figures/totals.h"
#include "book/state/book.h"
#include "data/decimal.h"
#include "data/records.h"

namespace quorix {

// "st_" is the short-term side. Percentages are percent values; the shares and amounts themselves are the
// totals' own members.
struct SummaryFigures {
  Price price;       // the latest price; 0 without any
  double yield = 0;  // from the latest dividend and SEC:DIV_PER_YEAR
  Price open_avg, st_open_avg;
  Money value, st_value;  // open shares x price, to the cent
  Money open_gain, st_open_gain;
  double open_pct = 0, st_open_pct = 0;  // of the open amount
  Price sold_avg, st_sold_avg;
  Money sold_gain, st_sold_gain;
  double sold_pct = 0, st_sold_pct = 0;  // of the purchase amount of the shares sold
  Price distr_per_share;                 // dividends and capital-gain distributions per share
  double total_return = 0;               // from the totals' begin and end prices and distr_per_share
};

// Looks up the latest price and dividend of the security; the rest comes from `tot`.
SummaryFigures summary_figures(Book& book, const SecRec& sec, const SecTot& tot);

}  // namespace quorix
