#include "book/prices/trade_prices.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "book/prices/price_entry.h"
#include "book/trades/purchases.h"
#include "book/trades/sales.h"
#include "support/book_fixture.h"

namespace quorix {
namespace {

Price pr(const char* s) {
  return *Price::parse(s);
}

const Date kDay0 = make_date(2026, 1, 1);

// One step of a case: what the user does on which day (days after kDay0).
struct Step {
  enum Kind {
    kBuy,         // 10 shares at the price
    kType,        // the price entered in the price form
    kSell,        // `n` shares at the price, first in first out
    kDeleteLot,   // the first lot bought on the day
    kChangeLot,   // the first lot bought on the day moves to day `n` at the price
    kDeleteSale,  // the first closed lot sold on the day; `n` 1: its shares are added back
    kChangeSale,  // the first closed lot sold on the day moves to day `n` at the price
  } kind;
  int day;
  const char* price = "0";
  int n = 0;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
  std::vector<std::string> prices;  // the security's history after: "day price stored-by"
  int interval = 0;
};

class TradePrices : public test::BookFixture {
 protected:
  void add_security(const Str<5>& symbol) {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.TYPE = "S";
    book->SEC.SELL_METHOD = "FIFO";
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
  }
  template <class R>
  Found<R> first_on(RecordFile<R>& file, const Str<5>& symbol, Date date) {
    Found<R> found;
    R from{};
    from.SYMBOL = symbol;
    file.walk(from, true, [&](const R& r, int64_t pos) {
      if (r.SYMBOL != symbol) return false;
      if (r.DATE != date) return true;
      found = Found<R>{Rc::kOk, r, pos};
      return false;
    });
    return found;
  }
  bool run(const Str<5>& symbol, const Step& s) {
    const Date date = kDay0 + s.day;
    switch (s.kind) {
      case Step::kBuy: {
        Purchase p;
        p.lot.SYMBOL = symbol;
        p.lot.DATE = date;
        p.lot.SHARES = Shares::whole(10);
        p.lot.PRICE = pr(s.price);
        p.lot.AMT = *purchase_amount(p.lot.SHARES, p.lot.PRICE);
        return static_cast<bool>(write_purchase(*book, p));
      }
      case Step::kType:
        return enter_price(*book, kRecordPrice, symbol, date, pr(s.price)).result == kPriceDone;
      case Step::kSell: {
        Sale sale;
        sale.method = "FIFO";
        sale.symbol = symbol;
        sale.date = date;
        sale.shares = Shares::whole(s.n);
        sale.price = pr(s.price);
        sale.amount = *purchase_amount(sale.shares, sale.price);
        const std::optional<SaleList> list = match_sale(*book, sale);
        return list && write_sale(*book, sale, *list);
      }
      case Step::kDeleteLot:
      case Step::kChangeLot: {
        const Found<OpnRec> lot = first_on(book->data().opn, symbol, date);
        if (!lot) return false;
        Purchase p;
        p.action = s.kind == Step::kDeleteLot ? kDelete : kChange;
        p.as_read = lot.record;
        p.lot = lot.record;
        p.lot_pos = lot.pos;
        if (s.kind == Step::kChangeLot) {
          p.lot.DATE = kDay0 + s.n;
          p.lot.PRICE = pr(s.price);
        }
        return static_cast<bool>(write_purchase(*book, p));
      }
      case Step::kDeleteSale:
      case Step::kChangeSale: {
        const Found<ClsRec> sold = first_on(book->data().cls, symbol, date);
        if (!sold) return false;
        if (s.kind == Step::kDeleteSale) return delete_closed_lot(*book, sold.record, sold.pos, s.n == 1);
        ClsRec changed = sold.record;
        changed.DATE = kDay0 + s.n;
        changed.PRICE = pr(s.price);
        return change_closed_lot(*book, sold.record, sold.pos, changed);
      }
    }
    return false;
  }
  std::vector<std::string> prices(const Str<5>& symbol) {
    std::vector<std::string> out;
    PrcRec from;
    from.SYMBOL = symbol;
    book->data().prc.walk(from, true, [&](const PrcRec& r, int64_t) {
      if (r.SYMBOL != symbol) return false;
      out.push_back(std::to_string(r.PRICE_DATE - kDay0) + " " + r.PRICE.to_string() + " " +
                    (typed_price(r) ? "typed" : r.STORED_BY.str()));
      return true;
    });
    return out;
  }
};

// Each way a lot or a sale is deleted or moved, with the prices of its day typed, stored by it alone, or
// shared with another trade of the day.
TEST_F(TradePrices, ATypedPriceStaysAndATradesOwnPriceGoesWithIt) {
  using S = Step;
  const std::vector<Case> cases = {
      {"a price only the purchase stored goes with the lot",
       {{S::kBuy, 100, "10"}, {S::kDeleteLot, 100}},
       {}},
      {"a price typed before the purchase stays the user's, at the purchase's price",
       {{S::kType, 100, "11"}, {S::kBuy, 100, "10"}, {S::kDeleteLot, 100}},
       {"100 10.0000 typed"}},
      {"a price typed over the purchase's becomes the user's and stays",
       {{S::kBuy, 100, "10"}, {S::kType, 100, "11"}, {S::kDeleteLot, 100}},
       {"100 11.0000 typed"}},
      {"another lot of the day keeps the day's price",
       {{S::kBuy, 100, "10"}, {S::kBuy, 100, "10.5"}, {S::kDeleteLot, 100}},
       {"100 10.5000 B"}},
      {"the sold part of a purchase keeps its price",
       {{S::kBuy, 100, "10"}, {S::kSell, 200, "15", 4}, {S::kDeleteLot, 100}},
       {"100 10.0000 B", "200 15.0000 S"}},
      {"a lot whose price the interval left out adds none when deleted",
       {{S::kBuy, 100, "10"},
        {S::kBuy, 110, "11"},
        {S::kBuy, 104, "12"},
        {S::kDeleteLot, 110},
        {S::kDeleteLot, 104}},
       {"100 10.0000 B"},
       7},
      {"a lot moved to another day takes its own price along",
       {{S::kBuy, 100, "10"}, {S::kChangeLot, 100, "10.25", 120}},
       {"120 10.2500 B"}},
      {"a lot moved off a typed day leaves the typed price",
       {{S::kBuy, 100, "10"}, {S::kType, 100, "11"}, {S::kChangeLot, 100, "10", 120}},
       {"100 11.0000 typed", "120 10.0000 B"}},
      {"a lot changed but for its day and price leaves the typed price as typed",
       {{S::kBuy, 100, "10"}, {S::kType, 100, "11"}, {S::kChangeLot, 100, "10", 100}},
       {"100 11.0000 typed"}},
      {"a sale's price goes with its closed lot, shares added back or not",
       {{S::kBuy, 100, "10"},
        {S::kSell, 200, "15", 4},
        {S::kDeleteSale, 200, "0", 1},
        {S::kSell, 210, "16", 4},
        {S::kDeleteSale, 210}},
       {"100 10.0000 B"}},
      {"a sale of two lots keeps its price until its last closed lot goes",
       {{S::kBuy, 100, "10"}, {S::kBuy, 150, "12"}, {S::kSell, 200, "15", 15}, {S::kDeleteSale, 200}},
       {"100 10.0000 B", "150 12.0000 B", "200 15.0000 S"}},
      {"a sale of two lots whose closed lots are all deleted",
       {{S::kBuy, 100, "10"},
        {S::kBuy, 150, "12"},
        {S::kSell, 200, "15", 15},
        {S::kDeleteSale, 200},
        {S::kDeleteSale, 200}},
       {"100 10.0000 B", "150 12.0000 B"}},
      {"a typed price on the sale's day stays",
       {{S::kBuy, 100, "10"}, {S::kSell, 200, "15", 5}, {S::kType, 200, "16"}, {S::kDeleteSale, 200}},
       {"100 10.0000 B", "200 16.0000 typed"}},
      {"a sale moved to another day takes its price along",
       {{S::kBuy, 100, "10"}, {S::kSell, 200, "15", 5}, {S::kChangeSale, 200, "15.5", 210}},
       {"100 10.0000 B", "210 15.5000 S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Str<5> symbol("T" + std::to_string(&c - cases.data()));
    add_security(symbol);
    book->settings.history_interval = static_cast<int16_t>(c.interval);
    for (const Step& s : c.steps) ASSERT_TRUE(run(symbol, s)) << &s - c.steps.data();
    EXPECT_EQ(prices(symbol), c.prices);
  }
  EXPECT_TRUE(stops.empty());
}

// A folder whose price history was written before it kept what stored each price: it opens, and every
// price in it counts as typed, so deleting the lot that stored one leaves it.
TEST_F(TradePrices, PricesOfAnOlderFolderCountAsTypedAndStay) {
  const Str<5> symbol("OLD");
  add_security(symbol);
  ASSERT_TRUE(run(symbol, {Step::kBuy, 100, "10"}));
  CLOSE_FILES(*book);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "PRC_HST.DAT").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE price DROP COLUMN STORED_BY; PRAGMA user_version=1", nullptr,
                         nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);

  start();
  ASSERT_TRUE(stops.empty()) << stops.front();
  EXPECT_EQ(prices(symbol), std::vector<std::string>{"100 10.0000 typed"});
  ASSERT_TRUE(run(symbol, {Step::kDeleteLot, 100}));
  EXPECT_EQ(prices(symbol), std::vector<std::string>{"100 10.0000 typed"});
  EXPECT_EQ(GET_PRICE(*book, symbol, -1, kOnOrBefore), pr("10"));
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
