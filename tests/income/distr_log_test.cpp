// The distribution log over a small book, driven by keys.
#include "income/distr_log.h"

#include <gtest/gtest.h>

#include <string>

#include "book/types.h"
#include "data/display_format.h"
#include "support/app_fixture.h"
#include "support/golden.h"
#include "support/key_script.h"

namespace quorix {
namespace {

using namespace test::keys;

Date dec(int day) {
  return make_date(2026, 12, day);
}

class DistrLog : public test::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    BLD_DIS_TYPE(*app);
    app->settings.reinvest = 'N';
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
  void distr(Date d, const char* type, const char* amt, const char* per_share) {
    app->DIS = DisRec{"IBM", d, type, *Money::parse(amt), *Price::parse(per_share), {}};
    ASSERT_EQ(app->data().dis.add(), Rc::kOk);
  }
  size_t keys(const test::Script& s) {
    const size_t first = pushed_;
    pushed_ += test::push_script(term, s);
    return first;
  }
  size_t pushed_ = 0;
};

// A fee counts against the total; the November dividend lies outside the range.
TEST_F(DistrLog, ListsTheDistributionsInTheRangeWithTheirTotals) {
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
  keys({Key::of(KeyCode::kCtrlPgUp), kEnter, "11/10/26", kCtrlEnter});
  const size_t changed = keys({kEsc, kEsc});
  DISLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_rows(term.shots.at(added), 8, R"(
 ║ 12/03/26  DIV       $100.00      $1.0000      ║
 ║ 12/08/26  FEE       $-12.50      $0.0000      ║
 ║ 12/15/26  DIV        $40.00      $0.4000      ║)"));
  EXPECT_NE(term.shots.at(added).row_text(21).find("$127.50      $1.4000"), std::string::npos);
  EXPECT_TRUE(test::shows_screen(term.shots.at(changed), "distr_log_changed"));
  std::string dates;
  app->data().dis.scan([&](const DisRec& r, int64_t) {
    dates += fmt_date(r.DATE) + " ";
    return true;
  });
  EXPECT_EQ(dates, "11/10/26 11/20/26 12/08/26 12/15/26 ");
  EXPECT_TRUE(stops.empty());
}

TEST_F(DistrLog, AnUnknownSymbolWhoseLookupIsLeftClosesTheLog) {
  app->work_symbol = "XYZ";
  keys({kEnter, kEsc});
  DISLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_NE(term.shots.at(1).dump().find("Select Security"), std::string::npos);
}

}  // namespace
}  // namespace quorix
