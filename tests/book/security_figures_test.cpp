/*
 * Checks the figures worked out for one security from its open shares, its cost, a price and a
 * gain that the caller supplies, and the totals summed over several securities. Small helpers turn
 * text into exact amounts, so expected values compare without rounding noise. The totals are added
 * to and then taken back from, and must return to what they were.
 */
#include "book/figures/security_figures.h"

#include <gtest/gtest.h>

namespace quorix {
namespace {

// The text must parse, since the result is used unchecked.
Money m(const char* s) {
  return *Money::parse(s);
}
Price p(const char* s) {
  return *Price::parse(s);
}

SecRec holding(const char* shares, const char* amount) {
  SecRec s;
  s.SYMBOL = "IBM";
  s.OPN_SHARES = *Shares::parse(shares);
  s.OPN_AMT = m(amount);
  return s;
}

// First case traced: 100 shares at 12.3456 give 1234.56, 1000.00 / 100 gives the average 10.0000,
// and the gain passed in, 209.56, is 20.956 percent of the cost.
TEST(SecurityFigures, OneSecurity) {
  const struct {
    const char* shares;
    const char* amount;
    const char* price;
    const char* gain;
    const char* value;  // expected
    const char* avg;
    double pct;
  } cases[] = {
      {"100", "1000.00", "12.3456", "209.56", "1234.56", "10.0000", 20.956},
      {"3", "100.00", "33.3350", "0.00", "100.01", "33.3333", 0},  // value rounded half away from zero
      {"0", "0.00", "12.0000", "0.00", "0.00", "0.0000", 0},       // no open shares: no division fails
      {"10", "250.00", "0.0000", "-262.50", "0.00", "25.0000",
       -105.0},                                              // no price: the gain is the cost alone
      {"2", "0.00", "1.0000", "2.00", "2.00", "0.0000", 0},  // no cost: percentage 0
  };
  for (const auto& c : cases) {
    const SecFigures f = sec_figures(holding(c.shares, c.amount), p(c.price), 77, 2.5, m(c.gain));
    EXPECT_EQ(f.value, m(c.value)) << c.shares << " " << c.price;
    EXPECT_EQ(f.avg_price, p(c.avg)) << c.shares << " " << c.amount;
    EXPECT_DOUBLE_EQ(f.gain_pct, c.pct) << c.gain << " " << c.amount;
    EXPECT_EQ(f.cost, m(c.amount));
    EXPECT_EQ(f.price, p(c.price));
    EXPECT_EQ(f.price_date, 77);
    EXPECT_EQ(f.yield, 2.5);
  }
}

TEST(SecurityFigures, TotalsTakeBackExactlyWhatTheyGot) {
  const SecFigures a = sec_figures(holding("100", "1000.10"), p("12.3456"), 1, 0, m("209.56"));
  const SecFigures b = sec_figures(holding("3", "100.20"), p("0.1"), 1, 0, m("-99.90"));
  SecTotals t;
  t.add(a);
  t.add(b);
  EXPECT_EQ(t.value, m("1234.86"));
  EXPECT_EQ(t.gain, m("109.66"));
  EXPECT_EQ(t.cost, m("1100.30"));
  EXPECT_DOUBLE_EQ(t.gain_pct(), 109.66 / 1100.30 * 100);
  t.remove(b);
  EXPECT_EQ(t.value, a.value);
  EXPECT_EQ(t.gain, a.gain);
  EXPECT_EQ(t.cost, a.cost);
  t.remove(a);
  // With the cost back at zero the percentage is 0, not a failed division.
  EXPECT_EQ(t.gain_pct(), 0);
  EXPECT_STREQ(gain_word(t.gain), "Gain");
  EXPECT_STREQ(gain_word(m("-0.01")), "Loss");
}

}  // namespace
}  // namespace quorix
