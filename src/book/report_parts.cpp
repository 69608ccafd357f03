/*
 * Puts a report's date range into a print line, or just today's date when job.from is 0.
 */
#include "book/report_parts.h"

#include "data/display_format.h"

namespace quorix {

void put_range_dates(PrintLine& line, int col, const ReportJob& job, Date today) {
  const bool range = job.from != 0;
  line.put(col, fmt_date(range ? job.from : today));
  if (range) line.put(col + 9, "to").put(col + 12, fmt_date(job.to));
}

}  // namespace quorix
