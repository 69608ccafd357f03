// The open-lot and closed-lot logs over a small book, driven by keys.
#include "holdings/logs.h"

#include <gtest/gtest.h>

#include <string>

#include "data/display_format.h"
#include "holdings/security_data.h"
#include "support/golden.h"
#include "support/screen_shots.h"

namespace quorix {
namespace {

using namespace test::keys;

Date dec(int day) {
  return make_date(2026, 12, day);
}

class Logs : public test::SecurityData {
 protected:
  void SetUp() override {
    SecurityData::SetUp();
    // Two lots in December and one in November; the security's totals are the three lots'.
    add_security("IBM", "Intl Business Machines", "160", "6400.00", "17.00");
    lot(dec(1), "100", "40", "4000", "10");
    lot(dec(5), "50", "42", "2100", "5");
    lot(make_date(2026, 11, 1), "10", "30", "300", "2");
    add_price("IBM", dec(18), "45.0000");
    app->work_symbol = "IBM";
    app->work_date = dec(10);
    app->report_from = dec(1);
    app->report_to = dec(31);
    app->ui.screen().set_area_last_written(Area{1, 1, 1});
  }
  void lot(Date d, const char* shares, const char* price, const char* amt, const char* comm) {
    app->OPN = OpnRec{
        "IBM", d, *Shares::parse(shares), *Price::parse(price), *Money::parse(amt), Comm(*Money::parse(comm)),
        {}};
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
  }
  void sale(Date d, Date opened, const char* shares, const char* amt, const char* opn_amt) {
    app->CLS = ClsRec{};
    app->CLS.SYMBOL = "IBM";
    app->CLS.DATE = d;
    app->CLS.OPN_DATE = opened;
    app->CLS.ST_FLAG = "Y";
    app->CLS.SHARES = *Shares::parse(shares);
    app->CLS.PRICE = Price::whole(50);
    app->CLS.AMT = *Money::parse(amt);
    app->CLS.COMM = Comm::whole(5);
    app->CLS.OPN_AMT = *Money::parse(opn_amt);
    app->CLS.OPN_COMM = Comm::whole(1);
    ASSERT_EQ(app->data().cls.add(), Rc::kOk);
  }
  std::string totals(const VirtualTerminal& t, int left) { return t.row_text(21).substr(left); }
};

TEST_F(Logs, OpenLogListsTheLotsInTheRangeWithTheirTotals) {
  keys({kEnter, kEsc, kEsc});
  OPNLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.at(1), "open_log"));
  EXPECT_TRUE(stops.empty());
}

// A lot bought from the log joins the list and the totals; one changed to a date outside the range leaves
// both; a deleted one too. Each goes through the purchase form, which writes the book.
TEST_F(Logs, OpenLogKeepsItsLotsThroughThePurchaseForm) {
  keys({kEnter, kIns, kEnter, "10", kEnter, kEnter, kEnter, kEnter, kEnter});
  const size_t changed = keys({kDown, kDown, kEnter, "11/15/26", kCtrlEnter});
  const size_t deleted = keys({kDel, kEnter, kEnter});
  const size_t done = keys({kEsc, kEsc});
  OPNLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.at(changed), "open_log_added"));
  EXPECT_TRUE(test::shows_screen(term.shots.at(deleted), "open_log_changed"));
  EXPECT_TRUE(test::shows_screen(term.shots.at(done), "open_log_deleted"));
  // The 12/10 lot was bought and moved to 11/15; the 12/05 lot, highlighted then, was deleted.
  std::string dates;
  app->data().opn.scan([&](const OpnRec& r, int64_t) {
    dates += fmt_date(r.DATE) + " ";
    return true;
  });
  EXPECT_EQ(dates, "11/01/26 11/15/26 12/01/26 ");
  SecRec key;
  key.SYMBOL = "IBM";
  EXPECT_EQ(app->data().sec.find(key).record.OPN_SHARES, Shares::whole(120));
  EXPECT_TRUE(stops.empty());
}

TEST_F(Logs, ClosedLogListsTheSalesInTheRangeWithTheirGains) {
  sale(dec(12), dec(1), "20", "1000", "800");
  sale(dec(12), make_date(2026, 11, 1), "5", "250", "150");
  sale(make_date(2026, 11, 20), make_date(2026, 11, 1), "1", "50", "30");
  keys({kEnter, kEsc, kEsc});
  CLSLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.at(1), "closed_log"));
}

// F2 deletes the lots of the range (and with them the security's totals) and the list is read again.
TEST_F(Logs, DeleteRangeFromTheOpenLog) {
  keys({kEnter, Key::function(2), kEnter, kEsc, kEsc});
  OPNLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_NE(term.shots.at(2).dump().find("Confirm Delete Range"), std::string::npos);
  EXPECT_NE(term.shots.at(3).dump().find("No Records"), std::string::npos);
  SecRec key;
  key.SYMBOL = "IBM";
  EXPECT_EQ(app->data().sec.find(key).record.OPN_SHARES, Shares::whole(10));
}

TEST_F(Logs, AnUnknownSymbolOpensTheLookupAndItsChoiceIsTheLog) {
  app->work_symbol = "XYZ";
  keys({kEnter, kEnter, kEsc, kEsc});
  OPNLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_NE(term.shots.at(1).dump().find("Select Security"), std::string::npos);
  EXPECT_EQ(app->work_symbol, "IBM");
  EXPECT_NE(term.shots.at(2).dump().find("Totals :"), std::string::npos);
}

}  // namespace
}  // namespace quorix
