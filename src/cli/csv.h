// Comma-separated text: records read with the line each begins on, fields quoted when they hold a comma, a
// quote or a line break ("" for a quote inside), and the same quoting when written.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::cli {

struct CsvRecord {
  int line = 0;  // the line of the file it begins on, from 1
  std::vector<std::string> fields;
};

struct CsvParsed {
  std::vector<CsvRecord> records;  // blank lines left out
  std::string error;               // a quote left open, a field too long for any column
  int error_line = 0;              // the line the field in error began on
};

// Longer than any column can take (the longest, a sale's list of lots, names a lot in about 25 characters),
// so a field this long is refused as soon as it is met, not gathered whole.
inline constexpr size_t kLongestField = 1 << 20;

// The whole text; a byte-order mark and CR before LF are dropped.
CsvParsed parse_csv(std::string_view text);

// One record, with its line end.
void write_csv_record(std::ostream& out, const std::vector<std::string>& fields);

}  // namespace quorix::cli
