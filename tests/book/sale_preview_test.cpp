#include "book/trades/sale_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/state/sell_methods.h"
#include "book/state/types.h"
#include "book/trades/purchases.h"
#include "support/book_fixture.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

Money m(const char* s) {
  return *Money::parse(s);
}

class SalePreview : public test::BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    BLD_SEC_TYPE(*book);
    BLD_SEL_METH(*book);
    book->settings.hold_days = 365;
  }
  void add_security(const char* symbol, const char* type, const char* method, int sold_flags = 0) {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.TYPE = type;
    book->SEC.SELL_METHOD = method;
    book->SEC.DCAT_SEL_FLG = sold_flags;
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
  }
  void buy(const char* symbol, int days_before, int shares, int price) {
    Purchase p;
    p.lot.SYMBOL = symbol;
    p.lot.DATE = book->today() - days_before;
    p.lot.SHARES = Shares::whole(shares);
    p.lot.PRICE = Price::whole(price);
    p.lot.AMT = Money::whole(shares * price);
    ASSERT_TRUE(write_purchase(*book, p));
  }
  Sale sale_of(const char* symbol, const char* method, int shares, int price) {
    Sale s;
    s.symbol = symbol;
    s.method = method;
    s.date = book->today();
    s.shares = Shares::whole(shares);
    s.price = Price::whole(price);
    s.amount = Money::whole(shares * price);
    return s;
  }
  std::string files() {
    std::string all;
    for (const char* f : {"SECURITY.DAT", "OPEN.DAT", "CLOSE.DAT", "PRC_HST.DAT", "DISTR.DAT"}) {
      all += test::read_file(dir / f);
    }
    return all;
  }
};

// Three lots of a fund, two of them past the holding period; 15 shares sold at 25.00. By hand: FIFO takes
// 10 @20 and 5 @30, LIFO 10 @10 and 5 @30, MAX 10 @10 and 5 @20, MIN 10 @30 and 5 @20; SCAT at the average
// 20.0000 in FIFO order; DCAT with the 100-day lot short term (10.0000) and the others long term (25.0000).
TEST_F(SalePreview, EveryMethodGivesItsOwnGain) {
  add_security("F", "SF", "FIFO");
  buy("F", 500, 10, 20);
  buy("F", 400, 10, 30);
  buy("F", 100, 10, 10);
  const std::string before = files();
  std::string refusal;
  const std::vector<PreviewRow> rows = preview_sale(*book, sale_of("F", "FIFO", 15, 25), refusal);
  EXPECT_TRUE(refusal.empty());
  const struct {
    const char* method;
    bool st_first;
    int lots;
    const char* cost;
    const char* gain;
    const char* st;
    const char* lt;
  } want[] = {
      {"FIFO", false, 2, "350.00", "25.00", "0.00", "25.00"},
      {"LIFO", false, 2, "250.00", "125.00", "150.00", "-25.00"},
      {"MAX", false, 2, "200.00", "175.00", "150.00", "25.00"},
      {"MIN", false, 2, "400.00", "-25.00", "0.00", "-25.00"},
      {"SCAT", false, 2, "300.00", "75.00", "0.00", "75.00"},
      {"DCAT", true, 2, "225.00", "150.00", "150.00", "0.00"},
      {"DCAT", false, 2, "375.00", "0.00", "0.00", "0.00"},
  };
  ASSERT_EQ(rows.size(), std::size(want));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(want[i].method);
    EXPECT_EQ(rows[i].method, want[i].method);
    EXPECT_EQ(rows[i].short_term_first, want[i].st_first);
    EXPECT_TRUE(rows[i].refusal.empty());
    EXPECT_EQ(rows[i].lots, want[i].lots);
    EXPECT_EQ(rows[i].cost, m(want[i].cost));
    EXPECT_EQ(rows[i].gain, m(want[i].gain));
    EXPECT_EQ(rows[i].short_term_gain, m(want[i].st));
    EXPECT_EQ(rows[i].long_term_gain, m(want[i].lt));
    EXPECT_EQ(rows[i].chosen, i == 0);
  }
  EXPECT_EQ(files(), before);  // nothing written
  EXPECT_TRUE(stops.empty());
}

// A "DCAT" fund whose categories are current to M, 150 days ago: the lots of 380 and 300 days before the
// sale (S, 100 days ago) were short term as of M. A sale dated S takes them as of S, where the 380-day lot
// has moved to long term: short term 10 @40.00, long term (100.00 + 200.00) / 20 = 15.0000. A sale dated
// before M takes them as of M (short term (200.00 + 400.00) / 20 = 30.0000, long term 10.0000), and a sale
// dated after today as of today, where every lot is long term (700.00 / 30 = 23.3333). 5 shares at 50.00.
TEST_F(SalePreview, DoubleCategoryTakesTheCategoriesAsOfTheSaleDate) {
  const Date today = book->today();
  const Date mig = today - 150;
  const Date sold = today - 100;
  add_security("D", "SF", "DCAT");
  book->SEC.MIG_DATE = mig;
  ASSERT_EQ(book->data().sec.put(), Rc::kOk);
  buy("D", 100 + 500, 10, 10);
  buy("D", 100 + 380, 10, 20);
  buy("D", 100 + 300, 10, 40);
  const struct {
    Date date;
    const char* st_first_cost;
    const char* lt_first_cost;
  } cases[] = {{sold, "200.00", "75.00"}, {mig - 10, "150.00", "50.00"}, {today + 10, "116.67", "116.67"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date - today);
    Sale sale = sale_of("D", "DCAT", 5, 50);
    sale.date = c.date;
    std::string refusal;
    const std::vector<PreviewRow> rows = preview_sale(*book, sale, refusal);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[5].cost, m(c.st_first_cost));
    EXPECT_EQ(rows[6].cost, m(c.lt_first_cost));
    const std::optional<SaleList> chosen = match_sale(*book, sale);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->totals.cost, m(c.lt_first_cost));  // the sale as the preview showed it
  }
  EXPECT_TRUE(stops.empty());
}

// A stock has no category methods; a fund whose category method has had sales keeps it; too many shares, or
// shares not yet bought on the sale date, is the sale form's refusal.
TEST_F(SalePreview, WhatTheSaleFormWouldRefuse) {
  add_security("S", "S", "LIFO");
  buy("S", 10, 5, 10);
  std::string refusal;
  std::vector<PreviewRow> rows = preview_sale(*book, sale_of("S", "LIFO", 5, 12), refusal);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[1].chosen);
  EXPECT_EQ(rows[1].gain, m("10.00"));

  add_security("C", "SF", "SCAT", 3);
  buy("C", 10, 5, 10);
  rows = preview_sale(*book, sale_of("C", "SCAT", 5, 12), refusal);
  ASSERT_EQ(rows.size(), 7u);
  for (const PreviewRow& r : rows) {
    EXPECT_EQ(r.refusal.empty(), r.method == Str<4>("SCAT")) << r.method.str();
  }
  EXPECT_EQ(rows[0].refusal, "Can't change sell method from category method.");

  rows = preview_sale(*book, sale_of("S", "LIFO", 6, 12), refusal);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(refusal, "Can't sell more than the number of open shares.");

  // Dated before the lot was bought: none of its shares were held then.
  Sale early = sale_of("S", "LIFO", 5, 12);
  early.date = book->today() - 11;
  rows = preview_sale(*book, early, refusal);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(refusal, "Can't sell more than the number of open shares.");
}

}  // namespace
}  // namespace quorix
