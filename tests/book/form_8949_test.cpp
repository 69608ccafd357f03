#include "book/tax/form_8949.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

// The quick question of Schedule D against the full rows of Form 8949, year by year. 2021: CAR's loss bought
// back in 2022. 2022: CAR's only sale is a gain before the basis that loss carried, a loss after it, bought
// back within the window. 2023: an IRA's loss bought back, a loss bought back on day 31, a gain with a
// purchase after it; none a wash sale. 2024 to 2026 as the Form 8949 fixture.
TEST_F(Form8949Report, TheYearsWashSaleQuestionAnswersAsTheFullRows) {
  wash_records();
  security("CAR", "Carried Basis", "", true, "S");
  closed("CAR", d(2021, 12, 20), d(2021, 6, 1), "Y", "100", "15", "1500.00", "0.00", "20", "2000.00", "0.00");
  closed("CAR", d(2022, 3, 1), d(2022, 1, 3), "Y", "100", "16", "1600.00", "0.00", "14", "1400.00", "0.00");
  lot("CAR", d(2022, 3, 15), "100", "15", "1500.00", "0.00", "");
  security("IRB", "Retirement Fund", "", true, "S");
  change_security("IRB", [](SecRec& s) { s.IRA = "Y"; });
  closed("IRB", d(2023, 5, 1), d(2023, 1, 2), "Y", "10", "5", "50.00", "0.00", "10", "100.00", "0.00");
  lot("IRB", d(2023, 5, 10), "10", "5", "50.00", "0.00", "");
  security("LATE", "Late Buyer", "", true, "S");
  closed("LATE", d(2023, 6, 1), d(2022, 1, 10), "N", "10", "5", "50.00", "0.00", "10", "100.00", "0.00");
  lot("LATE", d(2023, 7, 2), "10", "5", "50.00", "0.00", "");
  security("GNO", "Gain Only", "", true, "S");
  closed("GNO", d(2023, 3, 1), d(2022, 1, 10), "N", "10", "12", "120.00", "0.00", "10", "100.00", "0.00");
  lot("GNO", d(2023, 3, 10), "10", "11", "110.00", "0.00", "");
  const std::string line = "Some sales of the year are wash sales: Form 8949 carries the adjusted figures,";
  const struct {
    int year;
    bool wash;
  } years[] = {{2021, true}, {2022, true},  {2023, false}, {2024, true},
               {2025, true}, {2026, false}, {2027, false}};
  for (const auto& y : years) {
    const std::optional<Form8949> full = form_8949(*book, y.year, false);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->wash, y.wash) << y.year;
    const std::optional<std::vector<YearSeller>> sellers = year_sellers(*book, y.year);
    ASSERT_TRUE(sellers);
    EXPECT_EQ(year_has_wash_sales(*book, y.year, *sellers), std::optional<bool>(full->wash)) << y.year;
    EXPECT_EQ(print(Report::kScheduleD, 0, 0, y.year).find(line) != std::string::npos, full->wash) << y.year;
  }
  // 2022's seller shows no loss of its own in the year: the carried basis alone makes its wash sale.
  const std::optional<std::vector<YearSeller>> sellers = year_sellers(*book, 2022);
  ASSERT_TRUE(sellers);
  ASSERT_EQ(sellers->size(), 1u);
  EXPECT_FALSE(sellers->front().loss);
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
