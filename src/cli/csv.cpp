/*
 * Reads comma-separated text into records and writes records back out. parse_csv walks the text
 * once by index, building one field at a time, and counts line feeds as it goes, inside quotes
 * too, so that a record or an error can name its line. It stops at the first error.
 * write_csv_record does the reverse for a single record.
 */
#include "cli/csv.h"

namespace quorix::cli {

namespace {

// A failed parse hands back no records, not even the good ones read before the error.
CsvParsed& failed(CsvParsed& out, int line, std::string error) {
  out.records.clear();
  out.error = std::move(error);
  out.error_line = line;
  return out;
}

std::string too_long() {
  return "a field is longer than " + std::to_string(kLongestField) + " characters";
}

}  // namespace

CsvParsed parse_csv(std::string_view text) {
  CsvParsed out;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    CsvRecord rec;
    rec.line = line;
    std::string field;
    bool any = false;  // the record has some text: blank lines are not records
    for (;;) {
      if (i < text.size() && text[i] == '"') {
        const int opened = line;
        ++i;
        any = true;
        for (;;) {
          if (i >= text.size()) return failed(out, opened, "a quoted field is never closed");
          if (field.size() > kLongestField) return failed(out, opened, too_long());
          const char c = text[i++];
          if (c == '"') {
            if (i < text.size() && text[i] == '"') {
              field += '"';
              ++i;
              continue;
            }
            break;
          }
          if (c == '\n') ++line;
          // CR LF inside quotes becomes a lone LF; a CR before anything else is kept.
          if (c == '\r' && i < text.size() && text[i] == '\n') continue;
          field += c;
        }
      }
      // Unquoted text up to the next comma or line end (text after a closing quote is kept as written).
      while (i < text.size() && text[i] != ',' && text[i] != '\n') {
        // A CR is dropped before LF and at the very end of the text; elsewhere it is part of the
        // field.
        if (text[i] != '\r' || (i + 1 < text.size() && text[i + 1] != '\n')) field += text[i];
        ++i;
        if (field.size() > kLongestField) return failed(out, line, too_long());
      }
      if (!field.empty()) any = true;
      rec.fields.push_back(std::move(field));
      // A moved-from string has no promised content, so it is emptied before the next field.
      field.clear();
      if (i < text.size() && text[i] == ',') {
        ++i;
        // A line of one comma is therefore a record with two empty fields, not a blank line.
        any = true;
        continue;
      }
      break;
    }
    if (i < text.size() && text[i] == '\n') {
      ++i;
      ++line;
    }
    if (any) out.records.push_back(std::move(rec));
  }
  return out;
}

void write_csv_record(std::ostream& out, const std::vector<std::string>& fields) {
  for (size_t f = 0; f < fields.size(); ++f) {
    if (f > 0) out << ',';
    const std::string& v = fields[f];
    if (v.find_first_of(",\"\r\n") == std::string::npos) {
      out << v;
      continue;
    }
    out << '"';
    for (char c : v) {
      if (c == '"') out << '"';
      out << c;
    }
    out << '"';
  }
  out << '\n';
}

}  // namespace quorix::cli
