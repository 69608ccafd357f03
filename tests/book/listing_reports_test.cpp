// The price-history report and the broker report.
#include <gtest/gtest.h>

#include <string>

#include "book/report_fixture.h"
#include "book/types.h"
#include "support/golden_text.h"

namespace quorix {
using test::d;
using test::matches_golden_text;
namespace {

class ListingReports : public test::ReportFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    BLD_SEC_TYPE(*book);
    BLD_DIS_TYPE(*book);
    book->settings.line_draw = 'N';
    book->settings.append_reports = 'N';
  }
};

// Within 2026: AAA's two equal highest prices both show "H" and the summary names the later date; on 6/1/26
// the price comes before that day's distribution; the fee and the price of 2025 are left out. BBB's only
// price is high and low ("*"). CCC has prices outside the range only and DDD is not tagged: neither prints.
TEST_F(ListingReports, PriceHistory) {
  book->settings.lines_per_page = 60;
  security("AAA", "Alpha Corp", "", true);
  security("BBB", "Bravo Holdings", "", true);
  security("CCC", "Charlie Outside", "", true);
  security("DDD", "Delta Untagged", "", false);
  price("AAA", d(2025, 12, 1), "9");
  price("AAA", d(2026, 3, 1), "10");
  price("AAA", d(2026, 6, 1), "12");
  price("AAA", d(2026, 9, 1), "12");
  price("AAA", d(2026, 12, 1), "11.5");
  distr("AAA", d(2026, 6, 1), "DIV", "25.00", "0.25", "");
  distr("AAA", d(2026, 9, 30), "LTCG", "50.00", "0.5", "");
  distr("AAA", d(2026, 10, 15), "FEE", "1.00", "0.01", "");
  price("BBB", d(2026, 5, 5), "20");
  price("CCC", d(2025, 5, 5), "7");
  price("DDD", d(2026, 5, 5), "7");
  EXPECT_TRUE(
      matches_golden_text(print(Report::kPriceHistory, d(2026, 1, 1), d(2026, 12, 31)), "price_history"));
}

// Brokers in name order: Acme's four securities break over a page, under a repeated block; a broker with
// an empty address; one without securities. EEE names a broker that is not on file, FFF none: neither is
// listed.
TEST_F(ListingReports, Brokers) {
  book->settings.lines_per_page = 10;
  broker("Acme Brokers", "1 Main St", "Suite 200", "Springfield", "IL", "62701", "217-555-0100");
  broker("Blank Address Co", "", "", "", "", "", "");
  broker("Zed Securities", "9 Elm Rd", "", "Dover", "", "19901", "302-555-0199");
  security("AAA", "Alpha Corp", "A-1", false);
  security("AB1", "Alpha Bond One", "A-2", false);
  security("AB2", "Alpha Bond Two", "A-3", false);
  security("AB3", "Alpha Bond Three", "A-4", false);
  security("CCC", "Charlie Co", "C-77", false);
  security("EEE", "Echo Orphan", "E-9", false);
  security("FFF", "Foxtrot Unplaced", "F-1", false);
  for (const char* s : {"AAA", "AB1", "AB2", "AB3"}) {
    change_security(s, [](SecRec& r) { r.BROKER = "Acme Brokers"; });
  }
  change_security("CCC", [](SecRec& r) { r.BROKER = "Blank Address Co"; });
  change_security("EEE", [](SecRec& r) { r.BROKER = "Gone Brokerage"; });
  const std::string text = print(Report::kBroker);
  EXPECT_TRUE(matches_golden_text(text, "broker"));
  EXPECT_EQ(text.find("EEE"), std::string::npos);
  EXPECT_EQ(text.find("FFF"), std::string::npos);
}

}  // namespace
}  // namespace quorix
