// What the report procedures share beyond the printer: the percentages and averages of their figures, the
// gain and loss labels, the date fields of a header that names the report range, and the walk over the
// selected securities.
#pragma once

#include <string>

#include "book/figures/totals.h"
#include "book/reports/report_jobs.h"
#include "book/state/book.h"
#include "book/state/tags.h"
#include "book/trades/securities.h"
#include "data/decimal.h"
#include "data/records.h"

namespace quorix {

// part / whole x 100; 0 when the whole is 0.
inline double percent_of(Money part, Money whole) {
  return safe_div(part.to_double(), whole.to_double()) * 100.0;
}

// amount / shares to 4 decimals; 0 without shares.
inline Price average(Money amount, Shares shares) {
  return round4(safe_div(amount.to_double(), shares.to_double()));
}

// The labels of a total: 0 is a gain.
inline const char* total_word(Money gain) {
  return gain < Money() ? "Loss" : "Gain";
}
inline const char* total_pct_word(Money gain) {
  return gain < Money() ? "Loss%" : "Gain%";
}
// The label of one line: only a gain above 0 is a gain.
inline const char* line_word(Money gain) {
  return gain > Money() ? "Gain" : "Loss";
}

// The date fields of a header at `col`: the range's first date, "to" 9 further and its last date 12 further
// when a range is in force, else today's date alone.
void put_range_dates(PrintLine& line, int col, const ReportJob& job, Date today);

// The first `n` characters of a text (a field of that width, or the start of a separator line).
std::string first_chars(std::string_view text, size_t n);

// The tagged securities in symbol order, each with its position; the progress line names each one. Stops
// when the printer was aborted; a failed read stops the program with kSecurityStop.
template <class Each>
void each_tagged(ReportRun& run, const ReportProgressLine& line, Each&& each) {
  RecordFile<SecRec>& sec = run.book.data().sec;
  const Rc rc = sec.scan([&](const SecRec& s, int64_t pos) {
    if (!IS_TAG(run.book, pos)) return true;
    if (run.progress) run.progress(line, s.SYMBOL);
    each(s);
    return !run.printer.aborted();
  });
  if (rc == Rc::kError) PROGRAM_STOP(run.book, kSecurityStop, sec.error());
}

}  // namespace quorix
