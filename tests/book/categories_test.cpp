/*
 * Checks how a security's open position is split into a short-term and a long-term category. The
 * flag in the security record tells which categories have had sales, and that decides whether a
 * lot changes category at its own cost or at the average of the one it leaves. The resulting
 * CategoryMove is then taken from or added to the short-term totals, while the lot ranges select
 * by purchase date which lots move. All of it works on records in memory, with no data files.
 */
#include "book/trades/categories.h"

#include <gtest/gtest.h>

#include "book/state/checks.h"

namespace quorix {

namespace {

Shares sh(const char* s) {
  return *Shares::parse(s);
}
Money m(const char* s) {
  return *Money::parse(s);
}

SecRec dcat(int flag = 0) {
  SecRec sec;
  sec.SELL_METHOD = "DCAT";
  sec.DCAT_SEL_FLG = flag;
  return sec;
}

TEST(CategoryFlagsTest, MarkingAndAskingEachCategory) {
  // 1 stands for short-term sales, 2 for long-term and 3 for both, so a mark adds to what is
  // there: 2 marked short term becomes 3, while 1 stays 1. The row with 7 shows that the values
  // are compared whole, as a test of single bits would report both categories sold.
  struct Case {
    int before;
    int after_st, after_lt;  // DCAT_ST_SFLG, DCAT_LT_SFLG
    bool st_sold, lt_sold;   // DCAT_ST_GFLG, DCAT_LT_GFLG
  } cases[] = {
      {0, 1, 2, 0, 0}, {1, 1, 3, 1, 0}, {2, 3, 2, 0, 1},
      {3, 3, 3, 1, 1}, {7, 7, 7, 0, 0},  // not a flag value: left alone, no category counts as sold
  };
  for (const Case& c : cases) {
    // The setters change the record in place, so each gets its own copy with the starting flag.
    SecRec st = dcat(c.before), lt = dcat(c.before);
    DCAT_ST_SFLG(st);
    DCAT_LT_SFLG(lt);
    EXPECT_EQ(st.DCAT_SEL_FLG, c.after_st) << c.before;
    EXPECT_EQ(lt.DCAT_SEL_FLG, c.after_lt) << c.before;
    EXPECT_EQ(DCAT_ST_GFLG(dcat(c.before)), c.st_sold) << c.before;
    EXPECT_EQ(DCAT_LT_GFLG(dcat(c.before)), c.lt_sold) << c.before;
    EXPECT_EQ(GET_SOLD(dcat(c.before), true), c.st_sold) << c.before;
    EXPECT_EQ(GET_SOLD(dcat(c.before), false), c.lt_sold) << c.before;
  }
}

TEST(CategoryFlagsTest, SetSoldPicksTheCategoryForDcatOnly) {
  SecRec sec = dcat();
  SET_SOLD(sec, true);
  EXPECT_EQ(sec.DCAT_SEL_FLG, 1);
  EXPECT_FALSE(GET_SOLD(sec, false));  // what the forms ask: the long-term category
  SET_SOLD(sec, false);
  EXPECT_EQ(sec.DCAT_SEL_FLG, 3);
  CLR_SOLD(sec);
  EXPECT_EQ(sec.DCAT_SEL_FLG, 0);

  SecRec scat;
  scat.SELL_METHOD = "SCAT";
  EXPECT_FALSE(GET_SOLD(scat, false));
  SET_SOLD(scat, true);
  // The same call gave 1 for "DCAT". Without categories the term is ignored and both marks are
  // set, so either question is answered with yes.
  EXPECT_EQ(scat.DCAT_SEL_FLG, 3);
  EXPECT_TRUE(GET_SOLD(scat, false));
  EXPECT_TRUE(GET_SOLD(scat, true));
  scat.DCAT_SEL_FLG = 1;  // any non-zero value means sales for a method without categories
  EXPECT_TRUE(GET_SOLD(scat, false));
}

// Only the short-term totals are stored beside the open ones. The long-term side is the
// difference: 10 - 3 = 7 shares and 1000.00 - 100.00 = 900.00.
TEST(CategoryPricesTest, AveragesOfEachCategoryRoundedHalfAway) {
  SecRec sec = dcat();
  sec.OPN_SHARES = sh("10");
  sec.OPN_AMT = m("1000.00");
  sec.ST_OPN_SHARE = sh("3");
  sec.ST_OPN_AMT = m("100.00");
  EXPECT_EQ(DCAT_ST_PRC(sec).to_string(), "33.3333");
  EXPECT_EQ(DCAT_LT_PRC(sec).to_string(), "128.5714");  // 900.00 / 7
  EXPECT_EQ(scat_price(sec).to_string(), "100.0000");

  sec.ST_OPN_SHARE = sh("8");
  sec.ST_OPN_AMT = m("0.01");  // 0.00125: a half
  EXPECT_EQ(DCAT_ST_PRC(sec).to_string(), "0.0013");
  sec.OPN_SHARES = sh("16");
  sec.OPN_AMT = m("0.03");  // (0.03 - 0.01) / 8 = 0.0025
  EXPECT_EQ(DCAT_LT_PRC(sec).to_string(), "0.0025");

  // A category without shares has no average and does not fail.
  SecRec empty = dcat();
  // An amount without shares, so that the zero must come from the missing shares and not from a
  // zero amount.
  empty.OPN_AMT = m("5.00");
  EXPECT_TRUE(DCAT_ST_PRC(empty).is_zero());
  EXPECT_TRUE(DCAT_LT_PRC(empty).is_zero());
  EXPECT_TRUE(scat_price(empty).is_zero());
}

TEST(CategoryMoveTest, ALotMovesAtItsOwnCostUntilItsCategoryHasHadSales) {
  OpnRec lot;
  lot.SHARES = sh("3");
  lot.AMT = m("30.00");
  // The commission moves as the lot's own 1.25 in every case below; sales in the category change
  // only how the amount is valued.
  lot.COMM = Comm::from_units(125);
  // Only the flag of the category being left matters: with flag 2 a lot leaving short term keeps
  // its 30.00, as the sales were long term. With flag 1 it leaves at 3 x 15.7143 = 47.14, and a
  // lot leaving long term after sales there goes at 3 x 30.0000 = 90.00.
  struct Case {
    int flag;
    bool leaves_short_term;
    const char* amt;
  } cases[] = {
      // Short-term average 110.00 / 7 = 15.7143, long-term (500.00 - 110.00) / 13 = 30.0000.
      {0, true, "30.00"},  {2, true, "30.00"},  {1, true, "47.14"},  {3, true, "47.14"},
      {0, false, "30.00"}, {1, false, "30.00"}, {2, false, "90.00"}, {3, false, "90.00"},
  };
  for (const Case& c : cases) {
    SecRec sec = dcat(c.flag);
    sec.OPN_SHARES = sh("20");
    sec.OPN_AMT = m("500.00");
    sec.ST_OPN_SHARE = sh("7");
    sec.ST_OPN_AMT = m("110.00");
    const CategoryMove moved = lot_move(sec, lot, c.leaves_short_term);
    EXPECT_EQ(moved, (CategoryMove{sh("3"), m(c.amt), m("1.25")})) << c.flag << " " << c.leaves_short_term;
  }
}

TEST(CategoryMoveTest, NoShortTermShareLeftMeansNoAmountOrCommissionLeft) {
  SecRec sec = dcat();
  sec.ST_OPN_SHARE = sh("3");
  sec.ST_OPN_AMT = m("10.00");
  sec.ST_OPN_COMM = m("2.00");
  take_from_short_term(sec, CategoryMove{sh("1"), m("3.33"), m("0.50")});
  EXPECT_EQ(sec.ST_OPN_SHARE, sh("2"));
  EXPECT_EQ(sec.ST_OPN_AMT, m("6.67"));
  EXPECT_EQ(sec.ST_OPN_COMM, m("1.50"));
  // Plain subtraction would leave 0.01 of the amount and 0.50 of the commission; with the last
  // share gone both are set to zero.
  take_from_short_term(sec, CategoryMove{sh("2"), m("6.66"), m("1.00")});
  EXPECT_TRUE(sec.ST_OPN_SHARE.is_zero());
  EXPECT_TRUE(sec.ST_OPN_AMT.is_zero());
  EXPECT_TRUE(sec.ST_OPN_COMM.is_zero());

  add_to_short_term(sec, CategoryMove{sh("1.5"), m("12.34"), m("0.99")});
  EXPECT_EQ(sec.ST_OPN_SHARE, sh("1.5"));
  EXPECT_EQ(sec.ST_OPN_AMT, m("12.34"));
  EXPECT_EQ(sec.ST_OPN_COMM, m("0.99"));
}

// The lots that a migration moves are exactly those short term as of the categories' date and long term as
// of the new one; at a change of the period, those whose term differs under the two periods.
TEST(CategoryLotsTest, RangesMatchTheHoldingPeriodTest) {
  const Date mig = make_date(2026, 6, 1);
  // With 0 days later both dates give the same answer, and with a period of 0 no lot is ever short
  // term, so those ranges must contain no day.
  struct Migration {
    int hold_days;
    int days_later;
  } migrations[] = {{365, 1}, {365, 200}, {365, 800}, {30, 45}, {1, 1}, {365, 0}, {365, -10}, {0, 50}};
  for (const Migration& c : migrations) {
    const LotRange r = migration_lots(mig, mig + c.days_later, c.hold_days);
    // Each purchase day is compared with the direct test. The scan starts well beyond the longest
    // period used, 365 days here and 999 below, so days outside the range are checked too.
    for (Date d = mig - 1200; d <= mig + 30; ++d) {
      const bool moves = short_term(d, mig, c.hold_days) && !short_term(d, mig + c.days_later, c.hold_days);
      ASSERT_EQ(r.contains(d), moves) << "N " << c.hold_days << " +" << c.days_later << " lot " << d - mig;
    }
  }
  struct Change {
    int old_days, new_days;
  } changes[] = {{365, 730}, {365, 180}, {365, 0}, {0, 365}, {1, 2}, {999, 1}};
  for (const Change& c : changes) {
    const LotRange r = period_change_lots(mig, c.old_days, c.new_days);
    for (Date d = mig - 1200; d <= mig + 30; ++d) {
      // Either direction counts: from 365 to 180 days the lots held 181 to 365 days change
      // category, and from 180 to 365 the same lots would come back.
      const bool moves = short_term(d, mig, c.old_days) != short_term(d, mig, c.new_days);
      ASSERT_EQ(r.contains(d), moves) << c.old_days << " -> " << c.new_days << " lot " << d - mig;
    }
  }
  EXPECT_TRUE(period_change_lots(mig, 365, 365).empty());

  // Held exactly N days is still short term.
  const LotRange next_day = migration_lots(mig, mig + 1, 365);
  // A lot bought on mig - 365 is held 366 days one day later, so this single day moves; first and
  // last both belong to the range.
  EXPECT_EQ(next_day.first, mig - 365);
  EXPECT_EQ(next_day.last, mig - 365);
}

}  // namespace
}  // namespace quorix
