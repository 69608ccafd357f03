#include "book/holdings_reports.h"

#include <gtest/gtest.h>

#include <string>

#include "book/report_fixture.h"
#include "book/types.h"
#include "support/golden_text.h"

namespace quorix {
using test::d;
using test::m;
using test::matches_golden_text;
using test::sh;
namespace {

// Securities with their open totals set directly, under two filed brokers, one unfiled broker and a filed
// broker without securities. Pages of 16 lines break each listing once. Today is 12/20/2026.
class PortfolioReport : public test::ReportFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    portfolio_records();
  }
  std::string portfolio(int subtotal) {
    ReportJob job;
    job.device = kFileDevice;
    job.file = "REPORT.TXT";
    job.code = Report::kPortfolio;
    job.date = d(2026, 12, 1);  // as of: not printed
    job.subtotal = subtotal;
    EXPECT_EQ(run_report(*book, job, state).kind, ReportOutcome::Kind::kPrinted);
    EXPECT_TRUE(stops.empty());
    return file_text();
  }
};

// EEE (no open shares) is left out; AAA gains and yields 8 %, BBB and CCC (no price: worth 0) lose; DDD is
// an IRA. The second page starts with a form feed; the grand total is a gain only above 0.
TEST_F(PortfolioReport, AllSecurities) {
  EXPECT_TRUE(matches_golden_text(portfolio(0), "portfolio"));
}

// First Broker's two securities and their subtotal; Second Broker's only security is worth 0, so no
// subtotal; DDD's broker is not filed and Third Broker has no securities: neither is listed. The grand total
// covers what was listed.
TEST_F(PortfolioReport, SubtotalledByBroker) {
  EXPECT_TRUE(matches_golden_text(portfolio(1), "portfolio_brokers"));
}

// Two tagged securities with lots, sales and distributions in and outside 2026, and an untagged one. BBB has
// no price history. The holding period is a year, so the lots and sales of 2026 are short term.
class SummaryReport : public test::ReportFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    BLD_SEC_TYPE(*book);
    BLD_DIS_TYPE(*book);
    book->settings.hold_days = 365;
    book->settings.line_draw = 'Y';
    book->settings.append_reports = 'N';
    security("AAA", "Alpha Corp", "12-345", true);
    security("BBB", "Bravo No Prices", "", true, "MB");
    security("CCC", "Charlie Untagged", "", false);
    change_security("AAA", [](SecRec& s) { s.DIV_PER_YEAR = 4; });
    lot("AAA", d(2020, 6, 1), "100", "10", "1000.00", "10.00", "");
    lot("AAA", d(2026, 1, 15), "10", "20", "200.00", "5.00", "");
    lot("AAA", d(2026, 12, 1), "5", "40", "200.00", "0.00", "");
    lot("BBB", d(2026, 2, 1), "40", "25", "1000.00", "12.50", "");
    lot("CCC", d(2026, 1, 1), "1", "1", "1.00", "0.00", "");
    price("AAA", d(2025, 12, 31), "18");
    price("AAA", d(2026, 1, 10), "20");
    price("AAA", d(2026, 12, 10), "30");
    price("CCC", d(2026, 12, 10), "2");
    closed("AAA", d(2025, 3, 10), d(2020, 1, 5), "N", "50", "15", "750.00", "7.50", "10", "500.00", "5.00");
    closed("AAA", d(2026, 6, 15), d(2019, 2, 1), "N", "20", "12", "240.00", "2.00", "8", "160.00", "3.00");
    closed("AAA", d(2026, 6, 15), d(2026, 1, 2), "Y", "10", "12", "120.00", "1.00", "15", "150.00", "2.00");
    closed("BBB", d(2026, 8, 1), d(2026, 2, 1), "Y", "10", "20", "200.00", "1.00", "25", "250.00", "3.00");
    distr("AAA", d(2025, 12, 31), "DIV", "12.50", "0.125", "");
    distr("AAA", d(2026, 3, 31), "DIV", "25.00", "0.25", "");
    distr("AAA", d(2026, 6, 30), "STCG", "4.00", "0.04", "");
    distr("AAA", d(2026, 9, 30), "LTCG", "6.00", "0.06", "");
    distr("AAA", d(2026, 10, 31), "FEE", "1.50", "0.015", "");
    distr("BBB", d(2026, 9, 30), "DIV", "8.00", "0.20", "");
  }
  ReportJob job(Date from = 0, Date to = 0) {
    ReportJob j;
    j.device = kFileDevice;
    j.file = "REPORT.TXT";
    j.code = Report::kSummary;
    j.from = from;
    j.to = to;
    return j;
  }
};

// 2026 only: a page per security (BBB: price 0, value 0, total return 0), the grand totals on a third, each
// page after the first starting with a form feed.
TEST_F(SummaryReport, TwoSecuritiesOverARange) {
  EXPECT_TRUE(
      matches_golden_text(print(Report::kSummary, d(2026, 1, 1), d(2026, 12, 31)), "summary_two_range"));
}

// All dates for AAA alone: today's date in the heading, and no grand-totals page.
TEST_F(SummaryReport, OneSecurityHasNoGrandTotals) {
  CLEAR_TAGS(*book);
  SecRec key;
  key.SYMBOL = "AAA";
  TAG_IT(*book, book->data().sec.find(key).pos);
  EXPECT_TRUE(matches_golden_text(print(Report::kSummary), "summary_one"));
}

// Printed from the summary screen (device not chosen), the page shows the screen's figures, not new totals.
TEST_F(SummaryReport, FromTheScreenItPrintsTheFiguresShown) {
  CLEAR_TAGS(*book);
  SecRec key;
  key.SYMBOL = "BBB";
  TAG_IT(*book, book->data().sec.find(key).pos);
  SecTot shown;
  shown.opn.SHARES = sh("123");
  shown.end_price = test::pr("7");
  state.summary = &shown;
  ReportJob j = job();
  j.device_chosen = 0;
  ASSERT_EQ(run_report(*book, j, state).kind, ReportOutcome::Kind::kPrinted);
  const std::string text = file_text();
  EXPECT_NE(text.find("Open : Shares    :        123.0000"), std::string::npos) << text;
  EXPECT_NE(text.find("End Price    :    $7.0000"), std::string::npos) << text;
}

// ESC while the second page is due: the first page stays, no grand totals, no closing line.
TEST_F(SummaryReport, EscapeStopsBetweenSecurities) {
  int polls = 0;
  EXPECT_EQ(run_report(*book, job(), state, [&polls] { return ++polls == 2; }).kind,
            ReportOutcome::Kind::kAborted);
  const std::string text = file_text();
  EXPECT_NE(text.find("Symbol : AAA"), std::string::npos);
  EXPECT_EQ(text.find("Symbol : BBB"), std::string::npos);
  EXPECT_EQ(text.find("Grand Totals"), std::string::npos);
  EXPECT_EQ(text.find("End of Report"), std::string::npos);
}

}  // namespace
}  // namespace quorix
