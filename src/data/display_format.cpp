/*
 * Turns scaled integers, percentages and dates into fixed-width text. The fmt_ functions for
 * amounts choose a width, decimals and a set of options and pass through format_as to
 * format_number, which does the layout. That function rounds the magnitude first and decides on
 * blanks, sign and overflow from the rounded value, so these agree with the digits printed.
 * Percentages arrive as doubles and are first rounded to hundredths.
 */
#include "data/display_format.h"

#include <optional>

namespace quorix {

namespace {

// A magnitude of 10^-from units brought to 10^-to units, halves away from zero; nullopt when it no longer
// fits.
std::optional<uint64_t> rescale(uint64_t magnitude, int from, int to) {
  // Going to more decimals is exact, so only overflow has to be ruled out before multiplying.
  if (to >= from) {
    const auto f = static_cast<uint64_t>(pow10(to - from));
    if (magnitude > UINT64_MAX / f) return std::nullopt;
    return magnitude * f;
  }
  const auto f = static_cast<uint64_t>(pow10(from - to));
  const uint64_t rest = magnitude % f;
  // Compares the remainder with what is missing to the next unit. From 4 to 2 decimals, 12350
  // leaves 50 against 50 and becomes 124; 12345 leaves 45 against 55 and becomes 123.
  return magnitude / f + (rest >= f - rest ? 1 : 0);
}

std::string format_as(int64_t units, int scale, int width, int decimals, NumberOptions options, Zero z) {
  // Overrides any blank_zero in the options passed in, so the shared constants need not set it.
  options.blank_zero = z == Zero::kBlank;
  return format_number(units, scale, width, decimals, options);
}

std::string format_percent(double pct, int width, SignStyle sign, Zero z) {
  const std::optional<int64_t> units = round_units(pct, 2);
  // Infinite, NaN or huge percentages have no units to print and fill the column like any
  // overflow.
  if (!units) return std::string(static_cast<size_t>(width), '*');
  return format_as(*units, 2, width, 2, {sign}, z);
}

constexpr NumberOptions kDollars{SignStyle::kNone, true, true};
constexpr NumberOptions kSignedDollars{SignStyle::kMinus, true, true};
constexpr NumberOptions kGrouped{SignStyle::kNone, true, false};
constexpr NumberOptions kUnsigned{SignStyle::kNone};

}  // namespace

std::string format_number(int64_t units, int scale, int width, int decimals, NumberOptions options) {
  if (width <= 0) return {};
  const auto w = static_cast<size_t>(width);
  // Negating as unsigned also works for the lowest int64, which has no positive counterpart.
  const uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  const std::optional<uint64_t> shown = rescale(magnitude, scale, decimals);
  if (!shown) return std::string(w, '*');
  if (*shown == 0 && options.blank_zero) return std::string(w, ' ');
  const bool negative = units < 0 && *shown != 0;

  // The digits from the right, with the point and the separators: no allocation for a figure on every line.
  char digits[48];
  // 48 characters are ample: a uint64 has at most 20 digits, plus six commas or a point.
  char* const end = digits + sizeof digits;
  char* p = end;
  uint64_t v = *shown;
  if (decimals > 0) {
    // Runs for exactly `decimals` digits, so 5 units at 2 decimals keep their zero as "05".
    for (int i = 0; i < decimals; ++i, v /= 10) *--p = static_cast<char>('0' + v % 10);
    *--p = '.';
  }
  int count = 0;
  // Runs at least once, which leaves the 0 before the point when the integer part is empty.
  do {
    if (options.commas && count > 0 && count % 3 == 0) *--p = ',';
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
    ++count;
  } while (v > 0);
  const auto body = static_cast<size_t>(end - p);

  // The sign's columns count whether or not they are used, so a format holds as many digits for either sign.
  const size_t sign_columns = options.sign == SignStyle::kMinus    ? 1
                              : options.sign == SignStyle::kParens ? 2
                                                                   : 0;
  // Past this test the text fits, so the subtraction giving `at` cannot go below zero.
  if (body + sign_columns + (options.dollar ? 1 : 0) > w) return std::string(w, '*');

  const bool parens = options.sign == SignStyle::kParens;
  // A value of 0 or more in the parenthesis style still uses one column, the blank at the end. In
  // 11 columns, 1,235 starts after five blanks and (1,235) after four, so the digits line up.
  const size_t used = body + (options.dollar ? 1 : 0) +
                      (options.sign == SignStyle::kMinus && negative ? 1 : 0) +
                      (parens ? (negative ? 2 : 1) : 0);
  std::string text(w, ' ');
  size_t at = w - used;
  if (options.dollar) text[at++] = '$';
  if (options.sign == SignStyle::kMinus && negative) text[at++] = '-';
  if (parens && negative) text[at++] = '(';
  text.replace(at, body, p, body);
  at += body;
  if (parens && negative) text[at] = ')';
  return text;
}

std::string format_picture(int64_t units, int scale, NumberPicture picture) {
  // A signed picture gives up one column even for positive values: 14 columns with 2 decimals hold
  // ten integer digits.
  return format_number(units, scale, picture.width, picture.decimals,
                       {picture.is_signed ? SignStyle::kMinus : SignStyle::kNone});
}

std::string fmt_date(Date d) {
  std::string s = format_date(d);
  // Blanks of the same width keep the following columns in place.
  return s.empty() ? std::string(8, ' ') : s;
}

std::string fmt_page(int page) {
  return format_number(page, 0, 3, 0, kUnsigned);
}
std::string fmt_year(int year) {
  return format_number(year, 0, 4, 0, kUnsigned);
}

std::string fmt_shares(Shares v, Zero z) {
  // The separators cost room: from 1,000,000 shares on this shows asterisks, although the field
  // holds more.
  return format_as(v.units(), 4, 12, 4, kGrouped, z);
}
std::string fmt_price(Price v, Zero z) {
  return format_as(v.units(), 4, 11, 4, kDollars, z);
}

std::string fmt_money9(Money v, Zero z) {
  return format_as(v.units(), 2, 9, 2, kDollars, z);
}
std::string fmt_money11(Money v, Zero z) {
  return format_as(v.units(), 2, 11, 2, kDollars, z);
}
std::string fmt_money13(Money v, Zero z) {
  // Wide enough for any amount that fits the Money field; the 9 and 11 column forms are not.
  return format_as(v.units(), 2, 13, 2, kDollars, z);
}
std::string fmt_money14(Money v, Zero z) {
  return format_as(v.units(), 2, 14, 2, kDollars, z);
}
std::string fmt_signed_money12(Money v, Zero z) {
  return format_as(v.units(), 2, 12, 2, kSignedDollars, z);
}
std::string fmt_signed_money14(Money v, Zero z) {
  return format_as(v.units(), 2, 14, 2, kSignedDollars, z);
}

std::string fmt_percent(double pct, Zero z) {
  return format_percent(pct, 7, SignStyle::kMinus, z);
}
std::string fmt_percent6(double pct, Zero z) {
  // No sign is shown, so -5 prints as 5.00; 999.995 rounds to 1000.00 and gives asterisks.
  return format_percent(pct, 6, SignStyle::kNone, z);
}

std::string fmt_whole7(Money v, Zero z) {
  // Overflow is judged after rounding: 999,999.50 becomes 1,000,000 and no longer fits.
  return format_as(v.units(), 2, 7, 0, kGrouped, z);
}
std::string fmt_whole9(Money v, Zero z) {
  return format_as(v.units(), 2, 9, 0, kGrouped, z);
}
std::string fmt_whole11(Money v, Zero z) {
  return format_as(v.units(), 2, 11, 0, {SignStyle::kParens, true, false}, z);
}

}  // namespace quorix
