/*
 * Runs the portfolio value screen from the Reports menu over a small book and checks the screen,
 * one month's line and the printed file. SetUp files two securities, each with a lot and prices;
 * scripted keys then open the screen, step back a month and print. A month's value is the shares
 * held times the latest price by then, set against the amounts of the lots.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "book/state/tags.h"
#include "screens/reports/reports.h"
#include "support/app_fixture.h"
#include "support/golden.h"
#include "support/key_script.h"

namespace quorix::test {
namespace {

using namespace keys;

class PortfolioValueView : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    security("AAA");
    security("BBB");
    lot("AAA", make_date(2026, 1, 10), "100", "1000.00");
    lot("BBB", make_date(2026, 4, 2), "10", "500.00");
    // AAA is priced on the 20th of each month, BBB only in April and September, so BBB's price of
    // 45 has to carry on to December.
    const char* months[] = {"12", "11", "13", "15", "14.5", "16", "18", "17", "19", "21", "20", "22"};
    for (int m = 0; m < 12; ++m) price("AAA", make_date(2026, m + 1, 20), months[m]);
    price("BBB", make_date(2026, 4, 2), "50");
    price("BBB", make_date(2026, 9, 1), "45");
  }
  void security(const char* symbol) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->SEC.NAME = symbol;
    app->SEC.TYPE = "S";
    app->SEC.SELL_METHOD = "FIFO";
    ASSERT_EQ(app->data().sec.add(), Rc::kOk);
  }
  void lot(const char* symbol, Date date, const char* shares, const char* amount) {
    app->OPN = OpnRec{};
    app->OPN.SYMBOL = symbol;
    app->OPN.DATE = date;
    app->OPN.SHARES = *Shares::parse(shares);
    app->OPN.AMT = *Money::parse(amount);
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
  }
  void price(const char* symbol, Date date, const char* p) {
    app->PRC = PrcRec{symbol, date, *Price::parse(p)};
    ASSERT_EQ(app->data().prc.add(), Rc::kOk);
  }
};

// Item 9 of the Reports menu: the securities and the dates chosen, then the screen of the months with the
// cursor on the last one; Left steps back a month; F2 prints the months on show, and the screen continues.
TEST_F(PortfolioValueView, FromTheReportsMenuWithF2ToPrint) {
  app->settings.append_reports = false;
  app->reports.dialog_device = "FILE";
  const size_t shown = push_script(term, {"9", kEnter, kEnter});
  // push_script counts the shots of its own keys, so shown + back is the screen after Left.
  const size_t back = push_script(term, {KeyCode::kLeft});
  push_script(term, {Key::function(2), kEnter, "VALUE.TXT", kEnter, kEsc, kCtrlEsc});
  REPORT_MEN(*app);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(shows_screen(term.shots.at(shown), "portfolio_value"));
  // November: 100 x 20 + 10 x 45 = 2,450, less the cost of 1,000 + 500, gives 950.
  EXPECT_EQ(term.shots.at(shown + back).row_text(22),
            "║ 11/30/26  Value $2,450.00  Cost $1,500.00  Gain $950.00" + std::string(22, ' ') + "║");
  EXPECT_EQ(app->reports.portfolio_values, nullptr);
  std::ifstream in(dir.path() / "VALUE.TXT", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(text.find("Portfolio Value for 12/20/26"), std::string::npos) << text;
  // December: 100 x 22 + 10 x 45 = 2,650, a gain of 1,150 over the cost. Lines end in CR LF, which
  // reading the file as binary keeps.
  EXPECT_NE(text.find("  12/20/26       $2,650.00       $1,500.00       $1,150.00\r\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("End of Report"), std::string::npos);
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix::test
