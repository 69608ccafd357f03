// Display formats: how numbers and dates become the fixed-width texts of report lines and screens.
//
// Every format yields exactly its width: right-aligned, leading zeros suppressed (the units digit stays, so
// half a dollar is "$0.50"), rounded to the shown decimals with halves away from zero, and filled with
// asterisks when the value has more integer digits than the format holds; a number is never cut or wrapped.
// A "$" stands directly before the digits and a minus sign between the "$" and the digits ("$-1,234.50").
// A format without a sign shows a negative value without it. A zero that is to print as blanks is asked for
// with Zero::kBlank; zero means the shown value, so -0.004 at 2 decimals is "0.00" (or blank), never "-0.00".
#pragma once

#include <cstdint>
#include <string>

#include "data/date.h"
#include "data/decimal.h"

namespace quorix {

enum class SignStyle : uint8_t {
  kNone,    // the sign is not shown
  kMinus,   // "-" directly before the digits; one column is kept for it, so both signs hold as many digits
  kParens,  // "(" directly before the digits and ")" in the last column, which stays blank for 0 or more
};

struct NumberOptions {
  SignStyle sign = SignStyle::kMinus;
  bool commas = false;      // thousands separators in the integer part
  bool dollar = false;      // "$" directly before the digits (and before the minus sign)
  bool blank_zero = false;  // a shown value of 0 prints as blanks
};

// `units` counts 10^-scale (0 to 18 decimals, as `decimals`); the text is `width` columns.
std::string format_number(int64_t units, int scale, int width, int decimals, NumberOptions options = {});

// The number pictures of entry fields and lists ("12 columns, 4 decimals", "14 columns, 2 decimals, signed").
// They are plain - digits, a point and, when signed, a minus sign; no "$" and no separators - so that an
// entry shows every value its field holds (9999999.9999 shares in 12 columns). Unsigned ones show no sign.
struct NumberPicture {
  int width = 0;
  int decimals = 0;
  bool is_signed = false;
};
std::string format_picture(int64_t units, int scale, NumberPicture picture);
template <int P, int S>
std::string format_picture(Dec<P, S> value, NumberPicture picture) {
  return format_picture(value.units(), S, picture);
}

// The report formats, each by its own name. Money takes any 2-decimal value (Comm and wider totals convert).
enum class Zero : uint8_t { kShown, kBlank };

std::string fmt_date(Date d);    // 8: mm/dd/yy; no date (0) is 8 blanks, in reports and in lists alike
std::string fmt_page(int page);  // 3: pages from 1000 on show "***", as any overflow
std::string fmt_year(int year);  // 4
std::string fmt_shares(Shares v, Zero z = Zero::kShown);         // 12: 999,999.9999
std::string fmt_price(Price v, Zero z = Zero::kShown);           // 11: $9,999.9999
std::string fmt_money9(Money v, Zero z = Zero::kShown);          // 9: $9,999.99
std::string fmt_money11(Money v, Zero z = Zero::kShown);         // 11: $999,999.99
std::string fmt_money13(Money v, Zero z = Zero::kShown);         // 13: $9,999,999.99
std::string fmt_money14(Money v, Zero z = Zero::kShown);         // 14: $99,999,999.99
std::string fmt_signed_money12(Money v, Zero z = Zero::kShown);  // 12: $-999,999.99
std::string fmt_signed_money14(Money v, Zero z = Zero::kShown);  // 14: $-9,999,999.99
std::string fmt_percent(double pct, Zero z = Zero::kShown);      // 7: -999.99 (12.5 means 12.5 %)
std::string fmt_percent6(double pct, Zero z = Zero::kShown);     // 6: 999.99
std::string fmt_whole7(Money v, Zero z = Zero::kShown);          // 7: 999,999 whole dollars
std::string fmt_whole9(Money v, Zero z = Zero::kShown);          // 9: 9,999,999
std::string fmt_whole11(Money v, Zero z = Zero::kShown);         // 11: (9,999,999) or 9,999,999 and a blank

}  // namespace quorix
