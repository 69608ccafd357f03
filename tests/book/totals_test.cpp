/*
 * Checks how open lots, closed lots, distributions and prices are summed up for a security. The
 * first tests hand single records straight to the per-record adders and compare the members of the
 * total. The later ones store records through the fixture's helpers and let SEC_TOTALS read them
 * back by symbol and date range. Each helper fills the book's current record of one kind and adds
 * it to that kind's data file, so a test first lays down its records and only then asks for
 * totals.
 */
#include "book/figures/totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/state/types.h"
#include "support/book_fixture.h"

namespace quorix {
namespace {

// The parse result is dereferenced at once, so the text must be a well-formed amount; the same
// holds for pr and sh.
Money m(const char* s) {
  return *Money::parse(s);
}
Price pr(const char* s) {
  return *Price::parse(s);
}
Shares sh(const char* s) {
  return *Shares::parse(s);
}

class Totals : public test::BookFixture {
 protected:
  // The base set-up has to run first because the lines after it use book. The type table is needed
  // for taxability: with an empty table no type counts as taxable, and AAA's dividends could not
  // be told from AAB's. The 365 days are a default that the holding period test replaces case by
  // case.
  void SetUp() override {
    BookFixture::SetUp();
    BLD_SEC_TYPE(*book);
    book->settings.hold_days = 365;
  }
  void security(const char* symbol, const char* type = "LCS") {
    // Starting from a blank record keeps fields of the previously added security from leaking into
    // this one; the other helpers do the same with their records.
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.TYPE = type;
    book->SEC.SELL_METHOD = "FIFO";
    // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on
    // with the failure recorded.
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
  }
  void lot(const char* symbol, Date date, const char* shares, const char* amt, const char* comm) {
    book->OPN = OpnRec{};
    book->OPN.SYMBOL = symbol;
    book->OPN.DATE = date;
    book->OPN.SHARES = sh(shares);
    book->OPN.AMT = m(amt);
    book->OPN.COMM = Comm(m(comm));
    ASSERT_EQ(book->data().opn.add(), Rc::kOk);
  }
  // The opening date is ten days before the sale, yet the caller passes the short-term flag
  // separately. A lot closed with "N" therefore counts as long term despite its ten days, which
  // shows that the totals go by the flag and not by the dates. The commissions are fixed at 1.00
  // for the sale and 2.00 for the purchase.
  void closed(const char* symbol, Date date, const char* shares, const char* amt, const char* opn_amt,
              const char* st) {
    book->CLS = ClsRec{};
    book->CLS.SYMBOL = symbol;
    book->CLS.DATE = date;
    book->CLS.OPN_DATE = date - 10;
    book->CLS.ST_FLAG = st;
    book->CLS.SHARES = sh(shares);
    book->CLS.AMT = m(amt);
    book->CLS.COMM = Comm(m("1.00"));
    book->CLS.OPN_AMT = m(opn_amt);
    book->CLS.OPN_COMM = Comm(m("2.00"));
    ASSERT_EQ(book->data().cls.add(), Rc::kOk);
  }
  void distr(const char* symbol, Date date, const char* type, const char* amt, const char* per_share) {
    book->DIS = DisRec{};
    book->DIS.SYMBOL = symbol;
    book->DIS.DATE = date;
    book->DIS.TYPE = type;
    book->DIS.AMT = m(amt);
    book->DIS.PER_SHARE = pr(per_share);
    ASSERT_EQ(book->data().dis.add(), Rc::kOk);
  }
};

// A lot bought exactly the holding period before today is still short term; a period of 0 makes none.
TEST_F(Totals, OpenLotIsShortTermWithinTheHoldingPeriod) {
  struct Case {
    int hold_days;
    int days_before;
    bool short_term;
  };
  // The pairs 365/366 and 30/31 sit on either side of the boundary. The pair 0/0 is the special
  // one: a plain "days held <= period" would call a lot bought today short term, so a period of 0
  // needs a rule of its own.
  const Case cases[] = {{365, 0, true}, {365, 364, true}, {365, 365, true}, {365, 366, false},
                        {0, 0, false},  {0, 10, false},   {30, 30, true},   {30, 31, false}};
  for (const Case& c : cases) {
    book->settings.hold_days = c.hold_days;
    OpnRec lot;
    lot.DATE = book->today() - c.days_before;
    lot.SHARES = sh("10");
    lot.COMM = Comm(m("3.00"));
    OpnTot t;
    // The same lot goes in twice with different costs, so the totals must accumulate: shares 10 +
    // 10 = 20, cost 100 + 50 = 150, commission 3 + 3 = 6. The lot's own AMT is left unset, so a
    // total taken from the record instead of the argument would show.
    OPN_REC_TOT(*book, t, lot, m("100.00"));
    OPN_REC_TOT(*book, t, lot, m("50.00"));
    const std::string what = std::to_string(c.hold_days) + "/" + std::to_string(c.days_before);
    EXPECT_EQ(t.SHARES, sh("20")) << what;
    EXPECT_EQ(t.AMT, m("150.00")) << what;  // the cost given, not OPN:AMT
    EXPECT_EQ(t.COMM, m("6.00")) << what;
    EXPECT_EQ(t.ST_SHARES, c.short_term ? sh("20") : Shares()) << what;
    EXPECT_EQ(t.ST_AMT, c.short_term ? m("150.00") : Money()) << what;
    EXPECT_EQ(t.ST_COMM, c.short_term ? m("6.00") : Money()) << what;
  }
}

// The two lots differ only in flag and sale amount, and neither has dates. The overall members
// take both (60 + 70 = 130, opening commission 2.25 + 2.25 = 4.50), while the ST_ members must
// equal the first lot alone.
TEST_F(Totals, ClosedLotsByShortTermFlag) {
  ClsRec st;
  st.ST_FLAG = "Y";
  st.SHARES = sh("5");
  st.AMT = m("60.00");
  st.COMM = Comm(m("1.50"));
  st.OPN_AMT = m("40.00");
  st.OPN_COMM = Comm(m("2.25"));
  ClsRec lt = st;
  lt.ST_FLAG = "N";
  lt.AMT = m("70.00");
  ClsTot t;
  CLS_REC_TOT(t, st);
  CLS_REC_TOT(t, lt);
  EXPECT_EQ(t.SHARES, sh("10"));
  EXPECT_EQ(t.AMT, m("130.00"));
  EXPECT_EQ(t.COMM, m("3.00"));
  EXPECT_EQ(t.OPN_AMT, m("80.00"));
  EXPECT_EQ(t.OPN_COMM, m("4.50"));
  EXPECT_EQ(t.ST_SHARES, sh("5"));
  EXPECT_EQ(t.ST_AMT, m("60.00"));
  EXPECT_EQ(t.ST_COMM, m("1.50"));
  EXPECT_EQ(t.ST_OPN_AMT, m("40.00"));
  EXPECT_EQ(t.ST_OPN_COMM, m("2.25"));
}

// Which members a distribution of 10.00 (0.5 a share) raises, by its type and the security's taxability.
TEST_F(Totals, DistributionsByType) {
  struct Case {
    const char* type;
    bool taxable;
    const char *div, *nontax, *div_ps, *gain, *gain_ps, *st_gain, *st_gain_ps, *fee;
  };
  // The narrower members are parts of the wider ones, not alternatives: a tax free dividend raises
  // both DIV_AMT and NONTAX_DIV_AMT, and a short-term gain raises both the gain and the ST_ gain.
  // Taxability matters for dividends only, as the tax free LTCG row leaves NONTAX_DIV_AMT at 0. A
  // type outside the known four, such as RCAP, raises nothing.
  const Case cases[] = {
      {"DIV", true, "10", "0", "0.5", "0", "0", "0", "0", "0"},
      {"DIV", false, "10", "10", "0.5", "0", "0", "0", "0", "0"},
      {"STCG", true, "0", "0", "0", "10", "0.5", "10", "0.5", "0"},
      {"LTCG", false, "0", "0", "0", "10", "0.5", "0", "0", "0"},
      {"FEE", true, "0", "0", "0", "0", "0", "0", "0", "10"},
      {"RCAP", true, "0", "0", "0", "0", "0", "0", "0", "0"},
  };
  for (const Case& c : cases) {
    DisRec d;
    d.TYPE = c.type;
    d.AMT = m("10.00");
    d.PER_SHARE = pr("0.5");
    DisTot t;
    DIS_REC_TOT(t, d, c.taxable);
    const std::string what = std::string(c.type) + (c.taxable ? " taxable" : " tax free");
    EXPECT_EQ(t.DIV_AMT, m(c.div)) << what;
    EXPECT_EQ(t.NONTAX_DIV_AMT, m(c.nontax)) << what;
    EXPECT_EQ(t.DIV_PER_SHARE, pr(c.div_ps)) << what;
    EXPECT_EQ(t.GAIN_DIST_AMT, m(c.gain)) << what;
    EXPECT_EQ(t.GAIN_DIST_PER_SHARE, pr(c.gain_ps)) << what;
    EXPECT_EQ(t.ST_GAIN_DIST_AMT, m(c.st_gain)) << what;
    EXPECT_EQ(t.ST_GAIN_DIST_PER_SHARE, pr(c.st_gain_ps)) << what;
    EXPECT_EQ(t.FEE_AMT, m(c.fee)) << what;
  }
}

// The passes read the symbol's records within the range only: 12/31/90 is in 1990, 1/1/91 ends it, and the
// next symbol's records never count.
TEST_F(Totals, PassesKeepToTheSymbolAndTheRange) {
  security("AAA");
  security("AAB", "TFF");  // not taxable
  // Two days inside 1990, its first and its last, and the nearest day outside on each side, so
  // that an end wrongly left out or taken in changes the count.
  const Date days[] = {make_date(1989, 12, 31), make_date(1990, 1, 1), make_date(1990, 12, 31),
                       make_date(1991, 1, 1)};
  for (const char* s : {"AAA", "AAB"}) {
    for (Date d : days) {
      lot(s, d, "1", "10.00", "1.00");
      closed(s, d, "1", "12.00", "10.00", "N");
      distr(s, d, "DIV", "5.00", "0.1");
    }
  }
  struct Case {
    const char* symbol;
    Date from, to;
    int records;
  };
  // A date of 0 leaves that end of the range open, so 0, 0 takes all four days. For the year 1990
  // two records of each kind count: 2 shares, cost 20, sales 24 and dividends 10. ZZZ was never
  // added as a security and must simply give zeros.
  const Case cases[] = {
      {"AAA", 0, 0, 4},
      {"AAA", make_date(1990, 1, 1), make_date(1990, 12, 31), 2},
      {"AAA", make_date(1990, 12, 31), make_date(1990, 12, 31), 1},
      {"AAA", make_date(1992, 1, 1), make_date(1992, 12, 31), 0},
      {"AAB", make_date(1989, 1, 1), make_date(1990, 1, 1), 2},
      {"ZZZ", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const SecTot t = SEC_TOTALS(*book, c.symbol, c.from, c.to);
    const std::string what = std::string(c.symbol) + " " + std::to_string(c.from);
    EXPECT_EQ(t.opn.SHARES, Shares::whole(c.records)) << what;
    EXPECT_EQ(t.opn.AMT, Money::whole(10 * c.records)) << what;
    EXPECT_EQ(t.opn.ST_SHARES, Shares()) << what;  // every lot is years old
    EXPECT_EQ(t.cls.AMT, Money::whole(12 * c.records)) << what;
    EXPECT_EQ(t.cls.ST_AMT, Money()) << what;
    EXPECT_EQ(t.dis.DIV_AMT, Money::whole(5 * c.records)) << what;
    // For AAB the whole dividend amount is tax free, for the others none of it.
    EXPECT_EQ(t.dis.NONTAX_DIV_AMT, std::string(c.symbol) == "AAB" ? t.dis.DIV_AMT : Money()) << what;
  }
  // Even the unknown symbol and the range without records must not raise a stop.
  EXPECT_TRUE(stops.empty());
}

TEST_F(Totals, SecurityWithoutRecordsLeavesEverythingZero) {
  security("AAA");
  // Called without dates, and with no price stored either, so the two prices must stay zero along
  // with the sums.
  const SecTot t = SEC_TOTALS(*book, "AAA");
  EXPECT_EQ(t.opn.SHARES, Shares());
  EXPECT_EQ(t.opn.AMT, Money());
  EXPECT_EQ(t.cls.SHARES, Shares());
  EXPECT_EQ(t.cls.OPN_AMT, Money());
  EXPECT_EQ(t.dis.FEE_AMT, Money());
  EXPECT_EQ(t.begin_price, Price());
  EXPECT_EQ(t.end_price, Price());
}

// The begin price is the first on or after the range's start, the end price the last on or before its end.
TEST_F(Totals, PricesAtTheEndsOfTheRange) {
  security("AAA");
  const struct {
    Date date;
    const char* price;
  } prices[] = {{make_date(1989, 6, 1), "9"},
                {make_date(1990, 3, 1), "10"},
                {make_date(1990, 9, 1), "11"},
                {make_date(1991, 2, 1), "12"}};
  for (const auto& p : prices) {
    book->PRC = PrcRec{};
    book->PRC.SYMBOL = "AAA";
    book->PRC.PRICE_DATE = p.date;
    book->PRC.PRICE = pr(p.price);
    ASSERT_EQ(book->data().prc.add(), Rc::kOk);
  }
  struct Case {
    Date from, to;
    const char *begin, *end;
  };
  // Each end is searched on its own and is not held inside the range. In 1990 the first price from
  // 1/1 on is 10 (3/1) and the last up to 12/31 is 11 (9/1). In 1992 nothing follows the start, so
  // the begin price is 0, while the end price falls back to the 12 of 2/1/91, before the range
  // begins.
  const Case cases[] = {{0, 0, "9", "12"},
                        {make_date(1990, 1, 1), make_date(1990, 12, 31), "10", "11"},
                        {make_date(1990, 3, 1), make_date(1990, 3, 1), "10", "10"},
                        {make_date(1992, 1, 1), make_date(1992, 12, 31), "0", "12"}};
  for (const Case& c : cases) {
    const SecTot t = SEC_TOTALS(*book, "AAA", c.from, c.to);
    EXPECT_EQ(t.begin_price, pr(c.begin)) << c.from;
    EXPECT_EQ(t.end_price, pr(c.end)) << c.from;
  }
}

}  // namespace
}  // namespace quorix
