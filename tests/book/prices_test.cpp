#include "book/prices/prices.h"

#include <gtest/gtest.h>

#include "book/price_fixture.h"
#include "data/database.h"

namespace quorix {
namespace {

using test::day;
using test::kNewPrice;

class Prices : public test::PriceFixture {};

TEST_F(Prices, LookupFindsTheSymbolsNearestPriceInEitherDirection) {
  store("AA:5 1 10 AAB:3");
  struct Case {
    Date date;
    int direction;
    int found;  // the AAA day found, 0 for none
  } cases[] = {
      {day(5), kOnOrBefore, 1}, {day(5), kOnOrAfter, 10}, {day(10), kOnOrBefore, 10},
      {day(1), kOnOrAfter, 1},  {day(0), kOnOrBefore, 0},                   // the record before is AA's
      {day(11), kOnOrAfter, 0},                                             // the record after is AAB's
      {-1, kOnOrBefore, 10},    {-1, kOnOrAfter, 0},      {day(2), 7, 10},  // any direction but 1 looks ahead
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.date) + " dir " + std::to_string(c.direction);
    book->PRC = PrcRec{"ZZZ", day(99), kNewPrice};
    const Price p = GET_PRICE(*book, "AAA", c.date, c.direction);
    EXPECT_EQ(p, c.found ? Price::whole(c.found) : Price{}) << what;
    const Found<PrcRec> found = find_price(*book, "AAA", c.date, c.direction);
    const PrcRec expected = c.found ? PrcRec{"AAA", day(c.found), Price::whole(c.found)} : PrcRec{};
    EXPECT_EQ(bool(found), c.found != 0) << what;
    EXPECT_EQ(found.record.SYMBOL, expected.SYMBOL) << what;
    EXPECT_EQ(found.record.PRICE_DATE, expected.PRICE_DATE) << what;
    EXPECT_EQ(found.record.PRICE, expected.PRICE) << what;
    // The lookup reads a value: the buffer a form may hold a record in stays.
    EXPECT_EQ(book->PRC.SYMBOL, "ZZZ") << what;
  }
}

// The interval rule, one row per situation. Prices are AAA's unless named; the new price is kNewPrice
// ("*" in `after`). Actions 2 and 3 work on the stored price of day `from`, read into the buffer first.
TEST_F(Prices, IntervalRule) {
  struct Case {
    const char* what;
    const char* stored;
    int action, from, to, interval;
    const char* after;
    int result;
    const char* reported;  // the stored price whose position comes back, "" for none
  } cases[] = {
      {"interval 0 keeps every price", "1 2 4", 1, 0, 3, 0, "1 2 3* 4", 0, ""},
      {"inside a short gap: not stored", "1 10", 1, 0, 5, 7, "1 10", 1, ""},
      {"the later side is crowded: its near price goes", "1 10 12", 1, 0, 5, 7, "1 5* 12", 0, "10"},
      {"the earlier side is crowded", "1 3", 1, 0, 5, 7, "1 5*", 0, "3"},
      {"both sides crowded: the later side is thinned", "1 3 7 9", 1, 0, 5, 7, "1 3 5* 9", 0, "7"},
      {"exactly the interval away is not close", "1 8", 1, 0, 15, 7, "1 8 15*", 0, ""},
      {"a close price on one side only", "10", 1, 0, 5, 7, "5* 10", 0, ""},
      {"other securities are no neighbours", "AA:4 AAB:6", 1, 0, 5, 7, "AA:4 5* AAB:6", 0, ""},
      {"a second price on a day replaces the first", "1 3", 1, 0, 3, 7, "1 3*", 0, "3"},
      {"a change on the same day rewrites the price", "1 3", 2, 3, 3, 7, "1 3*", 0, ""},
      {"a moved price is stored on its new date", "1 20", 2, 1, 10, 7, "10* 20", 0, ""},
      {"a moved price that falls into a short gap", "1 10 30", 2, 30, 5, 7, "1 10", 0, "30"},
      {"a moved price thins its new neighbours", "1 10 12 30", 2, 30, 5, 7, "1 5* 12", 0, "10"},
      {"a move onto a date that holds a price", "1 10", 2, 1, 10, 0, "1 10", kPriceDateTaken, ""},
      {"a move onto a held date, interval rule on", "1 3 10", 2, 1, 3, 7, "1 3 10", kPriceDateTaken, ""},
      {"delete", "1 10", 3, 10, 0, 7, "1", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bulk undo(book->data().db());  // never committed: each case starts from an empty file
    store(c.stored);
    if (c.action != kRecordPrice) {
      book->PRC = PrcRec{"AAA", day(c.from), Price{}};
      ASSERT_EQ(book->data().prc.get_by_key(), Rc::kOk);
    }
    int64_t position = -5;
    EXPECT_EQ(PRICE_HIST(*book, c.action, "AAA", day(c.to), kNewPrice, c.interval, position), c.result);
    EXPECT_EQ(position, *c.reported ? pos.at(c.reported) : 0);
    if (c.result == kPriceDateTaken) {
      EXPECT_EQ(book->PRC.PRICE_DATE, day(c.from));  // still the record being changed
    } else if (c.action != kDeletePrice) {
      EXPECT_EQ(book->PRC.SYMBOL, "AAA");
      EXPECT_EQ(book->PRC.PRICE_DATE, day(c.to));
      EXPECT_EQ(book->PRC.PRICE, kNewPrice);
    }
    EXPECT_EQ(file(), c.after);
    EXPECT_TRUE(stops.empty());
  }
}

TEST_F(Prices, FailedWriteStopsAndAMoveKeepsTheOldPrice) {
  store("1 20");
  fail_writes("INSERT", "1");
  book->PRC = PrcRec{"AAA", day(1), Price{}};
  ASSERT_EQ(book->data().prc.get_by_key(), Rc::kOk);
  int64_t position = 0;
  EXPECT_EQ(PRICE_HIST(*book, kChangePrice, "AAA", day(10), kNewPrice, 7, position), kPriceWriteFailed);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].rfind("Price History: PRC_HST.DAT", 0), 0u) << stops[0];
  EXPECT_EQ(file(), "1 20");
}

}  // namespace
}  // namespace quorix
