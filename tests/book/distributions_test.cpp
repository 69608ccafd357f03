/*
 * Checks how dividends are looked up, how per-share amounts and reinvestment lots are computed,
 * and how a distribution is written together with its security. The lookup tests file records
 * directly and query them through GET_DIV and GET_LAST_DIV, the figure tests need no book, and the
 * write tests read the stored records back after write_distribution. Refusals leave their message
 * in the fixture's stops, which the tests compare or expect to be empty.
 */
#include "book/trades/distributions.h"

#include <gtest/gtest.h>

#include "support/book_fixture.h"

namespace quorix {
namespace {

class DividendLookup : public test::BookFixture {
 protected:
  // Goes through the book's own DIS buffer, cleared first so that no field of the previous record
  // carries over. A failed ASSERT here returns from this helper only; the calling test goes on.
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

  // An as_of of -1 must answer like a date after every record. Both reach June's 0.3000 only by
  // passing over IBM's later LTCG and FEE.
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
    // Start values that no case expects: for 2/28 the expected 0 and 0.0000 show that GET_DIV sets
    // both outputs even when it finds nothing.
    Date date = 123;
    Price per_share = *Price::parse("5");
    GET_DIV(*book, "IBM", date, per_share, c.as_of);
    EXPECT_EQ(date, c.date) << c.as_of;
    EXPECT_EQ(per_share, *Price::parse(c.per_share)) << c.as_of;
  }
  EXPECT_EQ(GET_LAST_DIV(*book, "IBM"), *Price::parse("0.3"));
  // Finding no dividend is an ordinary answer and leaves no message.
  EXPECT_TRUE(stops.empty());
}

TEST_F(DividendLookup, OtherTypesAndOtherSecuritiesGiveNothing) {
  add("AAA", make_date(2026, 1, 1), "DIV", "1.0000");
  add("IBM", make_date(2026, 1, 1), "STCG", "0.5000");
  add("IBM", make_date(2026, 2, 1), "FEE", "0.0000");
  // Set after the last add(), which clears DIS, so only the lookups below could change it.
  book->DIS.NOTES = "kept";
  EXPECT_EQ(GET_LAST_DIV(*book, "IBM"), Price{});
  EXPECT_EQ(GET_LAST_DIV(*book, "NONE"), Price{});
  // AAA's dividend is found, so the zeros above come from the type and the symbol, not from a
  // lookup that finds nothing at all.
  EXPECT_EQ(GET_LAST_DIV(*book, "AAA"), *Price::parse("1"));
  EXPECT_EQ(book->DIS.NOTES, Str<20>("kept"));  // the caller's buffer is left alone
}

}  // namespace
}  // namespace quorix

namespace quorix {
namespace {

// The text must be a valid amount, because the parse result is dereferenced unchecked.
Money money(const char* s) {
  return *Money::parse(s);
}

TEST(DistributionFigures, PerShareAmountAndReinvestment) {
  // Zero and nullopt are different answers: zero when there is nothing to compute, nullopt when
  // the result does not fit a Price. 100.00 over 300 shares is kept to four places, 0.3333.
  const struct {
    const char* type;
    const char* amount;
    const char* open_shares;
    std::optional<Price> per_share;
  } cases[] = {
      {"DIV", "100.00", "300", Price::parse("0.3333")},
      {"DIV", "100.00", "0", Price{}},             // no open shares: 0, not a division by zero
      {"FEE", "100.00", "300", Price{}},           // a fee has no per-share amount
      {"LTCG", "200.00", "0.0001", std::nullopt},  // 2,000,000.0000 does not fit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(per_share_amount(c.type, money(c.amount), *Shares::parse(c.open_shares)), c.per_share)
        << c.type;
  }

  DisRec dis;
  dis.SYMBOL = "AAA";
  dis.DATE = make_date(2026, 6, 1);
  dis.TYPE = "DIV";
  dis.AMT = money("100.00");
  // The lot buys the whole amount at the given price: 100.00 / 12.5000 = 8 shares, with the
  // distribution's amount and date carried over.
  const std::optional<OpnRec> lot = reinvestment_lot(dis, *Price::parse("12.5000"));
  ASSERT_TRUE(lot);
  EXPECT_EQ(lot->SHARES, *Shares::parse("8"));
  EXPECT_EQ(lot->AMT, money("100.00"));
  EXPECT_EQ(lot->DATE, dis.DATE);
  EXPECT_EQ(lot->NOTES, "REINVEST DIV");
  // A quotient that does not come out even is kept to four places: 100.00 / 3.0000 = 33.3333.
  EXPECT_EQ(reinvestment_lot(dis, *Price::parse("3.0000"))->SHARES, *Shares::parse("33.3333"));
  EXPECT_EQ(reinvestment_lot(dis, Price{}), std::nullopt);  // refused, never divided by zero
  EXPECT_FALSE(reinvestable("FEE"));
  EXPECT_TRUE(reinvestable("STCG"));
}

class WriteDistribution : public test::BookFixture {};

// A "DIV" gives a security without dividends per year one; other numbers and other types leave it alone.
TEST_F(WriteDistribution, TheSecurityAndTheRecordAsOneWrite) {
  const struct {
    const char* symbol;
    const char* type;
    int16_t per_year;
    int16_t after;
  } cases[] = {{"AAA", "DIV", 0, 1}, {"BBB", "DIV", 4, 4}, {"CCC", "STCG", 0, 0}};
  for (const auto& c : cases) {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = c.symbol;
    book->SEC.DIV_PER_YEAR = c.per_year;
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
    // Only the record is filled in: the default action adds it, so no position is needed.
    Distribution d;
    d.dis.SYMBOL = c.symbol;
    d.dis.DATE = make_date(2026, 6, 1);
    d.dis.TYPE = c.type;
    d.dis.AMT = money("10.00");
    ASSERT_TRUE(write_distribution(*book, d));
    // The stored security is read back by key, then the SEC buffer is checked too: the new
    // DIV_PER_YEAR must reach both.
    SecRec key;
    key.SYMBOL = c.symbol;
    EXPECT_EQ(book->data().sec.find(key).record.DIV_PER_YEAR, c.after) << c.type << " " << c.per_year;
    EXPECT_EQ(book->SEC.DIV_PER_YEAR, c.after);
  }
  // Changed and deleted by position.
  DisRec key;
  key.SYMBOL = "AAA";
  key.DATE = make_date(2026, 6, 1);
  Found<DisRec> f = book->data().dis.find(key);
  ASSERT_TRUE(f);
  f.record.AMT = money("12.00");
  // Change and delete take the position that find() returned. The same position serves for the
  // delete, so a change must leave the record where it was.
  ASSERT_TRUE(write_distribution(*book, Distribution{kChange, f.record, f.pos}));
  EXPECT_EQ(book->data().dis.find(key).record.AMT, money("12.00"));
  ASSERT_TRUE(write_distribution(*book, Distribution{kDelete, f.record, f.pos}));
  EXPECT_FALSE(book->data().dis.find(key));
  // A distribution of no security is refused and nothing is written.
  Distribution orphan;
  orphan.dis.SYMBOL = "NONE";
  EXPECT_FALSE(write_distribution(*book, orphan));
  // Comparing the whole list also shows that none of the earlier writes left a message.
  EXPECT_EQ(stops, std::vector<std::string>{"Security : no security NONE"});
}

}  // namespace
}  // namespace quorix
