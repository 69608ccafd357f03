#include "book/reports/tax_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/report_records.h"
#include "book/state/types.h"
#include "support/golden_text.h"

namespace quorix {
using test::d;
using test::m;
using test::matches_golden_text;
namespace {

// The text of `text` at the 1-based columns col .. col + width - 1 of the first line that starts with
// `start`, blanks around it removed; "?" when there is no such line.
std::string field(const std::string& text, const std::string& start, int col, int width) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.starts_with(start)) {
      std::string f = line.size() >= static_cast<size_t>(col) ? line.substr(col - 1, width) : "";
      f.erase(0, f.find_first_not_of(' '));
      f.erase(f.find_last_not_of(' ') + 1);
      return f;
    }
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return "?";
}

class TaxReports : public test::ReportRecords {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    BLD_SEC_TYPE(*book);
    BLD_DIS_TYPE(*book);
    book->settings.line_draw = false;
    book->settings.append_reports = false;
  }
  // Schedule B and then Schedule D of `year` into one file, as TAX_FOR prints them.
  std::string print_both(int year) {
    print(Report::kScheduleB, 0, 0, year);
    book->settings.append_reports = true;
    const std::string text = print(Report::kScheduleD, 0, 0, year);
    book->settings.append_reports = false;
    return text;
  }
  void ira(const char* symbol) {
    change_security(symbol, [](SecRec& s) { s.IRA = "Y"; });
  }
};

// Both worksheets' corner cases for the tax year 2025, on short pages.
class TaxReportPages : public TaxReports {
 protected:
  void SetUp() override {
    TaxReports::SetUp();
    tax_records();
  }
};

// AAA 171 (with 20 of capital gains), BBB "(Non-Taxable)" 81, DDD 11, FFF 30; CCC, EEE and GGG not listed.
// Lines 6 to 10: 293, 50, 81, 131, 162. Pages of 16 lines: two securities a page under the repeated Part II
// heading; the totals take a third page, where the listing has ended and the heading is not repeated.
TEST_F(TaxReportPages, ScheduleB) {
  ASSERT_FALSE(TAXABLE(*book, Str<4>("MB")));  // "Tax Free Municipal Bond"
  book->settings.lines_per_page = 16;
  EXPECT_TRUE(matches_golden_text(print(Report::kScheduleB, 0, 0, 2025), "schedule_b"));
  EXPECT_EQ(state.cap_gain_dist, m("50.00"));
}

// Eight short-term lots, the seventh the last of page 1: the eighth and the Part I totals go onto page 2
// under the repeated Part I heading. Part I: sales 980 + 495 + 250 + 5 x (110 .. 150) = 2,375; (f) 1,110,
// (g) 270.40 + 49 + 150 = 469.40; line 8 (640.60) -> (641). The Part II heading starts page 3 (no part is
// current), its totals page 4 under the repeated heading: sales 297 + 396 = 693, (f) 1,215, (g) 194.40 + 50
// = 244.40, line 17 (1,215) + 244.40 = (970.60) -> (971); line 18 (1,611.20) -> (1,611) on page 5, where
// Part III follows the page header alone. IRA EEE's sale and BBB's of 1/1/26 are not listed.
TEST_F(TaxReportPages, ScheduleD) {
  print(Report::kScheduleB, 0, 0, 2025);  // hands over the 50 of line 7
  book->settings.lines_per_page = 23;
  EXPECT_TRUE(matches_golden_text(print(Report::kScheduleD, 0, 0, 2025), "schedule_d"));
}

// The worked example, exact to the cent: cost round(730.25) = 730, result 270.40, sales round(980.15) = 980.
TEST(ScheduleDLot, RoundsTheCostAndTheNetSalesOnly) {
  ClsRec c;
  c.AMT = m("1000.40");
  c.COMM = Comm(m("20.25"));
  c.OPN_AMT = m("700.00");
  c.OPN_COMM = Comm(m("10.00"));
  const SchedDLot f = sched_d_lot(c);
  EXPECT_EQ(f.cost, m("730.00"));
  EXPECT_EQ(f.result, m("270.40"));
  EXPECT_EQ(f.net_sales, m("980.00"));
  EXPECT_EQ(whole_dollars(m("200.50")), m("201.00"));  // halves away from zero, both ways
  EXPECT_EQ(whole_dollars(m("-200.50")), m("-201.00"));
  EXPECT_EQ(whole_dollars(m("-200.49")), m("-200.00"));
}

// One security's sales of 2025 on one page, figured by hand (hold period a year: 6/1/24 to 6/1/25 is on the
// boundary, so the flag of the closed lot alone decides the part).
//
//   lot  part flag  amt - comm        opn + opn comm   cost (e)  result     sales (round(amt - comm))
//   1    I    Y     1,000.40 - 20.25   700.00 + 10.00    730     +270.40      980
//   2    I    Y       400.00 -  4.00   500.00 +  6.49    510     -110.00      396
//   3    I    Y       600.00 -  0      500.00 +  0       500     +100.00      600   } wash
//   4    I    Y       200.00 -  0      300.00 +  0       300     -100.00      200   }
//   5    I    Y       150.00 -  1.50   100.00 +  1.00    103      +47.00      149   6/1/24 -> 6/1/25
//   6    II   N        80.00 -  0.75   120.00 +  1.25    122      -42.00       79   6/1/24 -> 6/1/25
//   7    II   N     2,500.20 - 25.00 1,000.00 + 10.00  1,035   +1,465.20    2,475
//   8    II   N       900.00 -  9.00 1,800.00 + 18.00  1,827     -927.00      891
//   9    II   N       800.00 -  0      500.00 +  0       500     +300.00      800   } wash
//   10   II   N       200.00 -  0      500.00 +  0       500     -300.00      200   }
//
// Part I:  2c 980 + 396 + 600 + 200 + 149 = 2,325; 7 (f) 110 + 100 = (210), (g) 270.40 + 100 + 47 = 417.40
//          -> 417; 8 417.40 - 210 = 207.40 -> 207.
// Part II: 9c 79 + 2,475 + 891 + 800 + 200 = 4,445; 13 the distributions 50; 16 (f) 42 + 927 + 300 =
//          (1,269), (g) 1,465.20 + 300 + 50 = 1,815.20 -> 1,815; 17 1,765.20 - 1,269 + 50 = 546.20 -> 546.
// Part III: 18 207.40 + 546.20 = 753.60 -> 754 (the exact nets are added, not the rounded 207 and 546).
TEST_F(TaxReports, ScheduleDByHand) {
  book->settings.hold_days = 365;
  book->settings.lines_per_page = 66;
  security("HHH", "Hotel Holdings", "", false);
  closed("HHH", d(2025, 3, 1), d(2025, 1, 2), "Y", "1", "1", "1000.40", "20.25", "1", "700.00", "10.00");
  closed("HHH", d(2025, 4, 1), d(2025, 2, 1), "Y", "1", "1", "400.00", "4.00", "1", "500.00", "6.49");
  closed("HHH", d(2025, 5, 1), d(2025, 3, 1), "Y", "1", "1", "600.00", "0.00", "1", "500.00", "0.00");
  closed("HHH", d(2025, 5, 1), d(2025, 3, 2), "Y", "1", "1", "200.00", "0.00", "1", "300.00", "0.00");
  closed("HHH", d(2025, 6, 1), d(2024, 6, 1), "Y", "1", "1", "150.00", "1.50", "1", "100.00", "1.00");
  closed("HHH", d(2025, 6, 1), d(2024, 6, 1), "N", "1", "1", "80.00", "0.75", "1", "120.00", "1.25");
  closed("HHH", d(2025, 7, 1), d(2020, 1, 3), "N", "1", "1", "2500.20", "25.00", "1", "1000.00", "10.00");
  closed("HHH", d(2025, 8, 1), d(2021, 3, 3), "N", "1", "1", "900.00", "9.00", "1", "1800.00", "18.00");
  closed("HHH", d(2025, 9, 1), d(2022, 1, 1), "N", "1", "1", "800.00", "0.00", "1", "500.00", "0.00");
  closed("HHH", d(2025, 9, 1), d(2022, 1, 2), "N", "1", "1", "200.00", "0.00", "1", "500.00", "0.00");
  state.cap_gain_dist = m("50.00");
  const std::string t = print(Report::kScheduleD, 0, 0, 2025);

  EXPECT_EQ(field(t, "2c ", 45, 9), "2,325");
  EXPECT_EQ(field(t, "7 Add", 60, 9), "210");
  EXPECT_EQ(field(t, "7 Add", 71, 9), "417");
  EXPECT_EQ(field(t, "8 Net", 70, 11), "207");
  EXPECT_EQ(field(t, "9c ", 45, 9), "4,445");
  EXPECT_EQ(field(t, "13 ", 71, 9), "50");
  EXPECT_EQ(field(t, "16 ", 60, 9), "1,269");
  EXPECT_EQ(field(t, "16 ", 71, 9), "1,815");
  EXPECT_EQ(field(t, "17 ", 70, 11), "546");
  EXPECT_EQ(field(t, "   gain on Form 1040", 70, 11), "754");

  // The two lots on the boundary: the one flagged "Y" in Part I (gain 47), the one flagged "N" in Part II
  // (loss 42); each part lists five lots.
  const size_t part2 = t.find("Part II Long-Term");
  ASSERT_NE(part2, std::string::npos);
  const std::string boundary = "06/01/24  06/01/25";
  const std::string part1_text = t.substr(0, part2);
  const std::string part2_text = t.substr(part2);
  ASSERT_NE(part1_text.find(boundary), std::string::npos);
  ASSERT_NE(part2_text.find(boundary), std::string::npos);
  EXPECT_EQ(field(part1_text, "Hotel Holdings            06/01/24", 74, 7), "47");
  EXPECT_EQ(field(part1_text, "Hotel Holdings            06/01/24", 65, 7), "");
  EXPECT_EQ(field(part2_text, "Hotel Holdings            06/01/24", 65, 7), "42");
  EXPECT_EQ(field(part2_text, "Hotel Holdings            06/01/24", 74, 7), "");
  const auto lots = [](const std::string& s) {
    size_t n = 0;
    for (size_t at = s.find("\r\nHotel Holdings"); at != std::string::npos; at = s.find("\r\nHotel", at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(lots(part1_text), 5u);
  EXPECT_EQ(lots(part2_text), 5u);
}

// A year with distributions but no sales, printed as TAX_FOR prints it: Schedule B, then Schedule D in the
// same file with both parts empty and zero totals, line 13 showing the 30 of Schedule B's line 7.
TEST_F(TaxReports, YearWithoutSales) {
  book->settings.lines_per_page = 66;
  security("AAA", "Alpha Corp", "", false);
  distr("AAA", d(2025, 5, 1), "DIV", "12.00", "0.12", "");
  distr("AAA", d(2025, 6, 1), "STCG", "29.60", "0.296", "");
  closed("AAA", d(2024, 12, 31), d(2024, 1, 1), "Y", "1", "1", "100.00", "0.00", "1", "50.00", "0.00");
  EXPECT_TRUE(matches_golden_text(print_both(2025), "schedule_d_no_sales"));
}

// Neither distributions nor sales: both reports print their headings and zero totals, and Schedule D gets 0
// from Schedule B whatever an earlier run left. Each report names its work once on the progress line.
TEST_F(TaxReports, EmptyYear) {
  security("AAA", "Alpha Corp", "", false);
  distr("AAA", d(2024, 5, 1), "LTCG", "12.00", "0.12", "");
  state.cap_gain_dist = m("99.00");
  std::vector<std::string> shown;
  const ReportProgress progress = [&](const ReportProgressLine& l, const Str<5>& symbol) {
    shown.push_back(std::string(l.label) + "|" + std::to_string(l.label_col) + "|" +
                    std::to_string(l.symbol_col) + "|" + symbol.str());
  };
  std::string text;
  for (int code : {Report::kScheduleB, Report::kScheduleD}) {
    ReportJob job;
    job.device = kFileDevice;
    job.file = "REPORT.TXT";
    job.code = code;
    job.date = 2025;
    ASSERT_EQ(run_report(*book, job, state, {}, progress).kind, ReportOutcome::Kind::kPrinted);
    text += file_text();
  }
  EXPECT_EQ(state.cap_gain_dist, Money());
  EXPECT_EQ(shown, (std::vector<std::string>{"Processing Distribution Records|26|0|",
                                             "Processing Closed Records|27|0|"}));
  EXPECT_EQ(text.find("5.       Alpha"), std::string::npos);
  EXPECT_EQ(field(text, "6.", 66, 9), "0");
  EXPECT_EQ(field(text, "7.", 51, 9), "0");
  EXPECT_EQ(field(text, "10.", 66, 9), "0");
  EXPECT_EQ(text.find("Alpha Corp"), std::string::npos);
  EXPECT_EQ(field(text, "2c ", 45, 9), "0");
  EXPECT_EQ(field(text, "9c ", 45, 9), "0");
  EXPECT_EQ(field(text, "13 ", 71, 9), "0");
  EXPECT_EQ(field(text, "17 ", 70, 11), "0");
  EXPECT_EQ(field(text, "   gain on Form 1040", 70, 11), "0");
  EXPECT_NE(text.find("End of Report"), std::string::npos);
}

}  // namespace
}  // namespace quorix
