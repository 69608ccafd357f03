/*
 * Converts between day numbers and calendar dates, and reads and prints the dates as text.
 * make_date is the gate for new dates and gives 0 for what it refuses; to_ymd gives a zero year
 * for a number out of range, which the formatters turn into an empty string. parse_date splits the
 * text, settles the century through window_year and leaves the calendar check to make_date.
 */
#include "data/date.h"

#include <cstdio>
#include <ctime>

namespace quorix {

Date make_date(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || year < 1801 || year > 2099) return 0;
  // Must follow the month check: days_in_month indexes its table with the month.
  if (day > days_in_month(year, month)) return 0;
  return days_from_civil(year, month, day);
}

Ymd to_ymd(Date d) {
  if (d < kMinDate || d > kMaxDate) return {};
  // Years run from March here, so a leap day falls last and February needs no special case. Day 1
  // gives era 4, yoe 200, doy 306 and mp 10: January 1, with the year raised from 1800 to 1801.
  int z = d + 657741;  // days since 03/01/0000
  const int era = z / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  Ymd r;
  r.day = doy - (153 * mp + 2) / 5 + 1;
  r.month = mp < 10 ? mp + 3 : mp - 9;
  r.year = yoe + era * 400 + (r.month <= 2);
  return r;
}

namespace {

constexpr const char* kYearOutOfRange = "Year must be from 1801 to 2099";

// Two digits at `at` (reports print a date on every line: no printf for it).
void two_digits(std::string& s, size_t at, int v) {
  s[at] = static_cast<char>('0' + v / 10 % 10);
  s[at + 1] = static_cast<char>('0' + v % 10);
}

}  // namespace

std::string format_date(Date d) {
  Ymd v = to_ymd(d);
  if (v.year == 0) return "";
  std::string s = "00/00/00";
  two_digits(s, 0, v.month);
  two_digits(s, 3, v.day);
  two_digits(s, 6, v.year % 100);
  return s;
}

std::string format_date_long(Date d) {
  Ymd v = to_ymd(d);
  if (v.year == 0) return "";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", v.month, v.day, v.year);
  return buf;
}

int window_year(int two_digits, int today_year) {
  const int low = today_year - 80;  // the window's first year
  // With today_year 2025, low is 1945: 45 stays 1945, while 44 gives 1944 and moves to 2044.
  int year = low - ((low % 100) + 100) % 100 + two_digits;
  if (year < low) year += 100;
  return year;
}

ParsedDate parse_date(std::string_view text, int today_year) {
  ParsedDate out;
  // Blanks may pad the field on either side; one inside ("1 2/01/25") is a typing error, not a separator.
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return out;  // blank: no date
  text = text.substr(b, text.find_last_not_of(' ') - b + 1);
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int n = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      // The limit of four digits also keeps the sum small enough for an int.
      if (n > 2 || digits[n] >= 4) return {0, "Invalid date"};
      parts[n] = parts[n] * 10 + (c - '0');
      ++digits[n];
    } else if (c == '/' || c == '-' || c == '.') {
      if (n >= 2 || digits[n] == 0) return {0, "Invalid date"};
      ++n;
    } else {
      return {0, "Invalid date"};
    }
  }
  if (n != 2 || digits[0] > 2 || digits[1] > 2 || (digits[2] != 2 && digits[2] != 4)) {
    return {0, "Enter the date as mm/dd/yy"};
  }
  int year = parts[2];
  if (digits[2] == 2) {
    year = window_year(year, today_year);
  } else if (year < 1801 || year > 2099) {
    return {0, kYearOutOfRange};
  }
  out.date = make_date(year, parts[0], parts[1]);
  if (out.date == 0) {
    // make_date gives 0 for either reason, so the year is tested again; a window reaching past
    // 2099 can put a two-digit year out of range.
    out.error = (year < 1801 || year > 2099) ? kYearOutOfRange : "Invalid date";
  }
  return out;
}

Date system_today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return make_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace quorix
