// The price-history report and the broker report.
#include <gtest/gtest.h>

#include <string>

#include "book/report_records.h"
#include "book/state/types.h"
#include "support/golden_text.h"

namespace quorix {
using test::d;
using test::matches_golden_text;
namespace {

class ListingReports : public test::ReportRecords {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    BLD_SEC_TYPE(*book);
    BLD_DIS_TYPE(*book);
    book->settings.line_draw = false;
    book->settings.append_reports = false;
  }
};

// Within 2026: AAA's two equal highest prices both show "H" and the summary names the later date; on 6/1/26
// the price comes before that day's distribution; the fee and the price of 2025 are left out. BBB's only
// price is high and low ("*"). CCC has prices outside the range only and DDD is not tagged: neither prints.
TEST_F(ListingReports, PriceHistory) {
  price_history_records();
  EXPECT_TRUE(
      matches_golden_text(print(Report::kPriceHistory, d(2026, 1, 1), d(2026, 12, 31)), "price_history"));
}

// Brokers in name order: Acme's four securities break over a page, under a repeated block; a broker with
// an empty address; one without securities. EEE names a broker that is not on file, FFF none: neither is
// listed.
TEST_F(ListingReports, Brokers) {
  broker_records();
  const std::string text = print(Report::kBroker);
  EXPECT_TRUE(matches_golden_text(text, "broker"));
  EXPECT_EQ(text.find("EEE"), std::string::npos);
  EXPECT_EQ(text.find("FFF"), std::string::npos);
}

}  // namespace
}  // namespace quorix
