// The portfolio value's months worked out from the records (the lots, the closed lots and the price
// history) for the securities the stored summary cannot answer: read by a few threads when they are many.
#pragma once

#include <cstddef>
#include <vector>

#include "book/charts/portfolio_months.h"
#include "book/state/book.h"

namespace quorix {

// The last day of `d`'s month.
Date month_end(Date d);
// The last day of each month from the month of `first` to the month of `last`, the last one `last` itself.
std::vector<Date> month_ends(Date first, Date last);

// The securities whose months are read from the records, with what their changes need.
struct LiveSet {
  std::vector<SecRec> secs;  // in symbol order
  std::vector<std::vector<SplRec>> splits;
  std::vector<bool> worked_out;
};

// A security's months and its first change (0: none).
struct SecurityMonths {
  Date first = 0;
  std::vector<MonthState> months;
};

// The months of the live set's securities read from the records, into `out` (one per security): every
// month from each one's first change to its last day with a change or a price (`at` 0), or only its state
// on the day `at`, as one month. False after a failed read, which stopped with its file's prefix.
bool live_months(Book& book, const LiveSet& live, Date at, size_t readers, std::vector<SecurityMonths>& out);

}  // namespace quorix
