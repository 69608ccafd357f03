// The import of a history: a "DCAT" fund's entries are costed and categorised as of their own dates, the
// categories brought up to each entry's date and, after the last line, to today; an entry dated before the
// date the categories are current to is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "book/state/book.h"
#include "book/state/open_files.h"
#include "book/trades/distributions.h"
#include "cli/values.h"
#include "cli_fixture.h"
#include "support/fund_ledger.h"

namespace quorix::test {
namespace {

constexpr const char* kColumns =
    "kind,symbol,date,shares,price,amount,commission,name,type,method,broker,ira,distribution_type,"
    "reinvest_price,short_term_first\n";
constexpr const char* kFunds =
    "broker,,,,,,,Main Street,,,,,,,\n"
    "security,F,,,,,,Fund,GRSF,DCAT,Main Street,N,,,\n";

const Date kToday = make_date(2026, 12, 20);

Money m(const char* s) {
  return *Money::parse(s);
}

class ImportHistory : public CliFixture {
 protected:
  void SetUp() override {
    clock = [] { return kToday; };
  }

  template <class F>
  void with_book(F&& f) {
    Book book(dir.path());
    book.clock = [] { return kToday; };
    open_data(book);
    f(book);
    CLOSE_FILES(book);
  }
  SecRec security(const char* symbol) {
    SecRec s;
    with_book([&](Book& b) {
      SecRec key;
      key.SYMBOL = symbol;
      s = b.data().sec.find(key).record;
    });
    return s;
  }
  // The closed lots as "purchase date shares cost Y/N".
  std::vector<std::string> closed_lots() {
    std::vector<std::string> out;
    with_book([&](Book& b) {
      b.data().cls.scan([&](const ClsRec& c, int64_t) {
        out.push_back(cli::iso_date(c.OPN_DATE) + " " + c.SHARES.to_string() + " " + c.OPN_AMT.to_string() +
                      " " + c.ST_FLAG.str());
        return true;
      });
    });
    return out;
  }
};

// Two purchases a year and a half apart, 1995-01-02 (100 @10.00) and 1996-06-03 (100 @15.00), with 70 @12.35
// between them, and a short-term sale of 10 on 1995-08-01 at the short-term price 1,864.50 / 170 = 10.9676.
// Before the 1996 purchase the first lot turns long term and moves at the short-term price, now
// 1,754.82 / 160 = 10.9676: 90 x 10.9676 = 987.08; short term keeps 70 sh, 767.74, then 170 sh, 2,267.74
// (13.3396). On 1996-06-10, 120 shares:
// - short term first: 70 and 50 at 13.3396: 933.77 and 666.98, short term;
// - long term first: the first lot's 90, all the long-term category holds (987.08, long term), and 30 at
//   13.3396, 400.19.
// After the last line every lot is long term as of today. Paid 3,364.50 either way.
struct Order {
  const char* name;
  const char* short_term_first;
  std::vector<std::string> last_sale;
  const char* open_amt;
};

const Order kOrders[] = {
    {"ShortTermFirst", "Y", {"1995-07-03 70.0000 933.77 Y", "1996-06-03 50.0000 666.98 Y"}, "1654.07"},
    {"LongTermFirst", "N", {"1995-01-02 90.0000 987.08 N", "1995-07-03 30.0000 400.19 Y"}, "1867.55"},
};

class ImportHandFigures : public ImportHistory, public ::testing::WithParamInterface<Order> {};

TEST_P(ImportHandFigures, EachEntryTakesTheCategoriesAsOfItsOwnDate) {
  const Ran r = import_text(std::string(kColumns) + kFunds +
                            "buy,F,1995-01-02,100,10,,,,,,,,,,\n"
                            "buy,F,1995-07-03,70,12.35,,,,,,,,,,\n"
                            "sell,F,1995-08-01,10,13,,,,,,,,,,N\n"
                            "buy,F,1996-06-03,100,15,,,,,,,,,,\n"
                            "sell,F,1996-06-10,120,16,,,,,,,,,," +
                            GetParam().short_term_first + "\n");
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> closed = closed_lots();
  ASSERT_EQ(closed.size(), 3u);
  std::sort(closed.begin(), closed.end());
  std::vector<std::string> expected = GetParam().last_sale;
  expected.push_back("1995-01-02 10.0000 109.68 Y");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(closed, expected);
  const SecRec s = security("F");
  EXPECT_EQ(s.MIG_DATE, kToday);
  EXPECT_EQ(s.OPN_SHARES, Shares::whole(140));
  EXPECT_EQ(s.OPN_AMT, m(GetParam().open_amt));
  EXPECT_EQ(s.ST_OPN_SHARE, Shares{});
  EXPECT_EQ(s.ST_OPN_AMT, Money{});
  with_book([&](Book& b) { expect_fund_adds_up(b, "F", Paid{m("3364.50"), Money{}}); });
}

INSTANTIATE_TEST_SUITE_P(Orders, ImportHandFigures, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

struct BackDated {
  const char* name;
  const char* lines;
  const char* message;
};

// The fund was imported before, without entries: its categories hold nothing and the first entry takes them
// back to its date.
const BackDated kBackDated[] = {
    {"PurchaseOutOfOrder", "buy,F,1996-06-03,10,15,,,,,,,,,,\nbuy,F,1995-01-02,10,10,,,,,,,,,,\n",
     "line 3, column date: the categories of F are current to 06/03/96"},
    {"SaleOutOfOrder",
     "buy,F,1995-01-02,10,10,,,,,,,,,,\nbuy,F,1996-06-03,10,15,,,,,,,,,,\nsell,F,1995-08-01,5,12,,,,,,,,,,\n",
     "line 4, column date: the categories of F are current to 06/03/96"},
    {"ReinvestmentOutOfOrder",
     "buy,F,1996-06-03,10,15,,,,,,,,,,\ndistribution,F,1996-01-02,,,20,,,,,,,DIV,10,\n",
     "line 3, column date: the categories of F are current to 06/03/96"},
};

class ImportBackDated : public ImportHistory, public ::testing::WithParamInterface<BackDated> {
 protected:
  void SetUp() override {
    ImportHistory::SetUp();
    ASSERT_EQ(import_text(std::string(kColumns) + kFunds).code, 0);
  }
};

TEST_P(ImportBackDated, IsRefusedAndWritesNothing) {
  const auto before = snapshot();
  const Ran r = import_text(std::string(kColumns) + GetParam().lines);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_TRUE(snapshot() == before) << "the files changed";
}

INSTANTIATE_TEST_SUITE_P(Lines, ImportBackDated, ::testing::ValuesIn(kBackDated),
                         [](const auto& info) { return std::string(info.param.name); });

// Once imported, the categories of a fund that holds shares are current to today: a history imported
// afterwards would go back before them, and is refused; a distribution that buys nothing and a price do not
// touch them.
TEST_F(ImportHistory, AHistoryAfterTheCategoriesMovedOnIsRefused) {
  ASSERT_EQ(import_text(std::string(kColumns) + kFunds + "buy,F,2026-12-01,100,10,,,,,,,,,,\n").code, 0);
  const auto before = snapshot();
  const Ran r = import_text(std::string(kColumns) + "buy,F,1995-01-02,100,10,,,,,,,,,,\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 2, column date: the categories of F are current to 12/20/26"), std::string::npos)
      << r.err;
  EXPECT_TRUE(snapshot() == before) << "the files changed";
  const Ran other =
      import_text(std::string(kColumns) +
                  "distribution,F,1995-06-01,,,20,,,,,,,DIV,,\nprice,F,1995-06-01,,11,,,,,,,,,,\n");
  EXPECT_EQ(other.code, 0) << other.err;
}

// A random history of thirty years, two "DCAT" funds and one "SCAT": buys, sales both ways, reinvested
// distributions, dated forward. Afterwards every fund adds up exactly: closed costs plus open amount are what
// was paid, and the categories hold what they should as of today.
TEST_F(ImportHistory, ARandomHistoryAddsUpToTheCent) {
  std::mt19937 rng(25);
  const auto roll = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* symbols[] = {"DA", "DB", "SA"};
  Paid paid[3];
  Shares open[3];
  std::string csv = std::string(kColumns) + "broker,,,,,,,Main Street,,,,,,,\n" +
                    "security,DA,,,,,,Fund A,GRSF,DCAT,Main Street,N,,,\n" +
                    "security,DB,,,,,,Fund B,GRSF,DCAT,Main Street,N,,,\n" +
                    "security,SA,,,,,,Fund C,GRSF,SCAT,Main Street,N,,,\n";
  Date date = make_date(1995, 1, 2);
  for (int line = 0; line < 900; ++line) {
    date += roll(13);
    const int f = roll(3);
    const std::string head = std::string(symbols[f]) + "," + cli::iso_date(date) + ",";
    const int what = roll(10);
    if (what < 5 || open[f].is_zero()) {
      const Shares shares = Shares::from_units(10000 * (1 + roll(100)) + 2500 * roll(4));
      const Price price = Price::from_units(50000 + roll(300000));
      const Money amt = round2(shares.to_double() * price.to_double()) + Money::from_units(roll(3));
      const Money comm = Money::from_units(roll(1500));
      csv += "buy," + head + shares.to_string() + "," + price.to_string() + "," + amt.to_string() + "," +
             comm.to_string() + ",,,,,,,,\n";
      paid[f].amt += amt;
      paid[f].comm += comm;
      open[f] += shares;
    } else if (what < 8) {
      const Shares shares =
          roll(6) == 0
              ? open[f]
              : Shares::from_units(1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(open[f].units())));
      const Price price = Price::from_units(50000 + roll(400000));
      const char* order = f == 2 ? "" : roll(2) ? "Y" : "N";
      csv += "sell," + head + shares.to_string() + "," + price.to_string() + ",," +
             Money::from_units(roll(2000)).to_string() + ",,,,,,,," + order + "\n";
      open[f] -= shares;
    } else {
      const DisRec dis{symbols[f], date, "DIV", Money::from_units(100 + roll(50000)), Price{}, {}};
      const Price price = Price::from_units(50000 + roll(300000));
      csv += "distribution," + head + ",," + dis.AMT.to_string() + ",,,,,,,DIV," + price.to_string() + ",\n";
      const std::optional<OpnRec> lot = reinvestment_lot(dis, price);
      ASSERT_TRUE(lot);
      paid[f].amt += lot->AMT;
      open[f] += lot->SHARES;
    }
  }
  const Ran r = import_text(csv);
  ASSERT_EQ(r.code, 0) << r.err;
  with_book([&](Book& b) {
    for (int f = 0; f < 3; ++f) {
      expect_fund_adds_up(b, symbols[f], paid[f]);
      SecRec key;
      key.SYMBOL = symbols[f];
      if (f < 2) {
        EXPECT_EQ(b.data().sec.find(key).record.MIG_DATE, kToday);
      }
    }
  });
}

}  // namespace
}  // namespace quorix::test
