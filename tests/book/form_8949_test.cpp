#include "book/tax/form_8949.h"

#include <gtest/gtest.h>

#include <string>

#include "book/wash_records.h"
#include "support/golden_text.h"

namespace quorix {
using test::d;
using test::m;
using test::matches_golden_text;
namespace {

class Form8949Report : public test::WashRecords {};

TEST_F(Form8949Report, PrintsThePartsBoxByBox) {
  wash_records();
  ReportJob job;
  job.device = kFileDevice;
  job.file = "REPORT.TXT";
  job.code = Report::kForm8949;
  job.date = 2025;
  ASSERT_EQ(run_report(*book, job, state).kind, ReportOutcome::Kind::kPrinted);
  EXPECT_TRUE(matches_golden_text(file_text(), "form_8949"));
}

// Schedule D stays unadjusted; a year with wash sales says that Form 8949 carries the figures to file.
TEST_F(Form8949Report, ScheduleDSaysWhenTheYearHasWashSales) {
  wash_records();
  const std::string line = "Some sales of the year are wash sales: Form 8949 carries the adjusted figures,";
  EXPECT_NE(print(Report::kScheduleD, 0, 0, 2025).find(line), std::string::npos);
  EXPECT_EQ(print(Report::kScheduleD, 0, 0, 2026).find(line), std::string::npos);
  // 2024's loss on ZED was bought back in 2025: a wash sale of 2024.
  EXPECT_NE(print(Report::kScheduleD, 0, 0, 2024).find(line), std::string::npos);
}

// The box by the security type's first covered year and the purchase date, or C / F without Form 1099-B.
TEST(Form8949Box, ByTypeAndPurchaseDate) {
  struct Case {
    int type;
    Date purchased;
    bool short_term;
    bool no_1099b;
    char box;
  };
  const Case cases[] = {
      {101, d(2011, 1, 1), true, false, 'A'},  {101, d(2010, 12, 31), false, false, 'E'},
      {501, d(2011, 1, 1), false, false, 'D'}, {201, d(2011, 12, 31), true, false, 'B'},
      {601, d(2012, 1, 1), false, false, 'D'}, {301, d(2013, 12, 31), false, false, 'E'},
      {301, d(2014, 1, 1), true, false, 'A'},  {101, d(2020, 1, 1), true, true, 'C'},
      {101, d(2000, 1, 1), false, true, 'F'},
  };
  for (const Case& c : cases) {
    TaxRow r;
    r.purchased = c.purchased;
    r.acquired = d(1990, 1, 1);  // a carried holding period does not move the box
    r.short_term = c.short_term;
    EXPECT_EQ(form_box(c.type, r, c.no_1099b), c.box) << c.type << " " << c.purchased;
  }
}

TEST(Form8949Description, SharesWithoutTrailingZeros) {
  EXPECT_EQ(lot_description(test::sh("100"), Str<5>("ACME")), "100 sh ACME");
  EXPECT_EQ(lot_description(test::sh("12.5"), Str<5>("ACME")), "12.5 sh ACME");
  EXPECT_EQ(lot_description(test::sh("0.0001"), Str<5>("X")), "0.0001 sh X");
}

}  // namespace
}  // namespace quorix
