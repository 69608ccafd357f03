#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/charts/chart.h"
#include "book/charts/portfolio_value.h"
#include "book/charts/price_chart.h"
#include "book/figures/allocation.h"
#include "book/plain_months.h"
#include "book/report_records.h"
#include "book/trades/purchases.h"
#include "book/trades/splits.h"
#include "data/database.h"
#include "support/golden_text.h"

namespace quorix::test {
namespace {

const std::filesystem::path kCharts = std::filesystem::path(QUORIX_REPORTS_DIR) / "charts";

std::vector<ChartPoint> series(Date first, int step, const std::vector<int64_t>& units) {
  std::vector<ChartPoint> out;
  for (size_t i = 0; i < units.size(); ++i)
    out.push_back(ChartPoint{first + step * static_cast<int>(i), units[i]});
  return out;
}

// The chart's lines as a text file has them (CR LF), for the golden comparison.
std::string as_file(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

struct DrawCase {
  const char* name;
  ChartInput input;
  ChartStyle style;
};

std::vector<DrawCase> draw_cases() {
  const Date jan = d(2026, 1, 2);
  std::vector<DrawCase> cases;
  // A rising price, bought twice and sold once, with the average cost of the shares still open.
  ChartInput rising;
  rising.points =
      series(jan, 3, {100000, 105000, 112500, 118000, 131000, 150000, 162500, 171000, 188000, 200000});
  rising.trades = {{jan, false}, {jan + 12, false}, {jan + 21, true}, {jan + 27, false}, {jan + 27, true}};
  rising.level = 140000;
  rising.mark_high_low = true;
  cases.push_back({"rising", rising, ChartStyle{.width = 40, .height = 6, .blocks = true}});
  cases.push_back({"rising_ascii", rising, ChartStyle{.width = 40, .height = 6, .blocks = false}});
  // The same price every day: one row, one label.
  ChartInput flat;
  flat.points = series(jan, 1, std::vector<int64_t>(30, 123456));
  flat.mark_high_low = true;
  cases.push_back({"flat", flat, ChartStyle{.width = 40, .height = 5, .blocks = true}});
  // One price: one column, high and low at once.
  ChartInput single;
  single.points = {{jan, 99999}};
  single.mark_high_low = true;
  cases.push_back({"single", single, ChartStyle{.width = 40, .height = 4, .blocks = true}});
  // Prices in 2010 and from 2020 on: the years between stay empty.
  ChartInput gap;
  gap.points = series(d(2010, 3, 1), 30, {50000, 52000, 51000});
  for (const ChartPoint& p : series(d(2020, 3, 1), 30, {80000, 83000, 79000, 90000})) gap.points.push_back(p);
  gap.mark_high_low = true;
  cases.push_back({"gap_of_years", gap, ChartStyle{.width = 50, .height = 5, .blocks = true}});
  // Values eight decimals deep that differ in the last place: the smallest step still spans the plot.
  ChartInput fine;
  fine.points = series(jan, 1, {100000000, 100000001, 100000001, 100000002, 100000000});
  fine.scale = 8;
  cases.push_back({"eighth_decimal", fine, ChartStyle{.width = 20, .height = 4, .blocks = true}});
  // A date range that holds no price.
  ChartInput none;
  none.points = series(jan, 1, {1, 2, 3});
  none.from = d(2025, 1, 1);
  none.to = d(2025, 12, 31);
  none.empty_text = "No prices in these dates";
  cases.push_back({"no_prices", none, ChartStyle{}});
  return cases;
}

TEST(DrawChart, MatchesGoldenText) {
  for (const DrawCase& c : draw_cases()) {
    const std::string text = as_file(chart_text(draw_chart(c.input, c.style)));
    EXPECT_TRUE(matches_golden_file(text, kCharts / (std::string(c.name) + ".txt"))) << c.name;
  }
}

TEST(DrawChart, ColumnsCoverTheRangeAndKeepTheirPoints) {
  ChartInput in;
  in.points = series(d(2026, 1, 1), 1, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
  in.from = d(2026, 1, 1);
  in.to = d(2026, 1, 31);
  const Chart chart = draw_chart(in, ChartStyle{.width = 10, .height = 3, .blocks = true});
  ASSERT_EQ(chart.columns.size(), 10u);
  EXPECT_EQ(chart.columns.front().first, d(2026, 1, 1));
  EXPECT_EQ(chart.columns.back().last, d(2026, 1, 31));
  for (size_t c = 1; c < chart.columns.size(); ++c) {
    EXPECT_EQ(chart.columns[c].first, chart.columns[c - 1].last + 1);
  }
  // Days 1-4 fall in the first column, whose point is the last of them; the last column has none.
  EXPECT_EQ(chart.columns[0].point, 3);
  EXPECT_EQ(chart.columns[9].point, -1);
  // fit keeps the widest row within its columns, labels included.
  const Chart fitted = draw_chart(in, ChartStyle{.width = 60, .height = 3, .blocks = true, .fit = 20});
  EXPECT_EQ(fitted.rows.front().size(), 20u);
}

TEST(ShareBar, EighthsOfTheWidth) {
  struct Case {
    int hundredths, width;
    bool blocks;
    std::u32string bar;
  };
  const Case cases[] = {
      {0, 4, true, U"    "},     {10000, 4, true, U"████"}, {5000, 4, true, U"██  "},
      {1250, 4, true, U"▌   "},  {300, 4, true, U"▏   "},   {100, 4, true, U"    "},
      {12000, 3, true, U"███"},  {5000, 4, false, U"##  "}, {1200, 4, false, U"    "},
      {1300, 4, false, U"#   "},
  };
  for (const Case& c : cases) EXPECT_EQ(share_bar(c.hundredths, c.width, c.blocks), c.bar) << c.hundredths;
}

class PortfolioValueTest : public ReportRecords {
 protected:
  void SetUp() override {
    ReportRecords::SetUp();
    BLD_SEC_TYPE(*book);
    book->settings.line_draw = false;
    security("AAA", "Alpha Corp", "", true);
    security("BBB", "Bravo Holdings", "", true);
    // AAA: 10 shares bought in January 2026, 4 of them sold in March; a 2-for-1 split in May doubled the
    // 6 still open and halved the prices.
    lot("AAA", d(2026, 1, 15), "12", "5", "60.00", "0.00", "");
    closed("AAA", d(2026, 3, 10), d(2026, 1, 15), "Y", "4", "12", "48.00", "0.00", "10", "40.00", "0.00");
    price("AAA", d(2026, 1, 20), "5.5");
    price("AAA", d(2026, 3, 31), "6");
    price("AAA", d(2026, 6, 2), "7");
    book->data().SPL = SplRec{"AAA", d(2026, 5, 1), SplitRatio::whole(1), SplitRatio::whole(2)};
    ASSERT_EQ(book->data().spl.add(), Rc::kOk);
    // BBB: bought in February, never priced.
    lot("BBB", d(2026, 2, 3), "1", "100", "100.00", "0.00", "");
  }
};

TEST_F(PortfolioValueTest, MonthByMonthValueAndCost) {
  const auto months = portfolio_values(*book, 0, d(2026, 6, 15));
  ASSERT_TRUE(months);
  struct Want {
    Date date;
    const char* value;
    const char* cost;
  };
  // January: 12 + 8 (the sold lot's 4 shares, doubled by the split after its sale) at 5.50; cost 60 + 40.
  const Want want[] = {{d(2026, 1, 31), "110.00", "100.00"}, {d(2026, 2, 28), "110.00", "200.00"},
                       {d(2026, 3, 31), "72.00", "160.00"},  {d(2026, 4, 30), "72.00", "160.00"},
                       {d(2026, 5, 31), "72.00", "160.00"},  {d(2026, 6, 15), "84.00", "160.00"}};
  ASSERT_EQ(months->size(), std::size(want));
  for (size_t i = 0; i < months->size(); ++i) {
    EXPECT_EQ((*months)[i].date, want[i].date) << i;
    EXPECT_EQ((*months)[i].value, m(want[i].value)) << i;
    EXPECT_EQ((*months)[i].cost, m(want[i].cost)) << i;
  }
  // Only BBB, from March: its cost alone, and no value without a price.
  const auto bbb = portfolio_values(*book, d(2026, 3, 1), d(2026, 4, 30), [this](int64_t pos) {
    return book->data().sec.find_at(pos).record.SYMBOL == Str<5>("BBB");
  });
  ASSERT_TRUE(bbb);
  ASSERT_EQ(bbb->size(), 2u);
  EXPECT_EQ(bbb->back().value, Money());
  EXPECT_EQ(bbb->back().cost, m("100.00"));
  EXPECT_TRUE(stops.empty());
}

// Lots written out of date order, and months held before the first price: those are worth nothing, the
// rest take the price on or before their end.
TEST_F(PortfolioValueTest, LotsInAnyOrderAndMonthsBeforeTheFirstPrice) {
  security("CCC", "Charlie Inc", "", true);
  lot("CCC", d(2026, 4, 20), "2", "10", "20.00", "0.00", "");
  lot("CCC", d(2026, 1, 5), "1", "8", "8.00", "0.00", "");
  price("CCC", d(2026, 3, 2), "9");
  price("CCC", d(2026, 5, 29), "11");
  const auto months = portfolio_values(*book, 0, d(2026, 6, 15), [this](int64_t pos) {
    return book->data().sec.find_at(pos).record.SYMBOL == Str<5>("CCC");
  });
  ASSERT_TRUE(months);
  const char* const value[] = {"0.00", "0.00", "9.00", "27.00", "33.00", "33.00"};
  const char* const cost[] = {"8.00", "8.00", "8.00", "28.00", "28.00", "28.00"};
  ASSERT_EQ(months->size(), std::size(value));
  for (size_t i = 0; i < months->size(); ++i) {
    EXPECT_EQ((*months)[i].value, m(value[i])) << i;
    EXPECT_EQ((*months)[i].cost, m(cost[i])) << i;
  }
  EXPECT_EQ(months->front().date, d(2026, 1, 31));
}

TEST_F(PortfolioValueTest, PrintedReportMatchesGoldenText) {
  EXPECT_TRUE(matches_golden_file(print(Report::kPortfolioValue, d(2026, 1, 1), d(2026, 6, 15)),
                                  std::filesystem::path(QUORIX_REPORTS_DIR) / "portfolio_value.txt"));
}

TEST_F(PortfolioValueTest, PriceChartDataHoldsLotsAndAverageCost) {
  change_security("AAA", [](SecRec& s) {
    s.OPN_SHARES = sh("12");
    s.OPN_AMT = m("60.00");
  });
  SecRec aaa;
  aaa.SYMBOL = "AAA";
  const auto data =
      price_chart_data(*book, book->data().sec.find(aaa).record, d(2026, 3, 1), d(2026, 12, 31));
  ASSERT_TRUE(data);
  ASSERT_EQ(data->prices.size(), 2u);  // the January price is before the range
  ASSERT_EQ(data->lots.size(), 3u);    // the open lot and the closed lot's purchase on 01/15, its sale
  EXPECT_FALSE(data->lots[0].sale);
  EXPECT_FALSE(data->lots[1].sale);
  EXPECT_TRUE(data->lots[2].sale);
  EXPECT_EQ(data->avg_cost, pr("5"));
  EXPECT_EQ(lots_between(*data, d(2026, 3, 1), d(2026, 3, 31)).size(), 1u);
}

// Securities of every kind of cost over four years, their prices from the second on with months missing:
// the work shared out between any number of readers comes to the same months, to the cent, as the plain
// reckoning; and so it does with a write open, which only the program's own connection sees.
TEST_F(PortfolioValueTest, ReadersSharingTheWorkAgreeWithThePlainWay) {
  book->settings.hold_days = 365;
  auto fund = [&](const char* symbol, const char* method, int sold_flag) {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.NAME = symbol;
    book->SEC.TYPE = "LCS";
    book->SEC.SELL_METHOD = method;
    book->SEC.OPN_SHARES = sh("120");
    book->SEC.OPN_AMT = m("1337.77");
    book->SEC.ST_OPN_SHARE = sh("30");
    book->SEC.ST_OPN_AMT = m("401.13");
    book->SEC.DCAT_SEL_FLG = sold_flag;
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
  };
  fund("DCB", "DCAT", 3);
  fund("DCS", "DCAT", 1);
  fund("SCT", "SCAT", 0);
  security("FIF", "Fifo Lots", "", true);
  security("NOP", "Never Priced", "", true);
  for (const char* symbol : {"AAA", "DCB", "DCS", "FIF", "NOP", "SCT", "ZZZ"}) {
    const int seed = symbol[0] + symbol[2];
    for (int month = 0; month < 48; month += 1 + seed % 3) {
      const Date bought = d(2023 + month / 12, 1 + month % 12, 1 + (seed + month) % 28);
      const std::string shares = std::to_string(1 + (seed + month) % 9) + ".125";
      lot(symbol, bought, shares.c_str(), "3.3333", std::to_string(10 + month).c_str(), "0.00", "");
      if (month % 4 == 1) {
        closed(symbol, bought + 200, bought, "Y", "2.5", "4", "10.00", "0.00", "3",
               (std::to_string(month) + ".37").c_str(), "0.00");
      }
    }
    // Prices from 2024 on, each month a few days before its end, with the summer of 2025 left out.
    for (int month = 12; month < 48; ++month) {
      if (month == 18 || month == 19 || std::string(symbol) == "NOP") continue;
      const std::string p = std::to_string(5 + (seed + month) % 11) + "." + std::to_string(month % 10) + "7";
      price(symbol, d(2023 + month / 12, 1 + month % 12, 20 + (seed + month) % 8), p.c_str());
    }
  }
  for (const char* symbol : {"FIF", "DCB"}) {
    book->data().SPL = SplRec{symbol, d(2025, 2, 14), SplitRatio::whole(2), SplitRatio::whole(3)};
    ASSERT_EQ(book->data().spl.add(), Rc::kOk);
  }
  const Date to = d(2026, 11, 30);
  const std::vector<MonthValue> want = plain_values(*book, 0, to);
  ASSERT_EQ(want.size(), 47u);
  // Every security worked out from the records each time, as none has a stored summary.
  auto forget_summary = [&] {
    ASSERT_EQ(
        sqlite3_exec(book->data().db().handle(), "DELETE FROM main.chart_summary", nullptr, nullptr, nullptr),
        SQLITE_OK);
  };
  for (const size_t readers : {1, 2, 3, 6, 9}) {
    forget_summary();
    expect_same_months(portfolio_values(*book, 0, to, {}, readers), want,
                       std::to_string(readers) + " readers");
  }
  forget_summary();
  expect_same_months(portfolio_values(*book, d(2025, 3, 5), to, {}, 4),
                     plain_values(*book, d(2025, 3, 5), to), "from March 2025");
  {
    forget_summary();
    const Bulk writes(book->data().db());
    price("FIF", d(2026, 11, 29), "99");
    ASSERT_TRUE(book->data().db().writing());
    const std::vector<MonthValue> with_write = plain_values(*book, 0, to);
    ASSERT_NE(with_write.back().value, want.back().value);
    expect_same_months(portfolio_values(*book, 0, to, {}, 3), with_write, "with a write open");
  }
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix::test
