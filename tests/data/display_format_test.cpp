/*
 * Checks the fixed-width text of amounts, shares, prices, percentages, dates and pages, character
 * by character with the padding. Each test builds a table of rows whose text is formatted while
 * the table is built, and check then compares them all. The tables share a few rules: a value is
 * right-aligned in its columns, rounding comes before the test for zero or for fit, and a number
 * that does not fit fills its width with asterisks instead of losing digits. Most limits are
 * tested as a pair, the largest value that fits and the next one up.
 */
#include "data/display_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace quorix {
namespace {

// what names the row in a failure message; without it a failure would point only at the shared
// line in check.
struct Row {
  const char* what;
  std::string got;
  std::string want;
};

// EXPECT_EQ lets the remaining rows run after a mismatch, so one run shows every wrong format in
// the table.
void check(const std::vector<Row>& rows) {
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
}

// Money counts hundredths, so cents(123456) is 1,234.56.
Money cents(int64_t u) {
  return Money::from_units(u);
}
// Passed as the second argument, it turns a zero into spaces of the full width, so the columns
// after it stay in place.
constexpr Zero kBlank = Zero::kBlank;

// The number in a name is the full width, with dollar sign, commas and point: "$9,999.99" is nine
// characters, so 999999 units is the last value money-9 can show. The unsigned formats drop a
// minus. The signed ones keep a column for it after the dollar sign, which is why the largest
// positive value still has a blank in front.
TEST(DisplayFormat, MoneyFormats) {
  check({
      {"money-9 zero", fmt_money9(cents(0)), "    $0.00"},
      {"money-9 blank zero", fmt_money9(cents(0), kBlank), "         "},
      {"money-9 blank keeps non-zero", fmt_money9(cents(1), kBlank), "    $0.01"},
      {"money-9 below 1,000", fmt_money9(cents(99999)), "  $999.99"},
      {"money-9 at 1,000", fmt_money9(cents(100000)), "$1,000.00"},
      {"money-9 largest", fmt_money9(cents(999999)), "$9,999.99"},
      {"money-9 overflow", fmt_money9(cents(1000000)), "*********"},
      {"money-9 drops the sign", fmt_money9(cents(-123456)), "$1,234.56"},
      {"money-9 takes Comm", fmt_money9(Comm::from_units(250)), "    $2.50"},
      {"money-11 at 1,000", fmt_money11(cents(100000)), "  $1,000.00"},
      {"money-11 largest", fmt_money11(cents(99999999)), "$999,999.99"},
      {"money-11 overflow", fmt_money11(cents(100000000)), "***********"},
      {"money-13 at 1,000,000", fmt_money13(cents(100000000)), "$1,000,000.00"},
      {"money-13 largest", fmt_money13(cents(999999999)), "$9,999,999.99"},
      {"money-13 overflow", fmt_money13(cents(1000000000)), "*************"},
      {"money-14 largest", fmt_money14(cents(9999999999)), "$99,999,999.99"},
      {"money-14 overflow", fmt_money14(cents(10000000000)), "**************"},
      {"signed-12 zero", fmt_signed_money12(cents(0)), "       $0.00"},
      {"signed-12 minus after $", fmt_signed_money12(cents(-5)), "      $-0.05"},
      {"signed-12 largest", fmt_signed_money12(cents(99999999)), " $999,999.99"},
      {"signed-12 smallest", fmt_signed_money12(cents(-99999999)), "$-999,999.99"},
      {"signed-12 overflow", fmt_signed_money12(cents(100000000)), "************"},
      {"signed-12 negative overflow", fmt_signed_money12(cents(-100000000)), "************"},
      {"signed-14 negative", fmt_signed_money14(cents(-123456)), "    $-1,234.56"},
      {"signed-14 smallest", fmt_signed_money14(cents(-999999999)), "$-9,999,999.99"},
      {"signed-14 largest", fmt_signed_money14(cents(999999999)), " $9,999,999.99"},
      // 8 digits would fit 14 columns without the sign's column, but the format holds 7 for either sign.
      {"signed-14 overflow", fmt_signed_money14(cents(1000000000)), "**************"},
  });
}

// Units here are ten-thousandths. These columns are narrower than the fields they show: Shares can
// hold 9999999.9999, but the twelve columns end at 999,999.9999, so a valid holding of 1,000,000
// shares prints as asterisks. The price's eleven columns include its dollar sign.
TEST(DisplayFormat, SharesAndPrice) {
  check({
      {"shares zero", fmt_shares(Shares{}), "      0.0000"},
      {"shares blank zero", fmt_shares(Shares{}, kBlank), "            "},
      {"shares decimals", fmt_shares(Shares::from_units(12345)), "      1.2345"},
      {"shares at 1,000", fmt_shares(Shares::from_units(10000000)), "  1,000.0000"},
      {"shares largest", fmt_shares(Shares::from_units(9999999999)), "999,999.9999"},
      {"shares overflow", fmt_shares(Shares::from_units(10000000000)), "************"},
      {"shares drop the sign", fmt_shares(Shares::from_units(-12345)), "      1.2345"},
      {"price below 1", fmt_price(Price::from_units(2500)), "    $0.2500"},
      {"price blank zero", fmt_price(Price{}, kBlank), "           "},
      {"price at 1,000", fmt_price(Price::from_units(10000000)), "$1,000.0000"},
      {"price largest", fmt_price(Price::from_units(99999999)), "$9,999.9999"},
      {"price overflow", fmt_price(Price::from_units(100000000)), "***********"},
  });
}

TEST(DisplayFormat, Percent) {
  const double inf = std::numeric_limits<double>::infinity();
  check({
      {"zero", fmt_percent(0.0), "   0.00"},
      {"blank zero", fmt_percent(0.0, kBlank), "       "},
      {"rounds to zero is blank", fmt_percent(0.004, kBlank), "       "},
      {"no minus zero", fmt_percent(-0.004), "   0.00"},
      {"half up", fmt_percent(0.005), "   0.01"},
      {"half down", fmt_percent(-0.005), "  -0.01"},
      {"binary half", fmt_percent(2.345), "   2.35"},
      {"negative binary half", fmt_percent(-2.345), "  -2.35"},
      {"largest", fmt_percent(999.99), " 999.99"},
      {"smallest", fmt_percent(-999.99), "-999.99"},
      {"rounds into overflow", fmt_percent(999.995), "*******"},
      {"overflow", fmt_percent(1000.0), "*******"},
      {"negative overflow", fmt_percent(-1000.0), "*******"},
      {"not a number", fmt_percent(std::nan("")), "*******"},
      {"infinite", fmt_percent(-inf), "*******"},
      {"percent-6", fmt_percent6(12.5), " 12.50"},
      {"percent-6 largest", fmt_percent6(999.99), "999.99"},
      {"percent-6 overflow", fmt_percent6(1000.0), "******"},
      {"percent-6 drops the sign", fmt_percent6(-12.5), " 12.50"},
      {"percent-6 blank zero", fmt_percent6(0.0, kBlank), "      "},
  });
}

// Cents are rounded to whole dollars before the fit is tested: 99999949 units is 999,999.49 and
// shows 999,999, while one cent more rounds to 1,000,000, too wide for seven columns. whole-11
// puts a loss in parentheses and leaves the last column blank otherwise, so the digits line up. A
// loss of 40 cents rounds to 0 and gets no parentheses; 50 cents gives (1).
TEST(DisplayFormat, WholeDollars) {
  check({
      {"whole-7 rounds down", fmt_whole7(cents(73025)), "    730"},
      {"whole-7 half up", fmt_whole7(cents(73050)), "    731"},
      {"whole-7 negative half, no sign", fmt_whole7(cents(-73050)), "    731"},
      {"whole-7 zero", fmt_whole7(cents(0)), "      0"},
      {"whole-7 blank zero", fmt_whole7(cents(0), kBlank), "       "},
      {"whole-7 rounds to blank", fmt_whole7(cents(40), kBlank), "       "},
      {"whole-7 at 1,000", fmt_whole7(cents(100000)), "  1,000"},
      {"whole-7 largest", fmt_whole7(cents(99999949)), "999,999"},
      {"whole-7 rounds into overflow", fmt_whole7(cents(99999950)), "*******"},
      {"whole-9 at 1,000,000", fmt_whole9(cents(100000000)), "1,000,000"},
      {"whole-9 largest", fmt_whole9(cents(999999900)), "9,999,999"},
      {"whole-9 overflow", fmt_whole9(cents(1000000000)), "*********"},
      {"whole-11 positive keeps last blank", fmt_whole11(cents(123400)), "     1,234 "},
      {"whole-11 negative", fmt_whole11(cents(-123400)), "    (1,234)"},
      {"whole-11 zero", fmt_whole11(cents(0)), "         0 "},
      {"whole-11 small loss rounds to 0", fmt_whole11(cents(-40)), "         0 "},
      {"whole-11 negative half", fmt_whole11(cents(-50)), "        (1)"},
      {"whole-11 largest", fmt_whole11(cents(999999900)), " 9,999,999 "},
      {"whole-11 smallest", fmt_whole11(cents(-999999900)), "(9,999,999)"},
      {"whole-11 overflow", fmt_whole11(cents(1000000000)), "***********"},
      {"whole-11 negative overflow", fmt_whole11(cents(-1000000000)), "***********"},
  });
}

// A missing or out-of-range date gives eight spaces, not asterisks, and not the empty string
// format_date gives for 0, so the column keeps its width. Pages and years that are too large do
// get asterisks.
TEST(DisplayFormat, DatePageYear) {
  check({
      {"date", fmt_date(make_date(1991, 1, 5)), "01/05/91"},
      {"date 2000", fmt_date(make_date(2000, 12, 31)), "12/31/00"},
      {"no date", fmt_date(0), "        "},
      {"date outside the range", fmt_date(kMaxDate + 1), "        "},
      {"page", fmt_page(1), "  1"},
      {"page largest", fmt_page(999), "999"},
      {"page overflow", fmt_page(1000), "***"},
      {"year", fmt_year(1991), "1991"},
      {"year overflow", fmt_year(10000), "****"},
  });
}

TEST(DisplayFormat, NumbersAndPictures) {
  // The second member turns on the thousands separators.
  const NumberOptions commas{SignStyle::kMinus, true};
  // format_number takes the units, the decimals they carry, the width and the decimals to show: 50
  // with four decimals is 0.0050, shown with two as 0.01. Widening INT64_MAX by four decimals
  // passes the 64-bit range, so it gives asterisks although 30 columns would hold the digits.
  // INT64_MIN has no positive counterpart in int64_t, so its sign cannot simply be negated away.
  // In a picture, the braces hold width, decimals and whether a minus shows; a signed one reserves
  // that column, so 100000.00 overflows nine.
  check({
      // Four decimals shown with two: halves away from zero, decided exactly on the units.
      {"half", format_number(50, 4, 5, 2), " 0.01"},
      {"negative half", format_number(-50, 4, 5, 2), "-0.01"},
      {"below half", format_number(49, 4, 5, 2), " 0.00"},
      {"2.345", format_number(23450, 4, 5, 2), " 2.35"},
      {"-2.345", format_number(-23450, 4, 5, 2), "-2.35"},
      {"2.3449", format_number(23449, 4, 5, 2), " 2.34"},
      {"more decimals than kept", format_number(123, 2, 7, 4), " 1.2300"},
      {"widening overflows", format_number(INT64_MAX, 0, 30, 4), std::string(30, '*')},
      {"no separator below 1,000", format_number(999, 0, 9, 0, commas), "      999"},
      {"separator at 1,000", format_number(1000, 0, 9, 0, commas), "    1,000"},
      {"separator at 1,000,000", format_number(-1000000, 0, 10, 0, commas), "-1,000,000"},
      {"most negative", format_number(INT64_MIN, 0, 27, 0, commas), " -9,223,372,036,854,775,808"},
      {"no width", format_number(5, 0, 0, 0), ""},
      // Pictures: plain digits so that an entry shows every value of its field.
      {"shares picture largest", format_picture(Shares::from_units(99999999999), {12, 4}), "9999999.9999"},
      {"amount picture largest", format_picture(cents(999999999), {11, 2}), " 9999999.99"},
      {"unsigned picture drops the sign", format_picture(Price::from_units(-12345), {11, 4}), "     1.2345"},
      {"signed picture", format_picture(cents(-123450), {14, 2, true}), "      -1234.50"},
      {"signed picture smallest", format_picture(Comm::from_units(-9999999), {9, 2, true}), "-99999.99"},
      {"signed picture overflow", format_picture(cents(10000000), {9, 2, true}), "*********"},
      {"picture rounds 4 to 2", format_picture(Price::from_units(-50), {6, 2, true}), " -0.01"},
  });
}

}  // namespace
}  // namespace quorix
