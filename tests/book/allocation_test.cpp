#include "book/allocation.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "book/report_records.h"
#include "book/types.h"
#include "support/golden_text.h"

namespace quorix {
using test::d;
using test::m;
using test::matches_golden_text;
using test::sh;
namespace {

int sum(const std::vector<int>& v) {
  return std::accumulate(v.begin(), v.end(), 0);
}

// Each table of amounts (in the order shown) and its shares in hundredths of a percent: always 10000 in all
// unless the total is 0.
TEST(SharedHundredths, AddUpToExactlyOneHundred) {
  const struct {
    std::vector<const char*> amounts;
    std::vector<int> shares;
  } cases[] = {
      // Three equal thirds: 33.33 each would make 99.99; the first listed takes the missing hundredth.
      {{"1.00", "1.00", "1.00"}, {3334, 3333, 3333}},
      // Six equal sixths: 16.67 each would make 100.02.
      {{"5.00", "5.00", "5.00", "5.00", "5.00", "5.00"}, {1667, 1667, 1667, 1667, 1666, 1666}},
      // One cent among many: its share rounds down to nothing, the larger remainders take the four left.
      {{"100.00", "100.00", "100.00", "100.00", "100.00", "100.00", "100.00", "0.01"},
       {1429, 1429, 1429, 1429, 1428, 1428, 1428, 0}},
      // Equal remainders (a third each): the larger amount wins over the order listed.
      {{"0.01", "0.04", "299.95"}, {0, 1, 9999}},
      // Exact shares need nothing shared.
      {{"3.00", "1.00"}, {7500, 2500}},
      // A zero total shows 0 everywhere.
      {{"0.00", "0.00"}, {0, 0}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<Money> amounts;
    for (const char* a : c.amounts) amounts.push_back(m(a));
    const std::vector<int> got = shared_hundredths(amounts);
    EXPECT_EQ(got, c.shares) << c.amounts.size() << " amounts";
    EXPECT_EQ(sum(got), c.amounts.empty() || sum(c.shares) == 0 ? 0 : 10000);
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
  // 52.63 + 35.09 + 8.77 + 3.51 (the two largest remainders of the floors 52.63, 35.08, 8.77, 3.50).
  EXPECT_EQ(s.types, (std::vector<int>{0, 351, 877, 3509, 5263}));
  // With the unshown 8.77 % of XYZ the groups make 100.00.
  EXPECT_EQ(s.groups, (std::array<int, 6>{5263, 0, 3509, 0, 0, 351}));
  EXPECT_TRUE(stops.empty());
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
  job.device_chosen = 0;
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

  job.device_chosen = 1;
  ASSERT_EQ(run_report(*book, job, state, {}, line).kind, ReportOutcome::Kind::kPrinted);
  text = file_text();
  EXPECT_EQ(text.find("MMF"), std::string::npos);
  EXPECT_NE(text.find("LCS"), std::string::npos);
  EXPECT_EQ(progress, std::vector<std::string>{"Building Allocation Table|28|0|"});
}

}  // namespace
}  // namespace quorix
