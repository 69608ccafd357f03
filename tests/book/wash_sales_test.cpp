#include "book/tax/wash_sales.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/report_fixture.h"

namespace quorix {
using test::d;
using test::m;
using test::sh;
namespace {

// One security's records, built in memory: purchases still open, sales as their closed lots, splits.
struct History {
  SecurityHistory h;
  explicit History(const char* method = "FIFO") {
    h.security.SYMBOL = "ACME";
    h.security.SELL_METHOD = method;
  }
  History& open(Date bought, const char* shares, const char* cost) {
    OpnRec o;
    o.SYMBOL = "ACME";
    o.DATE = bought;
    o.SHARES = sh(shares);
    o.AMT = m(cost);
    h.open.push_back(o);
    return *this;
  }
  History& sold(Date on, Date bought, const char* shares, const char* proceeds, const char* cost) {
    ClsRec c;
    c.SYMBOL = "ACME";
    c.DATE = on;
    c.OPN_DATE = bought;
    c.ST_FLAG = on - bought <= 365 ? "Y" : "N";
    c.SHARES = sh(shares);
    c.AMT = m(proceeds);
    c.OPN_AMT = m(cost);
    h.closed.push_back(c);
    return *this;
  }
  History& split(Date on, int old_shares, int new_shares) {
    h.splits.push_back({Str<5>("ACME"), on, SplitRatio::whole(old_shares), SplitRatio::whole(new_shares)});
    return *this;
  }
  std::vector<TaxRow> rows() const { return tax_rows(h, 365); }
};

// What a row shows on the form, as text: "100 01/02/24-03/01/24 800.00 1000.00 W 200.00 0.00 short".
std::string shown(const TaxRow& r) {
  std::string s = r.shares.to_string() + " " + std::to_string(r.acquired) + "-" + std::to_string(r.sold);
  s += " " + r.proceeds.to_string() + " " + r.cost.to_string();
  s += r.wash ? " W " + r.disallowed.to_string() : std::string(" -");
  s += " " + r.gain().to_string() + (r.short_term ? " short" : " long");
  return s;
}

std::string row(const char* shares, Date acquired, Date sold, const char* proceeds, const char* cost,
                const char* disallowed, const char* gain, bool short_term = true) {
  TaxRow r;
  r.shares = sh(shares);
  r.acquired = acquired;
  r.sold = sold;
  r.proceeds = m(proceeds);
  r.cost = m(cost);
  r.wash = disallowed != nullptr;
  if (disallowed) r.disallowed = m(disallowed);
  r.short_term = short_term;
  EXPECT_EQ(r.gain(), m(gain)) << "the expected row's own figures";
  return shown(r);
}

std::vector<std::string> shown(const std::vector<TaxRow>& rows) {
  std::vector<std::string> out;
  for (const TaxRow& r : rows) out.push_back(shown(r));
  return out;
}

const Date kBought = d(2024, 1, 2);
const Date kSold = d(2024, 3, 1);

// A loss of 200.00 on 100 shares sold 03/01/24; a purchase of 100 shares `offset` days from the sale.
TEST(WashSales, ReplacementWithinThirtyDaysEitherSideBothEndsInclusive) {
  struct Case {
    int offset;
    bool wash;
  };
  for (const Case c : {Case{-10, true}, Case{10, true}, Case{-30, true}, Case{30, true}, Case{0, true},
                       Case{-31, false}, Case{31, false}}) {
    History h;
    h.sold(kSold, kBought, "100", "800.00", "1000.00").open(kSold + c.offset, "100", "900.00");
    const std::vector<TaxRow> rows = h.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].wash, c.wash) << c.offset;
    EXPECT_EQ(rows[0].disallowed, c.wash ? m("200.00") : Money()) << c.offset;
    if (c.wash) {
      ASSERT_EQ(rows[0].replacements.size(), 1u);
      EXPECT_EQ(rows[0].replacements[0].purchased, kSold + c.offset);
      EXPECT_EQ(rows[0].replacements[0].shares, sh("100"));
    }
  }
}

// The replacement shares carry the disallowed loss and the sold shares' purchase date into their own sale.
TEST(WashSales, ReplacementSharesSoldLaterCarryBasisAndHoldingPeriod) {
  const Date rebuy = kSold + 10;
  const Date later = d(2024, 6, 3);
  History h;
  h.sold(kSold, kBought, "100", "800.00", "1000.00").sold(later, rebuy, "100", "1000.00", "900.00");
  EXPECT_EQ(shown(h.rows()), (std::vector<std::string>{
                                 row("100", kBought, kSold, "800.00", "1000.00", "200.00", "0.00"),
                                 row("100", kBought, later, "1000.00", "1100.00", nullptr, "-100.00"),
                             }));
}

// 30 shares sold at a loss of 100.01, 10 bought back: 100.01 x 10 / 30 = 33.3367, disallowed 33.34.
TEST(WashSales, PartialReplacementIsRoundedToTheCent) {
  History h;
  h.sold(kSold, kBought, "30", "200.00", "300.01").open(kSold + 5, "10", "100.00");
  EXPECT_EQ(shown(h.rows()),
            (std::vector<std::string>{row("30", kBought, kSold, "200.00", "300.01", "33.34", "-66.67")}));
}

// A loss of 0.01 on 100 shares, 10 bought back: 0.001 rounds to no cent, so no wash sale, yet those 10 shares
// were taken. The next loss sale, 5 days after their purchase, finds none left.
TEST(WashSales, ReplacementOfALossThatRoundsToNothingIsTakenAllTheSame) {
  const Date rebuy = kSold + 5;
  const Date next = kSold + 10;
  History h;
  h.sold(kSold, kBought, "100", "999.99", "1000.00")
      .open(rebuy, "10", "100.00")
      .sold(next, kBought, "100", "800.00", "1000.00");
  EXPECT_EQ(shown(h.rows()), (std::vector<std::string>{
                                 row("100", kBought, kSold, "999.99", "1000.00", nullptr, "-0.01"),
                                 row("100", kBought, next, "800.00", "1000.00", nullptr, "-200.00"),
                             }));
}

// 100 shares sold at a loss, 150 bought back: a later sale of all 150 takes the 100 adjusted ones first (a
// row of their own) and then the 50 others as they were.
TEST(WashSales, AdjustedSharesOfAPurchaseAreSoldFirst) {
  const Date rebuy = kSold + 5;
  const Date later = d(2024, 9, 3);
  History h;
  h.sold(kSold, kBought, "100", "800.00", "1000.00").sold(later, rebuy, "150", "1800.00", "1500.00");
  EXPECT_EQ(shown(h.rows()), (std::vector<std::string>{
                                 row("100", kBought, kSold, "800.00", "1000.00", "200.00", "0.00"),
                                 row("100", kBought, later, "1200.00", "1200.00", nullptr, "0.00"),
                                 row("50", rebuy, later, "600.00", "500.00", nullptr, "100.00"),
                             }));
}

// Loss, buy back, sell the new shares at a loss, buy back, sell again: the first shares' purchase date
// (06/01/22) follows the chain over the year end, so the last sale is long term; each loss carries the one
// before it.
TEST(WashSales, ChainOfThreeSalesAcrossTheYearEnd) {
  const Date first = d(2022, 6, 1);
  const Date s1 = d(2023, 12, 20), b1 = d(2023, 12, 28);
  const Date s2 = d(2024, 1, 10), b2 = d(2024, 1, 15);
  const Date s3 = d(2024, 2, 20);
  History h;
  h.sold(s1, first, "100", "900.00", "1000.00")
      .sold(s2, b1, "100", "850.00", "920.00")
      .sold(s3, b2, "100", "800.00", "860.00");
  EXPECT_EQ(shown(h.rows()), (std::vector<std::string>{
                                 row("100", first, s1, "900.00", "1000.00", "100.00", "0.00", false),
                                 row("100", first, s2, "850.00", "1020.00", "170.00", "0.00", false),
                                 row("100", first, s3, "800.00", "1030.00", nullptr, "-230.00", false),
                             }));
}

TEST(WashSales, GainIsNeverAWashAndTheSupplyingPurchaseIsNoReplacement) {
  History gain;
  gain.sold(kSold, kBought, "100", "1200.00", "1000.00").open(kSold + 3, "100", "1100.00");
  EXPECT_FALSE(gain.rows().at(0).wash);
  // Half of a purchase of 02/20 sold at a loss: its other half is no replacement.
  History supplier;
  supplier.sold(kSold, kSold - 10, "50", "400.00", "500.00").open(kSold - 10, "50", "500.00");
  EXPECT_FALSE(supplier.rows().at(0).wash);
  // Shares bought within the window but sold before the loss sale are no replacement either.
  History gone;
  gone.sold(kSold - 5, kSold - 20, "100", "1100.00", "1000.00")
      .sold(kSold, kBought, "100", "800.00", "1000.00");
  EXPECT_FALSE(gone.rows().at(1).wash);
}

// Two loss sales and one purchase of 150 shares after both: the earlier sale takes 100 of them, the later
// what is left (50 of its 100, half of its loss of 50.00).
TEST(WashSales, EarlierLossSaleTakesTheReplacementFirst) {
  const Date a = d(2024, 1, 2), b = d(2024, 1, 3);
  const Date s1 = d(2024, 3, 1), s2 = d(2024, 3, 5), rebuy = d(2024, 3, 10);
  History h;
  h.sold(s2, b, "100", "950.00", "1000.00")
      .sold(s1, a, "100", "900.00", "1000.00")
      .open(rebuy, "150", "1400.00");
  const std::vector<TaxRow> rows = h.rows();
  EXPECT_EQ(shown(rows), (std::vector<std::string>{
                             row("100", a, s1, "900.00", "1000.00", "100.00", "0.00"),
                             row("100", b, s2, "950.00", "1000.00", "25.00", "-25.00"),
                         }));
  EXPECT_EQ(rows[1].replacements.at(0).shares, sh("50"));
}

// 100 shares sold at a loss of 2.00 each, a 2-for-1 split, 100 new shares bought: they stand for 50 of the
// shares sold, so half the loss is disallowed.
TEST(WashSales, SharesAreCountedAcrossASplit) {
  const Date rebuy = kSold + 9;
  History h;
  h.sold(kSold, kBought, "100", "800.00", "1000.00").split(kSold + 4, 1, 2).open(rebuy, "100", "450.00");
  const std::vector<TaxRow> rows = h.rows();
  EXPECT_EQ(rows.at(0).disallowed, m("100.00"));
  EXPECT_EQ(rows[0].replacements.at(0).shares, sh("50"));
  // The same the other way round: bought before a 1-for-2 split, then sold: 100 shares bought stand for 50
  // of the 50 sold, all of them.
  History back;
  back.open(kSold - 9, "50", "900.00").split(kSold - 4, 2, 1).sold(kSold, kBought, "50", "800.00", "1000.00");
  EXPECT_EQ(back.rows().at(0).disallowed, m("200.00"));
}

// An average-cost fund: the wash sale is shown, but its replacement keeps the pool's own cost and date.
TEST(WashSales, PoolIsNotAdjusted) {
  const Date rebuy = kSold + 10;
  const Date later = d(2024, 6, 3);
  History h("SCAT");
  h.sold(kSold, kBought, "100", "800.00", "1000.00").sold(later, rebuy, "100", "1000.00", "900.00");
  const std::vector<TaxRow> rows = h.rows();
  EXPECT_TRUE(rows.at(0).wash && rows[0].pooled);
  EXPECT_EQ(rows[0].disallowed, m("200.00"));
  EXPECT_EQ(shown(rows[1]), row("100", rebuy, later, "1000.00", "900.00", nullptr, "100.00"));
}

}  // namespace
}  // namespace quorix
