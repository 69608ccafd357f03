// The fractions window beside each form that shows it, wherever the screen was last written.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "screens/holdings/buy_form.h"
#include "screens/holdings/sell_form.h"
#include "screens/income/distr_form.h"
#include "screens/income/prices.h"
#include "security_data.h"
#include "support/screen_shots.h"

namespace quorix {
namespace {

using namespace test::keys;

// Listed from the top of the window down. Only the three with two-digit numerators, 11/16, 13/16
// and 15/16, are 11 characters long and fill the space inside the frame; the others have 10.
constexpr const char* kLines[] = {
    "1/16=.0625",  "1/8 =.1250", "3/16=.1875",  "1/4 =.2500", "5/16=.3125",
    "3/8 =.3750",  "7/16=.4375", "1/2 =.5000",  "9/16=.5625", "5/8 =.6250",
    "11/16=.6875", "3/4 =.7500", "13/16=.8125", "7/8 =.8750", "15/16=.9375",
};

// The whole window, frame and every line, is on the screen.
::testing::AssertionResult fractions_shown(const VirtualTerminal& t) {
  // The window is 17 rows by 13 columns: the top edge at row r, the lines at r + 1 to r + 15, the
  // bottom edge at r + 16. The bounds keep all of it on the screen.
  for (int r = 1; r + 16 <= kScreenRows; ++r) {
    for (int c = 1; c + 12 <= kScreenCols; ++c) {
      if (test::text_at(t, r, c, 13) != "╔═══════════╗") continue;
      for (int i = 0; i < 15; ++i) {
        std::string line = std::string("║") + kLines[i];
        // Padded to 11 characters: "1/8 =.1250" gets one blank, "11/16=.6875" none.
        line += std::string(11 - std::string(kLines[i]).size(), ' ') + "║";
        // Once a top edge is found, a wrong line fails at once and is named in the message; the
        // search does not go on to another box.
        if (test::text_at(t, r + 1 + i, c, 13) != line)
          return ::testing::AssertionFailure()
                 << "row " << r + 1 + i << " shows " << test::text_at(t, r + 1 + i, c, 13) << "\n"
                 << t.dump();
      }
      if (test::text_at(t, r + 16, c, 13) == "╚═══════════╝") return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << "no whole fractions window\n" << t.dump();
}

class Fractions : public test::SecurityData {
 protected:
  void SetUp() override {
    SecurityData::SetUp();
    add_security("IBM", "Intl Business Machines", "100", "1000.00");
    add_lot("IBM", make_date(2026, 1, 5));
    add_price("IBM", make_date(2026, 12, 18), "40.0000");
    app->settings.reinvest = true;
  }
};

TEST_F(Fractions, StandWhollyBesideThePurchaseSalePriceAndReinvestmentForms) {
  Str<5> symbol("IBM");
  Date date = make_date(2026, 12, 1);
  Price price;
  int64_t position = 0;
  const struct {
    const char* form;
    const char* title;
    std::function<void()> open;
  } forms[] = {
      {"purchase", "Buy Shares", [&] { BUY_FOR(*app, symbol, kAddMany, Price{}, date); }},
      {"sale", "Sell Shares", [&] { SELL_FOR(*app, symbol, kAddMany, date); }},
      {"price", "Enter Price", [&] { PRICE_UPD(*app, kAdd, position); }},
      {"reinvestment", "Reinvest Distribution", [&] { REINVEST_FOR(*app, price); }},
  };
  // The top-left corner, a menu item in the middle of the screen, the right edge, the bottom right.
  const Area areas[] = {{1, 1, 1}, {6, 30, 43}, {12, 60, 75}, {24, 70, 80}, {20, 5, 10}};
  for (const auto& f : forms) {
    for (const Area& a : areas) {
      SCOPED_TRACE(std::string(f.form) + " after row " + std::to_string(a.row) + " columns " +
                   std::to_string(a.first_col) + "-" + std::to_string(a.last_col));
      term.shots.clear();
      // Set anew before every opening, since the form opened before it has written to the screen
      // itself.
      app->ui.screen().set_area_last_written(a);
      term.push(kCtrlEsc);
      f.open();
      // A picture is taken as each key is read, so the one Ctrl-Esc gives one picture: the form
      // just opened, with nothing typed.
      ASSERT_EQ(term.shots.size(), 1u);
      EXPECT_TRUE(fractions_shown(term.shots[0]));
      EXPECT_NE(term.shots[0].dump().find(f.title), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace quorix
