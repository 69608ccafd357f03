/*
 * Turns command-line text into dates and tax years and writes dates back, leaving the calendar and
 * its range to make_date, whose 0 means refused.
 */
#include "cli/values.h"

#include <cctype>
#include <cstdio>

namespace quorix::cli {

namespace {

// The digits of the whole text, or -1.
int number_of(std::string_view s) {
  // At most four digits keeps n within 9999; an empty part, as in "2024--05", fails here.
  if (s.empty() || s.size() > 4) return -1;
  int n = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// The result views the caller's characters, so it must not outlive them.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int tax_year_value(std::string_view text) {
  // number_of alone would take "24" as the year 24.
  const int year = text.size() == 4 ? number_of(text) : -1;
  return year > 0 && make_date(year, 1, 1) != 0 ? year : 0;
}

DateValue parse_cli_date(std::string_view text) {
  DateValue v;
  const char sep = text.find('-') != std::string_view::npos ? '-' : '/';
  const size_t a = text.find(sep);
  const size_t b = a == std::string_view::npos ? a : text.find(sep, a + 1);
  int y = -1, m = -1, d = -1;
  // Exactly two separators are required.
  if (b != std::string_view::npos && text.find(sep, b + 1) == std::string_view::npos) {
    const std::string_view p1 = text.substr(0, a), p2 = text.substr(a + 1, b - a - 1),
                           p3 = text.substr(b + 1);
    // Only the year's width is fixed: "2024-3-5" gives 2024, 3, 5.
    if (sep == '-' && p1.size() == 4) {
      y = number_of(p1), m = number_of(p2), d = number_of(p3);
    } else if (sep == '/' && p3.size() == 4) {
      m = number_of(p1), d = number_of(p2), y = number_of(p3);
    }
  }
  // A zero month or day passes here and is left to make_date.
  if (y < 0 || m < 0 || d < 0) {
    v.error = "not a date: write yyyy-mm-dd or mm/dd/yyyy";
    return v;
  }
  v.date = make_date(y, m, d);
  if (v.date == 0) v.error = "no such date between 01/01/1801 and 12/31/2099";
  return v;
}

std::string iso_date(Date d) {
  const Ymd ymd = to_ymd(d);
  if (ymd.year == 0) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
  return buf;
}

}  // namespace quorix::cli
