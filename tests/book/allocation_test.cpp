#include "book/figures/allocation.h"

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
using test::sh;
namespace {

// Each share is amount / total rounded to 4 decimals on its own, halves away from zero; they need not add up
// to 100.00.
TEST(AllocHundredths, EachShareRoundedOnItsOwn) {
  const struct {
    const char* amount;
    const char* total;
    int hundredths;
  } cases[] = {
      {"1010.50", "19792.34", 511},                         // 0.051055... -> 0.0511: 5.11 %
      {"1.00", "3.00", 3333},                               // a third: 33.33 % for each of three
      {"2.00", "3.00", 6667},       {"0.01", "200.00", 1},  // exactly 0.00005: the half goes up
      {"0.01", "200.01", 0},                                // just below the half
      {"5.00", "5.00", 10000},      {"0.00", "10.00", 0},  {"1.00", "0.00", 0},  // no total: 0 everywhere
  };
  for (const auto& c : cases) {
    EXPECT_EQ(alloc_hundredths(m(c.amount), m(c.total)), c.hundredths) << c.amount << " of " << c.total;
  }
}

TEST(AllocValue, PriceTimesSharesToTheCentHalvesAwayFromZero) {
  EXPECT_EQ(alloc_value(test::pr("33.3333"), sh("30")), m("1000.00"));  // 999.999
  EXPECT_EQ(alloc_value(test::pr("0.0050"), sh("1")), m("0.01"));       // half a cent
  EXPECT_EQ(alloc_value(test::pr("0.0049"), sh("1")), m("0.00"));
  // beyond 64 bits before the division
  EXPECT_EQ(alloc_value(test::pr("9999.9999"), sh("9999999.9999")), Money::from_units(9999999899900));
}

// Today is 12/20/2026.
class Allocation : public test::ReportRecords {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    allocation_records();
  }
};

TEST_F(Allocation, TableByTypeAndGroup) {
  const AllocTable t = BLD_ALLOC_TB(*book);
  ASSERT_EQ(t.entries.size(), 5u);
  const char* types[] = {"SF", "F", "XYZ", "B", "LCS"};
  const char* amounts[] = {"0.00", "100.00", "250.00", "1000.00", "1500.00"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(t.entries[i].type, Str<4>(types[i]));
    EXPECT_EQ(t.entries[i].amount, m(amounts[i]));
  }
  EXPECT_EQ(t.groups,
            (std::array<Money, 6>{m("1500.00"), m("0"), m("1000.00"), m("0"), m("0"), m("100.00")}));
  EXPECT_EQ(t.total(), m("2850.00"));
  const AllocShares s = alloc_shares(t);
  EXPECT_EQ(s.types, (std::vector<int>{0, 351, 877, 3509, 5263}));
  EXPECT_EQ(s.groups, (std::array<int, 6>{5263, 0, 3509, 0, 0, 351}));
  EXPECT_TRUE(stops.empty());
}

// Three equal holdings show 33.33 % each, as each share is rounded on its own.
TEST_F(Allocation, EqualHoldingsShareAlike) {
  AllocTable t;
  t.entries = {{"S", m("100.00")}, {"B", m("100.00")}, {"F", m("100.00")}};
  t.groups = {m("100.00"), m("0"), m("100.00"), m("0"), m("0"), m("100.00")};
  const AllocShares s = alloc_shares(t);
  EXPECT_EQ(s.types, (std::vector<int>{3333, 3333, 3333}));
  EXPECT_EQ(s.groups, (std::array<int, 6>{3333, 0, 3333, 0, 0, 3333}));
}

TEST_F(Allocation, ZeroTotalShowsZeroPercentages) {
  AllocTable t;
  t.entries = {{"S", m("0")}, {"B", m("0")}};
  const AllocShares s = alloc_shares(t);
  EXPECT_EQ(s.types, (std::vector<int>{0, 0}));
  EXPECT_EQ(s.groups, (std::array<int, 6>{}));
}

TEST_F(Allocation, Report) {
  EXPECT_TRUE(matches_golden_text(print(Report::kAllocation), "allocation"));
}

// From the screen (device not chosen) the report prints the table on show, not one built again; the Reports
// menu's job (device chosen) builds it and names the build on the progress line.
TEST_F(Allocation, ReportOfTheTableOnShowOrBuilt) {
  AllocTable shown;
  shown.entries = {{"MMF", m("10.00")}};
  state.allocation = &shown;
  ReportJob job;
  job.device = kFileDevice;
  job.file = "REPORT.TXT";
  job.code = Report::kAllocation;
  job.device_chosen = false;
  std::vector<std::string> progress;
  const ReportProgress line = [&](const ReportProgressLine& l, const Str<5>& symbol) {
    progress.push_back(std::string(l.label) + "|" + std::to_string(l.label_col) + "|" +
                       std::to_string(l.symbol_col) + "|" + symbol.str());
  };
  ASSERT_EQ(run_report(*book, job, state, {}, line).kind, ReportOutcome::Kind::kPrinted);
  std::string text = file_text();
  EXPECT_NE(text.find("  MMF  Money Market Fund                    $10.00  100.00%\r\n"), std::string::npos);
  EXPECT_EQ(text.find("LCS"), std::string::npos);
  EXPECT_TRUE(progress.empty());

  job.device_chosen = true;
  ASSERT_EQ(run_report(*book, job, state, {}, line).kind, ReportOutcome::Kind::kPrinted);
  text = file_text();
  EXPECT_EQ(text.find("MMF"), std::string::npos);
  EXPECT_NE(text.find("LCS"), std::string::npos);
  EXPECT_EQ(progress, std::vector<std::string>{"Building Allocation Table|28|0|"});
}

}  // namespace
}  // namespace quorix
