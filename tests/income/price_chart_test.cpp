#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "holdings/security_data.h"
#include "screens/holdings/security.h"
#include "screens/income/prices.h"
#include "support/golden.h"

namespace quorix {
namespace {

using namespace test::keys;

class PriceChart : public test::SecurityData {
 protected:
  // IBM priced twice a month through 2026, bought in February and June, part sold in September.
  void history() {
    add_security("IBM", "Intl Business Machines", "150", "5400.00", "0.00");
    app->settings.history_interval = 0;
    const char* prices[] = {"30", "31.5",  "33", "32",   "35", "36.25", "34",    "38",
                            "41", "39.5",  "42", "44",   "43", "40",    "38.5",  "37",
                            "39", "41.25", "45", "46.5", "44", "47",    "48.75", "50"};
    for (int i = 0; i < 24; ++i) add_price("IBM", make_date(2026, 1 + i / 2, 1 + 14 * (i % 2)), prices[i]);
    lot("IBM", make_date(2026, 2, 15), "100", "31.5", "3150.00");
    lot("IBM", make_date(2026, 6, 15), "50", "36.25", "1812.50");
    sale(make_date(2026, 9, 1), make_date(2026, 2, 15), "20", "45");
  }
  void lot(const char* symbol, Date date, const char* shares, const char* price, const char* amount) {
    app->OPN = OpnRec{};
    app->OPN.SYMBOL = symbol;
    app->OPN.DATE = date;
    app->OPN.SHARES = *Shares::parse(shares);
    app->OPN.PRICE = *Price::parse(price);
    app->OPN.AMT = *Money::parse(amount);
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
  }
  void sale(Date date, Date opened, const char* shares, const char* price) {
    app->CLS = ClsRec{};
    app->CLS.SYMBOL = "IBM";
    app->CLS.DATE = date;
    app->CLS.OPN_DATE = opened;
    app->CLS.SHARES = *Shares::parse(shares);
    app->CLS.PRICE = *Price::parse(price);
    app->CLS.OPN_PRICE = *Price::parse("31.5");
    ASSERT_EQ(app->data().cls.add(), Rc::kOk);
  }
};

// F4 on the price list's second key line charts the list's dates. The cursor starts on the last day; Left
// walks back over the days with a price or a lot (a column stands for five or six days here) and the line
// under the chart tells the price and the lots of each; Home goes to the first.
TEST_F(PriceChart, FromThePriceHistoryList) {
  history();
  keys({kEnter, Key::function(10)});  // every date; the second key line
  const size_t chart = keys({Key::function(4)});
  for (int i = 0; i < 30; ++i) keys({KeyCode::kLeft});
  const size_t first = keys({KeyCode::kHome});
  keys({kEsc, kEsc});
  int changed = -1;
  PRICE_TAB(*app, changed, "IBM");
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(term.shots.at(chart).row_text(24), "   ║ F2:Del Range   F3:Report   F4:Chart   F10:More ║");
  EXPECT_TRUE(test::shows_screen(term.shots.at(chart + 1), "price_chart"));
  std::vector<std::string> lines;
  for (size_t i = chart + 1; i <= first; ++i) lines.push_back(term.shots.at(i).row_text(22));
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "║ 08/29/26-09/02/26  Price $39.0000 on 09/01/26  Sold 20.0000 at $45.0000" +
                          std::string(6, ' ') + "║"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "║ 06/12/26-06/16/26  Price $44.0000 on 06/15/26  Bought 50.0000 at $36.2500" +
                          std::string(4, ' ') + "║"),
            lines.end());
  // Lots that do not fit are counted: the open lot of 02/15 and the purchase of the shares sold from it.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "║ 02/12/26-02/16/26  Price $32.0000 on 02/15/26  Bought 2 lots, 120.0000 sh" +
                          std::string(4, ' ') + "║"),
            lines.end());
  EXPECT_EQ(term.shots.at(first + 1).row_text(22),
            "║ 01/01/26-01/06/26  Price $30.0000 on 01/01/26" + std::string(32, ' ') + "║");
  EXPECT_TRUE(stops.empty());
}

// F9 on the security list asks the dates first; a range without prices says so. Without the eighth
// blocks in the terminal's font the chart is plain ASCII.
TEST_F(PriceChart, FromTheSecurityListOverChosenDates) {
  history();
  term.set_block_eighths(false);
  const size_t all = keys({Key::function(9), kEnter});
  const size_t none =
      keys({kEsc, Key::function(9), KeyCode::kRight, kEnter, "01/01/25", kEnter, "12/31/25", kEnter});
  keys({kEsc, kEsc});
  SECURITY_TAB(*app);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.at(all + 2), "price_chart_ascii"));
  EXPECT_GT(none, all);
  const VirtualTerminal& empty = term.shots.at(term.shots.size() - 2);
  EXPECT_NE(empty.row_text(5).find("No prices in these dates"), std::string::npos) << empty.dump();
  EXPECT_NE(empty.row_text(3).find("01/01/25 to 12/31/25"), std::string::npos);
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
