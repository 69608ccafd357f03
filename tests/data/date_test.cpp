/*
 * Checks the calendar functions, which number the days one by one from 1 for 01/01/1801 up to
 * kMaxDate for 12/31/2099 and use 0 for no date. A walk over the whole range ties make_date and
 * to_ymd to one running count, and later tests build their expected values with make_date. Parsing
 * takes today's year as an argument, so its cases give the same result in whatever year they run;
 * the last test takes its date from the system.
 */
#include "data/date.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix {
namespace {

// 1900 divides by 100 but not by 400, so it has no 29 February; 2000 divides by 400 and has one.
bool leap(int y) {
  return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0);
}

TEST(Date, EveryDayOfTheRangeRoundTripsAndIsOneAfterThePrevious) {
  const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  Date expected = kMinDate;
  for (int y = 1801; y <= 2099; ++y) {
    for (int m = 1; m <= 12; ++m) {
      // The condition adds 1 as a bool, so February has 29 days in a leap year.
      const int last = month_days[m - 1] + (m == 2 && leap(y));
      // expected is not reset at the end of a month or year, so a skipped or repeated number at
      // any boundary fails on the next day.
      for (int d = 1; d <= last; ++d, ++expected) {
        Date n = make_date(y, m, d);
        ASSERT_EQ(n, expected) << m << "/" << d << "/" << y;
        Ymd back = to_ymd(n);
        ASSERT_TRUE(back.year == y && back.month == m && back.day == d) << m << "/" << d << "/" << y;
      }
      // The day after the month's last must be refused, not carried into the next month:
      // 02/29/1900 gives 0, not 03/01/1900.
      ASSERT_EQ(make_date(y, m, last + 1), 0) << m << "/" << last + 1 << "/" << y;
    }
  }
  // The loop leaves expected one past the last day.
  EXPECT_EQ(expected - 1, kMaxDate);
}

TEST(Date, RangeBoundsAndImpossibleDates) {
  EXPECT_EQ(make_date(1801, 1, 1), 1);
  EXPECT_EQ(kMinDate, 1);
  Ymd last = to_ymd(kMaxDate);
  EXPECT_TRUE(last.year == 2099 && last.month == 12 && last.day == 31);
  EXPECT_EQ(make_date(2000, 3, 1) - make_date(2000, 2, 1), 29);
  EXPECT_EQ(make_date(1900, 3, 1) - make_date(1900, 2, 1), 28);

  const int refused[][3] = {{1800, 12, 31}, {2100, 1, 1}, {1900, 2, 29}, {2025, 2, 30}, {2025, 13, 1},
                            {2025, 0, 1},   {2025, 1, 0}, {2025, 4, 31}, {2025, 1, -1}};
  for (const auto& r : refused)
    EXPECT_EQ(make_date(r[0], r[1], r[2]), 0) << r[1] << "/" << r[2] << "/" << r[0];
  EXPECT_NE(make_date(2000, 2, 29), 0);

  // Numbers on either side of the range come back with year 0, which no real date has.
  for (Date outside : {0, -1, kMaxDate + 1}) EXPECT_EQ(to_ymd(outside).year, 0) << outside;
}

TEST(Date, Formats) {
  EXPECT_EQ(format_date(make_date(2026, 1, 5)), "01/05/26");
  EXPECT_EQ(format_date(kMinDate), "01/01/01");
  EXPECT_EQ(format_date(kMaxDate), "12/31/99");
  EXPECT_EQ(format_date(make_date(2000, 10, 9)), "10/09/00");
  EXPECT_EQ(format_date(0), "");
  EXPECT_EQ(format_date_long(make_date(1946, 7, 4)), "07/04/1946");
  EXPECT_EQ(format_date_long(0), "");
}

struct ParseCase {
  const char* text;
  int today_year;
  int y, m, d;        // 0 0 0: no date
  const char* error;  // "" when accepted
};

TEST(Date, ParseCases) {
  const char* kInvalid = "Invalid date";
  const char* kShape = "Enter the date as mm/dd/yy";
  const char* kYear = "Year must be from 1801 to 2099";
  // Blank text is accepted as no date, so its row has y 0 and no message; a refused text has y 0
  // and a message.
  const ParseCase cases[] = {
      {"01/01/46", 2026, 1946, 1, 1, ""},    // the window's first year
      {"12/31/45", 2026, 2045, 12, 31, ""},  // and its last
      {"07/04/26", 2026, 2026, 7, 4, ""},       {"02/29/00", 2026, 2000, 2, 29, ""},
      {"01/01/10", 2090, 2010, 1, 1, ""},       {"01/01/09", 2090, 0, 0, 0, kYear},  // 2109
      {"1/2/26", 2026, 2026, 1, 2, ""},         {"12-31-25", 2026, 2025, 12, 31, ""},
      {"12.31.25", 2026, 2025, 12, 31, ""},     {" 03/15/26  ", 2026, 2026, 3, 15, ""},
      {"03/15/1801", 2026, 1801, 3, 15, ""},    {"12/31/2099", 2026, 2099, 12, 31, ""},
      {"02/29/2000", 2026, 2000, 2, 29, ""},    {"12/31/1800", 2026, 0, 0, 0, kYear},
      {"01/01/2100", 2026, 0, 0, 0, kYear},     {"02/29/1900", 2026, 0, 0, 0, kInvalid},
      {"02/30/25", 2026, 0, 0, 0, kInvalid},    {"13/01/25", 2026, 0, 0, 0, kInvalid},
      {"00/10/25", 2026, 0, 0, 0, kInvalid},    {"", 2026, 0, 0, 0, ""},
      {"        ", 2026, 0, 0, 0, ""},          {"abc", 2026, 0, 0, 0, kInvalid},
      {"1 2/01/25", 2026, 0, 0, 0, kInvalid},   {"12//25", 2026, 0, 0, 0, kInvalid},
      {"12/31/25/1", 2026, 0, 0, 0, kInvalid},  {"12/31/25x", 2026, 0, 0, 0, kInvalid},
      {"12/31/20255", 2026, 0, 0, 0, kInvalid}, {"12/31", 2026, 0, 0, 0, kShape},
      {"12/31/", 2026, 0, 0, 0, kShape},        {"12/31/2", 2026, 0, 0, 0, kShape},
      {"12/31/202", 2026, 0, 0, 0, kShape},     {"123/1/25", 2026, 0, 0, 0, kShape},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ParsedDate p = parse_date(c.text, c.today_year);
    // A null error means accepted and is compared as "". The std::string makes this a comparison
    // of text, not of pointers.
    EXPECT_EQ(std::string(p.error ? p.error : ""), c.error);
    EXPECT_EQ(p.date, c.y ? make_date(c.y, c.m, c.d) : 0);
  }
}

// A two-digit year falls in today's year - 80 .. + 19, the window a typed date uses.
TEST(Date, WindowYear) {
  struct Case {
    int two_digits, today_year, year;
  };
  const Case cases[] = {{46, 2026, 1946}, {45, 2026, 2045}, {0, 2026, 2000},  {99, 2026, 1999},
                        {90, 1995, 1990}, {15, 1995, 1915}, {14, 1995, 2014}, {80, 2080, 2080}};
  for (const Case& c : cases) {
    EXPECT_EQ(window_year(c.two_digits, c.today_year), c.year) << c.two_digits << " in " << c.today_year;
    // Adding 100 and dropping the first digit keeps the leading zero: 0 becomes "100", then "00".
    EXPECT_EQ(
        to_ymd(parse_date("01/01/" + std::to_string(100 + c.two_digits).substr(1), c.today_year).date).year,
        c.year);
  }
}

TEST(Date, TodayIsInRange) {
  Date today = system_today();
  // Holds only where the system clock is set later than 01/01/2020.
  EXPECT_GT(today, make_date(2020, 1, 1));
  EXPECT_LE(today, kMaxDate);
}

}  // namespace
}  // namespace quorix
