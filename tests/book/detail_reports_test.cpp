#include "book/detail_reports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "book/purchases.h"
#include "book/report_fixture.h"
#include "book/types.h"
#include "support/golden_text.h"

namespace quorix {
using test::d;
using test::m;
using test::matches_golden_text;
using test::pr;
using test::sh;
namespace {

// Three tagged securities (one without any record) and an untagged one, on short pages so that a listing
// breaks inside a security. Today is 12/20/2026 and the holding period a year.
class DetailReports : public test::ReportFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    BLD_SEC_TYPE(*book);
    BLD_DIS_TYPE(*book);
    book->settings.hold_days = 365;
    book->settings.lines_per_page = 16;
    book->settings.line_draw = 'N';
    book->settings.append_reports = 'N';
    security("AAA", "Alpha Corp", "12-345", true);
    security("BBB", "Bravo Holdings", "", true);
    security("CCC", "Charlie Untagged", "", false);
    lot("AAA", d(2020, 6, 1), "100", "10", "1000.00", "10.00", "OLD LOT");
    lot("AAA", d(2026, 1, 15), "10", "20", "200.00", "5.00", "");
    lot("AAA", d(2026, 12, 1), "5", "40", "200.00", "0.00", "DEAR");
    lot("CCC", d(2026, 1, 1), "1", "1", "1.00", "0.00", "");
    price("AAA", d(2026, 12, 10), "30");
    closed("AAA", d(2025, 3, 10), d(2020, 1, 5), "N", "50", "15", "750.00", "7.50", "10", "500.00", "5.00");
    closed("AAA", d(2026, 6, 15), d(2019, 2, 1), "N", "20", "12", "240.00", "2.00", "8", "160.00", "3.00");
    closed("AAA", d(2026, 6, 15), d(2025, 9, 1), "Y", "10", "12", "120.00", "1.00", "15", "150.00", "2.00");
    closed("AAA", d(2026, 6, 15), d(2026, 1, 2), "Y", "5", "12", "60.00", "0.50", "11", "55.00", "1.00");
    closed("CCC", d(2026, 6, 15), d(2026, 1, 1), "Y", "1", "2", "2.00", "0.00", "1", "1.00", "0.00");
    distr("AAA", d(2025, 12, 31), "DIV", "12.50", "0.125", "Q4");
    distr("AAA", d(2026, 3, 31), "STCG", "4.00", "0.04", "");
    distr("AAA", d(2026, 6, 30), "LTCG", "6.00", "0.06", "");
    distr("AAA", d(2026, 9, 30), "FEE", "1.50", "0.015", "ACCOUNT FEE");
    distr("CCC", d(2026, 9, 30), "DIV", "1.00", "0.01", "");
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
    book->settings.append_reports = append;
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
