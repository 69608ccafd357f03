/*
 * Checks the return and gain figures: percentages rounded to two decimals, the realised gain in
 * exact money, and the open gain of a holding. The first tests pass plain amounts; the open gain
 * needs the book fixture, because its price comes from the price file.
 */
#include "book/figures/calc.h"

#include <gtest/gtest.h>

#include "support/book_fixture.h"

namespace quorix {
namespace {

Money money(const char* s) {
  return Money::parse(s).value();
}

TEST(Calc, ReturnsAndYieldsRoundHalvesAwayFromZeroAndDivideByZeroAsZero) {
  // Income counts towards the return: (12 + 0.5 - 10) / 10 = 25.00 %. The yield cases agree with 4
  // x 0.25 / 40 = 2.50 %.
  struct Case {
    double got, want;
  } cases[] = {
      {CALC_TOT_RET(10, 12, 0.5), 25.00},     {CALC_TOT_RET(0, 12, 0.5), 0},
      {CALC_TOT_RET(100, 112.345, 0), 12.35}, {CALC_TOT_RET(100, 87.655, 0), -12.35},
      {CALC_YIELD(40, 4, 0.25), 2.50},        {CALC_YIELD(0, 4, 0.25), 0},
      {CALC_YIELD(3, 1, 0.1), 3.33},          {CALC_YIELD(40, 0, 0.25), 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.got, c.want);
}

TEST(Calc, RealisedGainIsExact) {
  // Both smaller amounts reduce the gain: 1500 - 1000 - 20 - 15 = 465.
  EXPECT_EQ(CALC_CGAIN(money("1500"), money("1000"), money("20"), money("15")), money("465"));
  EXPECT_EQ(CALC_CGAIN(money("0.01"), money("0.02"), money("0"), money("0")), money("-0.01"));
}

class OpenGain : public test::BookFixture {};

TEST_F(OpenGain, AtTheLatestPriceOrAtZeroWithoutOne) {
  const Shares shares = Shares::whole(100);
  // Without a price the market value is 0: 0 - 1000 - 25 = -1025.
  EXPECT_EQ(CALC_OGAIN(*book, "XYZ", shares, money("1000"), money("25")), money("-1025"));
  book->PRC = PrcRec{"XYZ", make_date(2026, 1, 2), Price::parse("12.3456").value()};
  ASSERT_EQ(book->data().prc.add(), Rc::kOk);
  // The older price is added last, so taking the newest record instead of the newest date would
  // fail.
  book->PRC = PrcRec{"XYZ", make_date(2025, 1, 2), Price::parse("99").value()};
  ASSERT_EQ(book->data().prc.add(), Rc::kOk);
  // Market value 1234.56 (1234.56 exactly at 4 decimals times 100), gain 209.56.
  EXPECT_EQ(CALC_OGAIN(*book, "XYZ", shares, money("1000"), money("25")), money("209.56"));
  // Half a cent in the market value rounds away from zero: 50 x 0.0001 = 0.005 -> 0.01.
  EXPECT_EQ(open_gain_at(Price::parse("0.0001").value(), Shares::parse("50").value(), Money{}, Money{}),
            money("0.01"));
}

}  // namespace
}  // namespace quorix
