#include "book/reports/holdings_reports.h"

#include <gtest/gtest.h>

#include <string>

#include "book/report_records.h"
#include "book/state/types.h"
#include "support/golden_text.h"

namespace quorix {
using test::d;
using test::m;
using test::matches_golden_text;
using test::sh;
namespace {

// Securities with their open totals set directly, under two filed brokers, one unfiled broker and a filed
// broker without securities. Pages of 16 lines break each listing once. Today is 12/20/2026.
class PortfolioReport : public test::ReportRecords {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    portfolio_records();
  }
  std::string portfolio(bool subtotal) {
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
  EXPECT_TRUE(matches_golden_text(portfolio(false), "portfolio"));
}

// First Broker's two securities and their subtotal; Second Broker's only security is worth 0, so no
// subtotal; DDD's broker is not filed and Third Broker has no securities: neither is listed. The grand total
// covers what was listed.
TEST_F(PortfolioReport, SubtotalledByBroker) {
  EXPECT_TRUE(matches_golden_text(portfolio(true), "portfolio_brokers"));
}

// Two tagged securities with lots, sales and distributions in and outside 2026, and an untagged one. BBB has
// no price history. The holding period is a year, so the lots and sales of 2026 are short term.
class SummaryReport : public test::ReportRecords {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    summary_records();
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
  j.device_chosen = false;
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
