// The dialogs of the report date range, driven by keys.
#include "screens/income/dates.h"

#include <gtest/gtest.h>

#include <string>

#include "data/display_format.h"
#include "support/app_fixture.h"
#include "support/golden.h"
#include "support/key_script.h"

namespace quorix {
namespace {

using namespace test::keys;

class Dates : public test::AppFixture {
 protected:
  void script(const test::Script& s) { test::push_script(term, s); }
  std::string range() const {
    std::string out = fmt_date(app->report_from);
    out += "-";
    out += fmt_date(app->report_to);
    return out;
  }
};

TEST_F(Dates, AllIsEveryDateAndRangeIsTheDatesTyped) {
  app->report_from = 5;
  app->report_to = 9;
  script({kEnter});
  EXPECT_EQ(FOR_DATES(*app, 1), 0);
  EXPECT_TRUE(test::shows_screen(term.shots.at(0), "for_dates"));
  EXPECT_EQ(app->report_from, 0);
  EXPECT_EQ(app->report_to, 0);

  // "RANGE", then an empty begin date beeps and stays; the dates typed backwards are put in order.
  script({kRight, kEnter, kEnter, "03/15/26", kEnter, "02/01/26", kEnter});
  EXPECT_EQ(FOR_DATES(*app, 1), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.at(3), "dates_for"));
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_EQ(range(), "02/01/26-03/15/26");

  // The dialog proposes the choice made last; ENTER takes it, and the range dialog the dates it holds.
  script({kEnter, kCtrlEnter});
  EXPECT_EQ(FOR_DATES(*app, 1), 0);
  EXPECT_EQ(range(), "02/01/26-03/15/26");
}

TEST_F(Dates, CancelsGiveTheCancelValue) {
  const struct {
    const char* name;
    test::Script keys;
    int result;
  } cases[] = {
      {"ESC on the choice", {kEsc}, 7},
      {"CTRL-ESC", {kRight, kCtrlEsc}, 7},
      // ESC on the begin date leaves the range dialog; the choice is edited again, and its ESC cancels.
      {"range cancelled, then ESC", {kRight, kEnter, kEsc, kEsc}, 7},
      {"range cancelled, then ALL", {kRight, kEnter, kCtrlEsc, kLeft, kEnter}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app->dates_choice = DatesChoice::kAll;
    script(c.keys);
    EXPECT_EQ(FOR_DATES(*app, 7), c.result);
    EXPECT_EQ(term.keys_left(), 0u);
  }
}

TEST_F(Dates, RangeDialogRefusesAnEmptyEndAndKeepsWhatWasTypedWhenCancelled) {
  // CTRL-ENTER on the begin date checks the end date too, which is empty: a beep, and the cursor stays there.
  script({"01/10/26", kCtrlEnter, kCtrlEsc});
  EXPECT_EQ(DATES_FOR(*app, 1), 1);
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(range(), "01/10/26-        ");
}

}  // namespace
}  // namespace quorix
