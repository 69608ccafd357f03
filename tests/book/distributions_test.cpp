#include "book/distributions.h"

#include <gtest/gtest.h>

#include "support/book_fixture.h"

namespace quorix {
namespace {

class DividendLookup : public test::BookFixture {
 protected:
  void add(const char* symbol, Date date, const char* type, const char* per_share) {
    book->DIS = DisRec{};
    book->DIS.SYMBOL = symbol;
    book->DIS.DATE = date;
    book->DIS.TYPE = type;
    book->DIS.PER_SHARE = *Price::parse(per_share);
    ASSERT_EQ(book->data().dis.add(), Rc::kOk) << book->data().dis.error();
  }
};

TEST_F(DividendLookup, FindsTheLatestDividendOnOrBeforeTheDate) {
  // Neighbours on both sides whose dividends must never be taken; other types after the dividends.
  add("AAA", make_date(2026, 7, 1), "DIV", "9.0000");
  add("IBM", make_date(2026, 3, 1), "DIV", "0.2500");
  add("IBM", make_date(2026, 6, 1), "DIV", "0.3000");
  add("IBM", make_date(2026, 8, 1), "LTCG", "1.5000");
  add("IBM", make_date(2026, 9, 1), "FEE", "0.0000");
  add("ZZZ", make_date(2025, 1, 1), "DIV", "8.0000");

  const struct {
    Date as_of;
    Date date;
    const char* per_share;
  } cases[] = {
      {-1, make_date(2026, 6, 1), "0.3000"},
      {make_date(2026, 12, 20), make_date(2026, 6, 1), "0.3000"},  // today: the latest of all
      {make_date(2026, 4, 15), make_date(2026, 3, 1), "0.2500"},
      {make_date(2026, 6, 1), make_date(2026, 6, 1), "0.3000"},  // on the date itself
      {make_date(2026, 2, 28), 0, "0.0000"},                     // before the first: none, not AAA's
  };
  for (const auto& c : cases) {
    Date date = 123;
    Price per_share = *Price::parse("5");
    GET_DIV(*book, "IBM", date, per_share, c.as_of);
    EXPECT_EQ(date, c.date) << c.as_of;
    EXPECT_EQ(per_share, *Price::parse(c.per_share)) << c.as_of;
  }
  EXPECT_EQ(GET_LAST_DIV(*book, "IBM"), *Price::parse("0.3"));
  EXPECT_TRUE(stops.empty());
}

TEST_F(DividendLookup, OtherTypesAndOtherSecuritiesGiveNothing) {
  add("AAA", make_date(2026, 1, 1), "DIV", "1.0000");
  add("IBM", make_date(2026, 1, 1), "STCG", "0.5000");
  add("IBM", make_date(2026, 2, 1), "FEE", "0.0000");
  book->DIS.NOTES = "kept";
  EXPECT_EQ(GET_LAST_DIV(*book, "IBM"), Price{});
  EXPECT_EQ(GET_LAST_DIV(*book, "NONE"), Price{});
  EXPECT_EQ(GET_LAST_DIV(*book, "AAA"), *Price::parse("1"));
  EXPECT_EQ(book->DIS.NOTES, Str<20>("kept"));  // the caller's buffer is left alone
}

}  // namespace
}  // namespace quorix
