// The distribution log over a small book, driven by keys.
#include "screens/income/distr_log.h"

#include <gtest/gtest.h>

#include <string>

#include "book/state/types.h"
#include "data/display_format.h"
#include "support/app_fixture.h"
#include "support/golden.h"
#include "support/key_script.h"
#include "ui/menu.h"

namespace quorix {
namespace {

using namespace test::keys;

Date dec(int day) {
  return make_date(2026, 12, day);
}

// A book with one security of 100 shares and a log range of December 2026. Two of its
// distributions fall inside the range and the one in November outside, so a listing that ignored
// the range would show up in the rows and in the totals.
class DistrLog : public test::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    BLD_DIS_TYPE(*app);
    // An add from the log then ends with the form, and the scripts need no keys for the
    // reinvestment question.
    app->settings.reinvest = false;
    app->SEC = SecRec{};
    app->SEC.SYMBOL = "IBM";
    app->SEC.NAME = "Intl Business Machines";
    app->SEC.TYPE = "S";
    app->SEC.SELL_METHOD = "FIFO";
    app->SEC.OPN_SHARES = Shares::whole(100);
    ASSERT_EQ(app->data().sec.add(), Rc::kOk);
    distr(dec(3), "DIV", "100.00", "1.0000");
    distr(dec(8), "FEE", "12.50", "0.0000");
    distr(make_date(2026, 11, 20), "DIV", "50.00", "0.5000");
    app->work_symbol = "IBM";
    app->work_date = dec(10);
    app->report_from = dec(1);
    app->report_to = dec(31);
    app->ui.screen().set_area_last_written(Area{1, 1, 1});
  }
  // Amounts are stored without a sign, fees too: the FEE of 12.50 is filed as 12.50, and it is the
  // log that shows it as -12.50.
  void distr(Date d, const char* type, const char* amt, const char* per_share, const char* symbol = "IBM") {
    app->DIS = DisRec{symbol, d, type, *Money::parse(amt), *Price::parse(per_share), {}};
    ASSERT_EQ(app->data().dis.add(), Rc::kOk);
  }
  std::string dates_of(const char* symbol) {
    std::string dates;
    app->data().dis.scan([&](const DisRec& r, int64_t) {
      if (r.SYMBOL == Str<5>(symbol)) dates += fmt_date(r.DATE) + " ";
      return true;
    });
    return dates;
  }
  // Returns the number of keys queued before this script. As each key read makes one shot, that is
  // also the index of the shot waiting for the script's first key: a call after a three-key script
  // gives a result 3 higher. Keys queued past this helper would put the indexes out of step.
  size_t keys(const test::Script& s) {
    const size_t first = pushed_;
    pushed_ += test::push_script(term, s);
    return first;
  }
  size_t pushed_ = 0;
};

// A fee counts against the total; the November dividend lies outside the range.
TEST_F(DistrLog, ListsTheDistributionsInTheRangeWithTheirTotals) {
  // ENTER takes the symbol and opens the list, the first ESC goes back to the symbol and the
  // second closes the log.
  keys({kEnter, kEsc, kEsc});
  DISLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.at(1), "distr_log"));
  EXPECT_TRUE(stops.empty());
}

// A dividend added from the log joins the list and the totals; one changed to a date outside the range
// leaves them.
TEST_F(DistrLog, KeepsItsDistributionsThroughTheForm) {
  keys({kEnter, kIns, "12/15/26", kEnter, kEnter, "40", kEnter, kEnter, kEnter});
  const size_t added = keys({kHome});
  // CTRL-PGUP goes to the first row, 12/03/26, so that is the dividend whose date is changed.
  keys({Key::of(KeyCode::kCtrlPgUp), kEnter, "11/10/26", kCtrlEnter});
  const size_t changed = keys({kEsc, kEsc});
  DISLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_rows(term.shots.at(added), 8, R"(
 ║ 12/03/26  DIV       $100.00      $1.0000      ║
 ║ 12/08/26  FEE       $-12.50      $0.0000      ║
 ║ 12/15/26  DIV        $40.00      $0.4000      ║)"));
  // 100.00 - 12.50 + 40.00 = 127.50, and 1.0000 + 0.0000 + 0.4000 = 1.4000.
  EXPECT_NE(term.shots.at(added).row_text(21).find("$127.50      $1.4000"), std::string::npos);
  EXPECT_TRUE(test::shows_screen(term.shots.at(changed), "distr_log_changed"));
  std::string dates;
  app->data().dis.scan([&](const DisRec& r, int64_t) {
    dates += fmt_date(r.DATE) + " ";
    return true;
  });
  // The scan gives the records by date and not in the order they were filed, so the one moved to
  // 11/10/26 now comes first.
  EXPECT_EQ(dates, "11/10/26 11/20/26 12/08/26 12/15/26 ");
  EXPECT_TRUE(stops.empty());
}

// From a security with six distributions in the range (the last highlighted) to IBM with two: the list
// shows IBM's from the first, and ENTER and DEL act on IBM's own.
TEST_F(DistrLog, SwitchingToASecurityWithFewerShowsAndActsOnItsOwn) {
  // SEC still holds IBM from SetUp, so BIG takes over its type, sell method and 100 shares.
  app->SEC.SYMBOL = "BIG";
  app->SEC.NAME = "Big Holdings";
  ASSERT_EQ(app->data().sec.add(), Rc::kOk);
  for (int day = 1; day <= 6; ++day) distr(dec(day), "DIV", "10.00", "0.1000", "BIG");
  app->work_symbol = "BIG";
  keys({kEnter, Key::of(KeyCode::kCtrlPgDn), kEsc, "IBM", kEnter});
  const size_t shown = keys({kDel, kEnter, kEnter});  // the pause, "Confirm Delete"
  const size_t after_delete = keys({kEnter, "12/09/26", kCtrlEnter});
  keys({kEsc, kEsc});
  DISLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  const VirtualTerminal& t = term.shots.at(shown);
  EXPECT_TRUE(test::shows_rows(t, 8, R"(
 ║ 12/03/26  DIV       $100.00      $1.0000      ║
 ║ 12/08/26  FEE       $-12.50      $0.0000      ║
 ║                                               ║)"));
  EXPECT_NE(t.row_text(21).find("$87.50      $1.0000"), std::string::npos);
  // The highlight is derived from the window's own colour at its top left corner, so the check
  // holds for any colour set.
  const Colour selected = selected_colour(t.colour_at(2, 2));
  EXPECT_EQ(t.colour_at(8, 4), selected);
  EXPECT_NE(t.colour_at(9, 4), selected);
  EXPECT_TRUE(test::shows_rows(term.shots.at(after_delete), 8, R"(
 ║ 12/08/26  FEE       $-12.50      $0.0000      ║
 ║                                               ║)"));
  // All six are still there: neither the delete nor the change used the row that was highlighted
  // for BIG.
  EXPECT_EQ(dates_of("BIG"), "12/01/26 12/02/26 12/03/26 12/04/26 12/05/26 12/06/26 ");
  // 12/03/26 was deleted and 12/08/26 moved to 12/09/26; the November one was never listed.
  EXPECT_EQ(dates_of("IBM"), "11/20/26 12/09/26 ");
  EXPECT_TRUE(stops.empty());
}

// Leaving the lookup ends the log at once, without a return to the symbol entry, so a single ESC
// is enough here.
TEST_F(DistrLog, AnUnknownSymbolWhoseLookupIsLeftClosesTheLog) {
  app->work_symbol = "XYZ";
  keys({kEnter, kEsc});
  DISLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_NE(term.shots.at(1).dump().find("Select Security"), std::string::npos);
}

}  // namespace
}  // namespace quorix
