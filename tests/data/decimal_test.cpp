#include "data/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace quorix {
namespace {

struct RoundCase {
  double x;
  int scale;
  int64_t units;
};

TEST(Decimal, RoundsHalvesAwayFromZero) {
  const RoundCase cases[] = {
      {2.345, 2, 235},           // the double is just below 2.345
      {-2.345, 2, -235},         //
      {2.3449, 2, 234},          // below the half
      {0.005, 2, 1},             //
      {-0.005, 2, -1},           //
      {0.0049999, 2, 0},         //
      {1.00005, 4, 10001},       //
      {-1.00005, 4, -10001},     //
      {0.1 * 3, 2, 30},          // 0.30000000000000004
      {3 * 33.335, 2, 10001},    // a price times shares landing on a half
      {100 * 1.2345, 2, 12345},  //
      {1.0 / 3, 4, 3333},        //
      {2.0 / 3, 4, 6667},        //
      {1e-12, 2, 0},             //
      {1234567.12345, 4, 12345671235},
      {9999999.994, 2, 999999999},   // the largest Money
      {9999999.995, 2, 1000000000},  // one unit beyond it
      {0.0, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " at " << c.scale);
    EXPECT_EQ(round_units(c.x, c.scale), c.units);
  }
  EXPECT_EQ(round2(2.345), Money::from_units(235));
  EXPECT_EQ(round2(-2.345), Money::from_units(-235));
  EXPECT_EQ(round4(1.00005), Price::from_units(10001));
  EXPECT_EQ(Shares::round(0.00005), Shares::from_units(1));
  EXPECT_EQ(Comm::round(-19.995), Comm::from_units(-2000));
}

// round_units as the C library's formatting gives it: fifteen significant digits read back, then the half
// decided on them.
std::optional<int64_t> printed_round_units(double x, int scale) {
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0.0) return 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
  int64_t mantissa = 0;
  const char* p = buf;
  for (; *p != 'e'; ++p) {
    if (*p != '.') mantissa = mantissa * 10 + (*p - '0');
  }
  const int shift = std::atoi(p + 1) - 14 + scale;
  int64_t units = 0;
  if (shift >= 0) {
    if (shift > 18 || mantissa > kOverflowUnits / pow10(shift)) return std::nullopt;
    units = mantissa * pow10(shift);
  } else if (-shift <= 18) {
    const int64_t f = pow10(-shift);
    units = mantissa / f + ((mantissa % f) * 2 >= f ? 1 : 0);
  }
  return x < 0 ? -units : units;
}

TEST(Decimal, RoundsAsTheFifteenPrintedDigitsRound) {
  std::vector<double> xs;
  auto near = [&xs](double x) {
    xs.push_back(x);
    xs.push_back(std::nextafter(x, 0.0));
    xs.push_back(std::nextafter(x, 2 * x));
  };
  // Powers of ten and their neighbours (the digits' exponent changes there), halves of every scale, carries
  // through all fifteen digits, and the range's own ends.
  for (int e = -12; e <= 19; ++e) near(std::pow(10.0, e));
  for (int s = 0; s <= 6; ++s) {
    for (double n : {0.0, 1.0, 2.0, 12.0, 233.0, 99999.0, 9999999.0, 999999999.0}) near((n + 0.5) / pow10(s));
  }
  for (double x : {0.99999999999999994, 9.9999999999999995, 999999999999999.5, 99999999999999.95,
                   999999999999999.0, 1e15 - 0.25, 100000000000000.5, 1e-8, 9.999999999999999e-9}) {
    near(x);
  }
  // The largest value of each field, and products and quotients of the fields as the trades make them.
  for (double x : {9999999.9999, 99999.9999, 9999999.99, 99999.99}) near(x);
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int64_t> shares(1, 99999999999), price(1, 999999999), money(1, 999999999);
  for (int i = 0; i < 20000; ++i) {
    const double sh = shares(rng) / 1e4, pr = price(rng) / 1e4, am = money(rng) / 1e2;
    xs.push_back(sh * pr);
    xs.push_back(am / sh);
    xs.push_back(am * sh / (sh + pr));
    xs.push_back(std::ldexp(std::uniform_real_distribution<double>(0.5, 1.0)(rng),
                            std::uniform_int_distribution<int>(-40, 60)(rng)));
  }
  for (double x : xs) {
    for (double v : {x, -x}) {
      for (int scale = 0; scale <= 8; ++scale) {
        ASSERT_EQ(round_units(v, scale), printed_round_units(v, scale))
            << std::setprecision(17) << v << " at " << scale;
      }
    }
  }
}

TEST(Decimal, TooLargeIsReportedNeverWrapped) {
  // A result beyond the field is kept as it is and fails fits().
  auto big = Money::round(12345678.9);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->units(), 1234567890);
  EXPECT_FALSE(big->fits());
  EXPECT_FALSE(round4(100000.0).fits());

  // A double no field can hold is refused by round and becomes an overflow value through round2/round4.
  const double inf = std::numeric_limits<double>::infinity();
  for (double x : {1e17, 1e300, inf, std::nan("")}) EXPECT_FALSE(Money::round(x)) << x;
  EXPECT_EQ(round2(1e30).units(), kOverflowUnits);
  EXPECT_EQ(round2(-inf).units(), -kOverflowUnits);
  EXPECT_FALSE(round4(1e30).fits());
  EXPECT_FALSE(round2(std::nan("")).fits());
  EXPECT_FALSE((Dec<18, 2>::from_units(kOverflowUnits).fits()));
  // Sums of overflow values stay ordered, they do not wrap round to small numbers.
  EXPECT_GT((round2(1e30) + round2(1e30) + round2(1e30)).units(), 0);
}

TEST(Decimal, DivisionByZeroGivesZero) {
  EXPECT_EQ(safe_div(5.0, 0.0), 0.0);
  EXPECT_EQ(safe_div(-5.0, 0.0), 0.0);
  EXPECT_EQ(safe_div(0.0, 0.0), 0.0);
  EXPECT_EQ(round4(safe_div(100.0, 0.0)), Price{});
  EXPECT_EQ(round4(safe_div(100.0, 3.0)), Price::from_units(333333));
}

TEST(Decimal, SumsAndDifferencesAreExact) {
  Money total;
  for (int i = 0; i < 100000; ++i) total += *Money::parse("0.01");
  EXPECT_EQ(total, Money::whole(1000));
  EXPECT_EQ(*Money::parse("0.1") + *Money::parse("0.2"), *Money::parse("0.3"));

  Shares held = *Shares::parse("10");
  for (int i = 0; i < 100000; ++i) held -= Shares::from_units(1);
  EXPECT_EQ(held, Shares::whole(0));
  EXPECT_EQ(Money::whole(5) - Money::whole(7), -Money::whole(2));
}

// The largest value of each shape, as the user would type it.
template <class D>
void expect_limits(const char* max_text, const char* one_digit_more) {
  SCOPED_TRACE(max_text);
  auto max = D::parse(max_text);
  ASSERT_TRUE(max);
  EXPECT_EQ(max->units(), D::kMaxUnits);
  EXPECT_TRUE(max->fits());
  EXPECT_TRUE((-*max).fits());
  EXPECT_FALSE((*max + D::from_units(1)).fits());
  EXPECT_FALSE((-*max - D::from_units(1)).fits());
  EXPECT_EQ(D::parse_units(one_digit_more).error, DecError::kTooLarge);
}

TEST(Decimal, FitsAtTheDigitLimitsOfEachShape) {
  expect_limits<Shares>("9999999.9999", "10000000");
  expect_limits<Price>("99999.9999", "100000");
  expect_limits<Money>("9999999.99", "10000000");
  expect_limits<Comm>("99999.99", "-100000");
  // A money amount moved into a commission field is checked against the narrower field.
  EXPECT_TRUE(Comm(*Money::parse("99999.99")).fits());
  EXPECT_FALSE(Comm(*Money::parse("100000.00")).fits());
}

struct ParseCase {
  const char* text;
  int precision, scale;
  bool allow_negative;
  int64_t units;
  DecError error;
};

TEST(Decimal, ParseCases) {
  using E = DecError;
  const ParseCase cases[] = {
      {"0.0001", 11, 4, true, 1, E::kNone},  // the smallest share
      {"0.00001", 11, 4, true, 0, E::kTooManyDecimals},
      {"1.005", 9, 2, true, 0, E::kTooManyDecimals},
      {"1.23450", 9, 4, true, 12345, E::kNone},  // trailing zeros past the decimals change nothing
      {"12345678", 11, 4, true, 0, E::kTooLarge},
      {"123456", 9, 4, true, 0, E::kTooLarge},
      {"100000", 7, 2, true, 0, E::kTooLarge},
      {"0001234.5", 9, 4, true, 12345000, E::kNone},  // leading zeros take no digit
      {"1,234,567.5", 9, 2, true, 123456750, E::kNone},
      {"-12.5", 9, 2, true, -1250, E::kNone},
      {"-12.5", 9, 2, false, 0, E::kNegative},
      {"-0", 9, 2, false, 0, E::kNone},
      {"+3", 9, 2, true, 300, E::kNone},
      {"  7  ", 9, 2, true, 700, E::kNone},
      {".5", 9, 2, true, 50, E::kNone},
      {"5.", 9, 2, true, 500, E::kNone},
      {"", 9, 2, true, 0, E::kEmpty},
      {"   ", 9, 2, true, 0, E::kEmpty},
      {"-", 9, 2, true, 0, E::kSyntax},
      {".", 9, 2, true, 0, E::kSyntax},
      {"1.2.3", 9, 2, true, 0, E::kSyntax},
      {",5", 9, 2, true, 0, E::kSyntax},
      {"1,5", 9, 2, true, 0, E::kSyntax},  // not a thousands separator: never read as 15
      {"1,2345", 9, 2, true, 0, E::kSyntax},
      {"1,23.5", 9, 2, true, 0, E::kSyntax},
      {"1,,234", 9, 2, true, 0, E::kSyntax},
      {"1.5,0", 9, 2, true, 0, E::kSyntax},
      {"1 000", 9, 2, true, 0, E::kSyntax},
      {"12a", 9, 2, true, 0, E::kSyntax},
      {"--1", 9, 2, true, 0, E::kSyntax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ParsedUnits p = parse_units(c.text, c.precision, c.scale, c.allow_negative);
    EXPECT_EQ(p.error, c.error);
    if (c.error == E::kNone) {
      EXPECT_EQ(p.units, c.units);
    }
  }
  EXPECT_FALSE(Shares::parse("0.00001"));
  EXPECT_STREQ(dec_error_text(DecError::kTooLarge), "Value too large for field");
}

TEST(Decimal, FormatsPlainDigits) {
  EXPECT_EQ(format_units(-123456, 4), "-12.3456");
  EXPECT_EQ(format_units(5, 2), "0.05");
  EXPECT_EQ(format_units(0, 2), "0.00");
  EXPECT_EQ(Shares::from_units(Shares::kMaxUnits).to_string(), "9999999.9999");
  EXPECT_EQ(Money::parse(Money::from_units(-1).to_string()), Money::from_units(-1));
}

}  // namespace
}  // namespace quorix
