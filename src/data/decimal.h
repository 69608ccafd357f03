// Exact fixed-point decimals for shares, prices, money and commissions.
//
// A Dec<P, S> holds a signed count of 10^-S units; P is the number of digits the field that stores it can
// hold (P - S before the point). Sums and differences are exact and never wrap (int64 holds far more than any
// field); whether a value fits its field is asked with fits() and checked again before any record is written.
// Products and quotients go through double and are rounded explicitly with round(), halves away from zero.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorix {

// The units of 10^-s: 1, 10, 100, ...
constexpr int64_t pow10(int s) {
  int64_t r = 1;
  for (int i = 0; i < s; ++i) r *= 10;
  return r;
}

// More units than any field holds (fits() fails for every shape), yet far enough below the int64 limit that
// sums of a few such values cannot wrap.
constexpr int64_t kOverflowUnits = pow10(18);

// Rounds x * 10^scale to the nearest integer, halves away from zero, deciding halves on the decimal value
// that x was meant to hold (2.345 -> 2.35 although the double is slightly below 2.345). nullopt when x is not
// finite or the result exceeds kOverflowUnits in magnitude.
std::optional<int64_t> round_units(double x, int scale);

// a / b, or 0 when b is 0.
inline double safe_div(double a, double b) {
  return b == 0.0 ? 0.0 : a / b;
}

// Why a typed value was refused.
enum class DecError { kNone, kEmpty, kSyntax, kTooManyDecimals, kTooLarge, kNegative };
const char* dec_error_text(DecError e);

// Parses an optional sign, digits, an optional point and decimals ("1,234.5" is accepted: a comma before a
// group of three digits is a thousands separator; "1,5" is refused). Too many decimals or digits is an error,
// never a silent cut.
struct ParsedUnits {
  int64_t units = 0;
  DecError error = DecError::kNone;
};
ParsedUnits parse_units(std::string_view text, int precision, int scale, bool allow_negative);

// Plain "-1234.5600" with exactly `scale` decimals, no separators.
std::string format_units(int64_t units, int scale);

template <int P, int S>
class Dec {
  static_assert(S >= 0 && S < P && P <= 18);

 public:
  static constexpr int kPrecision = P;
  static constexpr int kScale = S;
  static constexpr int64_t kUnit = pow10(S);
  static constexpr int64_t kMaxUnits = pow10(P) - 1;  // 9999999.9999 for (11,4)

  constexpr Dec() = default;
  static constexpr Dec from_units(int64_t u) {
    Dec d;
    d.units_ = u;
    return d;
  }
  // Whole numbers: Dec<9,2>::whole(5) is 5.00.
  static constexpr Dec whole(int64_t n) { return from_units(n * kUnit); }

  // Accepts a value of the same scale from a narrower (or wider) field; fits() tells whether it still fits.
  template <int P2>
  constexpr Dec(Dec<P2, S> other) : units_(other.units()) {}

  constexpr int64_t units() const { return units_; }
  double to_double() const { return static_cast<double>(units_) / static_cast<double>(kUnit); }
  constexpr bool fits() const { return units_ <= kMaxUnits && units_ >= -kMaxUnits; }
  constexpr bool is_zero() const { return units_ == 0; }

  constexpr Dec operator-() const { return from_units(-units_); }
  constexpr Dec& operator+=(Dec o) {
    units_ += o.units_;
    return *this;
  }
  constexpr Dec& operator-=(Dec o) {
    units_ -= o.units_;
    return *this;
  }
  friend constexpr Dec operator+(Dec a, Dec b) { return from_units(a.units_ + b.units_); }
  friend constexpr Dec operator-(Dec a, Dec b) { return from_units(a.units_ - b.units_); }
  friend constexpr bool operator==(Dec a, Dec b) = default;
  friend constexpr auto operator<=>(Dec a, Dec b) = default;

  // The result of a product or quotient, rounded to this field's decimals. nullopt when it cannot be held at
  // all; a value that is merely too large for the field is returned and fails fits().
  static std::optional<Dec> round(double x) {
    auto u = round_units(x, S);
    if (!u) return std::nullopt;
    return from_units(*u);
  }

  static ParsedUnits parse_units(std::string_view text, bool allow_negative = true) {
    return quorix::parse_units(text, P, S, allow_negative);
  }
  static std::optional<Dec> parse(std::string_view text, bool allow_negative = true) {
    ParsedUnits p = parse_units(text, allow_negative);
    if (p.error != DecError::kNone) return std::nullopt;
    return from_units(p.units);
  }
  std::string to_string() const { return format_units(units_, S); }

 private:
  int64_t units_ = 0;
};

using Shares = Dec<11, 4>;  // DECIMAL(11,4): share quantities
using Price = Dec<9, 4>;    // DECIMAL(9,4): per-share prices and distributions
using Money = Dec<9, 2>;    // DECIMAL(9,2): amounts and running totals
using Comm = Dec<7, 2>;     // DECIMAL(7,2): the commission of one lot

// Rounded to 0.01 or 0.0001, halves away from zero. A double that no field can hold (too large, infinite,
// NaN) gives kOverflowUnits with its sign, which fits() refuses: an overflow is never passed on as 0 or
// wrapped.
template <class D>
D round_or_overflow(double x) {
  if (auto d = D::round(x)) return *d;
  return D::from_units(std::signbit(x) ? -kOverflowUnits : kOverflowUnits);
}
inline Money round2(double x) {
  return round_or_overflow<Money>(x);
}
inline Price round4(double x) {
  return round_or_overflow<Price>(x);
}

}  // namespace quorix
