// Dates as whole day numbers: day 1 is 01/01/1801 (MIN_DATE), 0 means no date; the difference of two dates is
// a number of days. Shown as mm/dd/yy; typed as mm/dd/yy (two-digit years in a window around today) or
// mm/dd/yyyy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorix {

using Date = int32_t;

struct Ymd {
  int year = 0, month = 0, day = 0;
};

// Days from 12/31/1800: valid for any proleptic Gregorian date, range checked by make_date.
constexpr int32_t days_from_civil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 657741;  // day 1 is 01/01/1801
}

constexpr Date kMinDate = 1;                              // 01/01/1801
constexpr Date kMaxDate = days_from_civil(2099, 12, 31);  // 12/31/2099
static_assert(days_from_civil(1801, 1, 1) == 1);

constexpr bool is_leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
constexpr int days_in_month(int y, int m) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// 0 when the calendar date does not exist or lies outside MIN_DATE..MAX_DATE.
Date make_date(int year, int month, int day);
Ymd to_ymd(Date d);  // {0,0,0} for 0 or a day outside the range

// "mm/dd/yy" and "mm/dd/yyyy"; the empty string for 0.
std::string format_date(Date d);
std::string format_date_long(Date d);

// Parses "mm/dd/yy", "mm/dd/yyyy" (also with one-digit month or day, and "-" or "." between). A two-digit
// year is taken from the 100 years today_year - 80 .. today_year + 19. Blank text gives date 0 and no error.
// The year of a two-digit year (0 to 99) in that window.
int window_year(int two_digits, int today_year);

struct ParsedDate {
  Date date = 0;
  const char* error = nullptr;  // nullptr when accepted
};
ParsedDate parse_date(std::string_view text, int today_year);

// Today by the system clock, as a day number (local time).
Date system_today();

}  // namespace quorix
