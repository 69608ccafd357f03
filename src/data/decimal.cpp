#include "data/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quorix {

namespace {

using U128 = unsigned __int128;

// |x| to fifteen significant digits, digits * 10^(exponent - 14), rounded as printf's "%.14e" rounds it: to
// the nearest, a tie to the even digit (a carry may give digits 10^15, the same value). Exact in 128-bit
// integers for 1e-8 <= |x| < 1e15, the range of the fields' products and quotients; false outside it.
bool fifteen_digits(double ax, int64_t& digits, int& exponent) {
  if (!(ax >= 1e-8 && ax < 1e15)) return false;
  int e2 = 0;
  const double f = std::frexp(ax, &e2);
  const auto m = static_cast<uint64_t>(std::ldexp(f, 53));
  const int shift = 53 - e2;  // ax = m / 2^shift exactly; 3 <= shift <= 79 in the range
  constexpr auto kLow = static_cast<U128>(100000000000000), kHigh = kLow * 10;
  // log10(ax) lies in [(e2 - 1) log10(2), e2 log10(2)): a first guess at most one too low.
  int e10 = std::clamp(static_cast<int>(std::floor((e2 - 1) * 0.30102999566398120)), -8, 14);
  for (;;) {
    U128 p = m;  // m * 10^(14 - e10) < 2^53 * 10^22 < 2^127
    for (int i = e10; i < 14; ++i) p *= 10;
    U128 q = p >> shift;
    if (q >= kHigh && e10 < 14) {
      ++e10;
      continue;
    }
    if (q < kLow && e10 > -8) {
      --e10;
      continue;
    }
    const U128 rest = p - (q << shift), half = static_cast<U128>(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    digits = static_cast<int64_t>(q);
    exponent = e10;
    return true;
  }
}

// The same through the C library, for the values outside that range.
void fifteen_digits_printed(double ax, int64_t& digits, int& exponent) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", ax);
  digits = 0;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits = digits * 10 + (*p - '0');
  }
  exponent = *p == 'e' ? std::atoi(p + 1) : 0;
}

}  // namespace

std::optional<int64_t> round_units(double x, int scale) {
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0.0) return 0;
  // Fifteen significant digits are what a double holds reliably; reading them back as a decimal removes the
  // binary noise (2.345 is stored as 2.34499999...) before the half is decided.
  int64_t mantissa = 0;
  int exponent = 0;
  if (!fifteen_digits(std::fabs(x), mantissa, exponent))
    fifteen_digits_printed(std::fabs(x), mantissa, exponent);
  int shift = exponent - 14 + scale;  // units = mantissa * 10^shift
  int64_t units = 0;
  if (shift >= 0) {
    if (shift > 18) return std::nullopt;
    int64_t f = pow10(shift);
    if (mantissa > kOverflowUnits / f) return std::nullopt;
    units = mantissa * f;
  } else if (-shift <= 18) {
    int64_t f = pow10(-shift);
    units = mantissa / f;
    if ((mantissa % f) * 2 >= f) ++units;
  }
  return x < 0 ? -units : units;
}

const char* dec_error_text(DecError e) {
  switch (e) {
    case DecError::kNone:
      return "";
    case DecError::kEmpty:
      return "A number is required";
    case DecError::kSyntax:
      return "Not a valid number";
    case DecError::kTooManyDecimals:
      return "Too many decimal places";
    case DecError::kTooLarge:
      return "Value too large for field";
    case DecError::kNegative:
      return "Value cannot be negative";
  }
  return "";
}

ParsedUnits parse_units(std::string_view text, int precision, int scale, bool allow_negative) {
  ParsedUnits out;
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) {
    out.error = DecError::kEmpty;
    return out;
  }
  text = text.substr(b, text.find_last_not_of(' ') - b + 1);
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int int_digits = 0, dec_digits = 0;
  bool point = false, any_digit = false;
  int64_t units = 0;
  char prev = 0;
  // Digits since the last thousands separator (-1 before the first): a group of other than three digits means
  // the comma was not a separator ("1,5" is not 15).
  int group = -1;
  auto bad_group = [&] { return group >= 0 && group != 3; };
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      any_digit = true;
      if (!point && group >= 0 && ++group > 3) {
        out.error = DecError::kSyntax;
        return out;
      }
      if (point) {
        if (++dec_digits > scale) {
          if (c != '0') out.error = DecError::kTooManyDecimals;
          prev = c;
          continue;  // trailing zeros past the field's decimals change nothing
        }
      } else if (units == 0 && c == '0') {
        prev = c;
        continue;  // leading zeros
      } else {
        ++int_digits;
      }
      if (int_digits > precision - scale) {
        out.error = DecError::kTooLarge;
        return out;
      }
      units = units * 10 + (c - '0');
    } else if (c == '.' && !point && !bad_group()) {
      point = true;
    } else if (c == ',' && !point && prev >= '0' && prev <= '9' && !bad_group()) {
      group = 0;  // thousands separator
    } else {
      out.error = DecError::kSyntax;
      return out;
    }
    prev = c;
  }
  if (!any_digit || (!point && bad_group())) {
    out.error = DecError::kSyntax;
    return out;
  }
  if (out.error != DecError::kNone) return out;
  for (int i = std::min(dec_digits, scale); i < scale; ++i) units *= 10;
  if (negative && units != 0 && !allow_negative) {
    out.error = DecError::kNegative;
    return out;
  }
  out.units = negative ? -units : units;
  return out;
}

std::string format_units(int64_t units, int scale) {
  bool negative = units < 0;
  uint64_t u = negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  uint64_t unit = static_cast<uint64_t>(pow10(scale));
  std::string s = std::to_string(u / unit);
  if (scale > 0) {
    std::string frac = std::to_string(u % unit);
    s += '.';
    s += std::string(static_cast<size_t>(scale) - frac.size(), '0') + frac;
  }
  return negative ? "-" + s : s;
}

}  // namespace quorix
