/*
 * Fills a header's date fields and cuts texts to a number of characters, not bytes, by way of
 * UTF-32.
 */
#include "book/reports/report_parts.h"

#include "data/display_format.h"
#include "data/utf8.h"

namespace quorix {

void put_range_dates(PrintLine& line, int col, const ReportJob& job, Date today) {
  const bool range = job.from != 0;
  line.put(col, fmt_date(range ? job.from : today));
  if (range) line.put(col + 9, "to").put(col + 12, fmt_date(job.to));
}

std::string first_chars(std::string_view text, size_t n) {
  const std::u32string chars = from_utf8(text);
  // A text that is short enough returns unchanged.
  return chars.size() <= n ? std::string(text) : to_utf8(chars.substr(0, n));
}

}  // namespace quorix
