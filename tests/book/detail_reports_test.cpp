#include "book/reports/detail_reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "book/report_records.h"
#include "book/state/types.h"
#include "book/trades/purchases.h"
#include "support/golden_text.h"

namespace quorix {
using test::d;
using test::m;
using test::matches_golden_text;
using test::pr;
using test::sh;
namespace {

// The detail reports' records (report_records.h).
class DetailReports : public test::ReportRecords {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    detail_records();
  }
};

// Three lots of AAA (a loss among them) whose totals go onto a second page; BBB and CCC print nothing.
TEST_F(DetailReports, OpenLots) {
  EXPECT_TRUE(matches_golden_text(print(Report::kOpenDetail), "open_detail"));
}

// The three lots sold on 6/15/26 end with their subtotal; the single lot of 3/10/25 has none.
TEST_F(DetailReports, ClosedLots) {
  EXPECT_TRUE(matches_golden_text(print(Report::kClosedDetail), "closed_detail"));
}

// Within 2026 only the three lots of 6/15/26 are listed, and the header names the range.
TEST_F(DetailReports, ClosedLotsOfARange) {
  EXPECT_TRUE(matches_golden_text(print(Report::kClosedDetail, d(2026, 1, 1), d(2026, 12, 31)),
                                  "closed_detail_range"));
}

// The fee has no per-share figure; STCG counts in both capital-gain totals.
TEST_F(DetailReports, Distributions) {
  EXPECT_TRUE(matches_golden_text(print(Report::kDistrDetail), "distr_detail"));
}

// "Append Reports": "N" replaces what the file held, "Y" keeps it before the new text.
TEST_F(DetailReports, AppendSettingBothWays) {
  const std::string alone = print(Report::kDistrDetail);
  const std::string old = "an older report\r\n";
  for (char append : {'N', 'Y'}) {
    std::ofstream(dir.path() / "REPORT.TXT", std::ios::binary) << old;
    book->settings.append_reports = append == 'Y';
    EXPECT_EQ(print(Report::kDistrDetail), append == 'Y' ? old + alone : alone) << append;
  }
}

// With a range, a lot bought the day before it is left out and one bought on its last day is listed.
TEST_F(DetailReports, RangeTakesItsLastDayAndNotTheDayBefore) {
  const std::string text = print(Report::kOpenDetail, d(2026, 1, 16), d(2026, 12, 1));
  EXPECT_EQ(text.find("01/15/26"), std::string::npos);
  EXPECT_NE(text.find("12/01/26"), std::string::npos);
  EXPECT_NE(text.find("01/16/26 to 12/01/26"), std::string::npos);
}

// Each selected security is named on the progress line as its records print, the report's label before it.
TEST_F(DetailReports, ProgressNamesEachSelectedSecurity) {
  ReportJob job;
  job.device = kFileDevice;
  job.file = "REPORT.TXT";
  job.code = Report::kClosedDetail;
  std::vector<std::string> shown;
  const ReportProgress progress = [&](const ReportProgressLine& l, const Str<5>& symbol) {
    std::string line = l.label;
    line += symbol.str();
    line += ' ';
    line += std::to_string(l.label_col);
    line += ' ';
    line += std::to_string(l.symbol_col);
    shown.push_back(line);
  };
  EXPECT_EQ(run_report(*book, job, state, {}, progress).kind, ReportOutcome::Kind::kPrinted);
  EXPECT_EQ(shown, (std::vector<std::string>{"Processing Closed Records (AAA 23 50",
                                             "Processing Closed Records (BBB 23 50"}));
}

TEST_F(DetailReports, EscapeStopsWithoutTheClosingLine) {
  ReportJob job;
  job.device = kFileDevice;
  job.file = "REPORT.TXT";
  job.code = Report::kClosedDetail;
  int polls = 0;
  EXPECT_EQ(run_report(*book, job, state, [&polls] { return ++polls == 3; }).kind,
            ReportOutcome::Kind::kAborted);
  const std::string text = file_text();
  EXPECT_NE(text.find("Closed Shares"), std::string::npos);
  EXPECT_EQ(text.find("End of Report"), std::string::npos);
}

// What a report meets that it cannot handle ends the job with the stop message, never the program.
TEST_F(DetailReports, AnExceptionEndsTheJobWithTheStopMessage) {
  ReportJob job;
  job.device = kFileDevice;
  job.file = "REPORT.TXT";
  job.code = Report::kClosedDetail;
  const AbortCheck failing = []() -> bool { throw std::runtime_error("out of memory"); };
  EXPECT_EQ(run_report(*book, job, state, failing).kind, ReportOutcome::Kind::kFailed);
  EXPECT_EQ(stops, std::vector<std::string>{"Report : out of memory"});
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "REPORT.TXT"));
}

// The sell report of a sale of 112 shares over the three lots of AAA, before it is written.
TEST_F(DetailReports, SellReport) {
  Sale sale;
  sale.method = "FIFO";
  sale.symbol = "AAA";
  sale.date = d(2026, 12, 18);
  sale.shares = sh("112");
  sale.price = pr("30");
  sale.amount = m("3360.00");
  sale.commission = m("20.00");
  book->SEC = book->data()
                  .sec
                  .find([] {
                    SecRec k;
                    k.SYMBOL = "AAA";
                    return k;
                  }())
                  .record;
  const std::optional<SaleList> list = match_sale(*book, sale);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->entries.size(), 3u);
  state.sale = &sale;
  state.sale_list = &*list;
  EXPECT_TRUE(matches_golden_text(print(Report::kSell, 0, 0, sale.date, sale.price.to_double()), "sell"));
}

// An empty sale list prints the header, the totals and the closing line; a gain of exactly 0 is a loss.
TEST_F(DetailReports, SellReportOfAnEmptySale) {
  Sale sale;
  SaleList list;
  list.security.SYMBOL = "BBB";
  list.security.NAME = "Bravo Holdings";
  state.sale = &sale;
  state.sale_list = &list;
  EXPECT_TRUE(matches_golden_text(print(Report::kSell, 0, 0, d(2026, 12, 18), 12.5), "sell_empty"));
}

TEST_F(DetailReports, SellReportWithoutASaleIsNotAvailable) {
  ReportJob job;
  job.code = Report::kSell;
  EXPECT_EQ(run_report(*book, job, state).kind, ReportOutcome::Kind::kNotAvailable);
}

}  // namespace
}  // namespace quorix
