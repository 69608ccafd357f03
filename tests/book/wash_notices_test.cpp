#include "book/tax/wash_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/report_records.h"

namespace quorix {
using test::d;
using test::m;
using test::sh;
namespace {

// ACME under FIFO: 100 shares of 01/06/25 at 10.00 and 50 of 02/20/25 at 9.00; a sale of 100 on 03/02/25
// for 800.00.
class WashNotices : public test::ReportRecords {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    BLD_SEC_TYPE(*book);
    book->settings.hold_days = 365;
    security("ACME", "Acme Tools", "", true, "S");
    change_security("ACME", [](SecRec& s) { s.OPN_SHARES = sh("150"); });
    lot("ACME", d(2025, 1, 6), "100", "10", "1000.00", "0.00", "");
    lot("ACME", d(2025, 2, 20), "50", "9", "450.00", "0.00", "");
    sale.symbol = "ACME";
    sale.method = "FIFO";
    sale.date = d(2025, 3, 2);
    sale.shares = sh("100");
    sale.price = test::pr("8");
    sale.amount = m("800.00");
  }
  SecRec acme() {
    SecRec key;
    key.SYMBOL = "ACME";
    return book->data().sec.find(key).record;
  }
  Sale sale;
};

// FIFO sells the old lot at a loss of 200.00 with 50 shares bought 10 days before: half the loss is
// disallowed. LIFO takes those 50 shares into the sale itself, and nothing is.
TEST_F(WashNotices, SaleDisplayAndPreviewShowTheLossDisallowed) {
  book->SEC = acme();
  const std::optional<SaleList> list = match_sale(*book, sale);
  ASSERT_TRUE(list);
  const std::optional<SaleWash> wash = sale_wash(*book, sale, *list);
  ASSERT_TRUE(wash);
  EXPECT_EQ(wash->disallowed, m("100.00"));
  EXPECT_EQ(sale_wash_lines(*wash, 76),
            (std::vector<std::string>{"Wash sale: $100.00 of the loss disallowed; replacement shares:",
                                      "50.0000 sh bought 02/20/25"}));

  std::string refusal;
  const std::vector<PreviewRow> rows = preview_sale(*book, sale, refusal);
  ASSERT_TRUE(refusal.empty()) << refusal;
  const std::optional<std::vector<Money>> disallowed = preview_disallowed(*book, sale, rows);
  ASSERT_TRUE(disallowed);
  ASSERT_EQ(disallowed->size(), rows.size());
  std::vector<std::string> shown;
  for (size_t i = 0; i < rows.size(); ++i)
    shown.push_back(rows[i].method.str() + " " + (*disallowed)[i].to_string());
  EXPECT_EQ(shown, (std::vector<std::string>{"FIFO 100.00", "LIFO 0.00", "MAX 0.00", "MIN 100.00"}));
  EXPECT_EQ(preview_wash_line(rows[0], m("100.00")), "W: FIFO disallows $100.00 of the loss (a wash sale)");
  EXPECT_EQ(preview_wash_line(rows[0], Money()), "");
  // Nothing was written.
  EXPECT_EQ(book->data().cls.find(ClsRec{}).rc, Rc::kNotFound);
}

// A purchase within 30 days after a loss sale is told so; one on day 31 is not, nor one in an IRA. The 50
// shares of 02/20/25 replace half the 100 sold first, so the purchase replaces the other half.
TEST_F(WashNotices, PurchaseAfterALossSale) {
  closed("ACME", d(2025, 3, 3), d(2024, 12, 2), "Y", "100", "8", "800.00", "0.00", "10", "1000.00", "0.00");
  OpnRec bought;
  bought.SYMBOL = "ACME";
  bought.SHARES = sh("100");
  bought.AMT = m("900.00");
  for (const auto& [day, notice] :
       {std::pair{d(2025, 4, 2), "Wash sale: loss of 03/03/25, $100.00 disallowed"},
        std::pair{d(2025, 4, 3), ""}}) {
    bought.DATE = day;
    lot("ACME", day, "100", "9", "900.00", "0.00", "");
    EXPECT_EQ(purchase_wash_notice(*book, bought), std::optional<std::string>(notice));
  }
  change_security("ACME", [](SecRec& s) { s.IRA = "Y"; });
  bought.DATE = d(2025, 4, 2);
  EXPECT_EQ(purchase_wash_notice(*book, bought), std::optional<std::string>(""));
}

}  // namespace
}  // namespace quorix
