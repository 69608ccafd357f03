// The open-lot and closed-lot logs over a small book, driven by keys.
#include "screens/holdings/logs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

  // A security of `n` lots of 10 shares bought on consecutive December days from `first_day` at $10, $11
  // and so on, with the totals of its lots; and for each lot a closed lot of 1 share sold on the 20th, at
  // $20 more than the day it was bought.
  void security_of(const char* symbol, int n, int first_day) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->SEC.NAME = symbol;
    app->SEC.BROKER = kBroker;
    app->SEC.TYPE = "S";
    app->SEC.SELL_METHOD = "FIFO";
    for (int i = 0; i < n; ++i) {
      app->OPN = OpnRec{symbol,
                        dec(first_day + i),
                        Shares::whole(10),
                        Price::whole(10 + i),
                        Money::whole(100 + 10 * i),
                        Comm{},
                        {}};
      ASSERT_EQ(app->data().opn.add(), Rc::kOk);
      app->SEC.OPN_SHARES += app->OPN.SHARES;
      app->SEC.OPN_AMT += app->OPN.AMT;
      app->CLS = ClsRec{};
      app->CLS.SYMBOL = symbol;
      app->CLS.DATE = dec(20);
      app->CLS.OPN_DATE = dec(first_day + i);
      app->CLS.ST_FLAG = "Y";
      app->CLS.SHARES = Shares::whole(1);
      app->CLS.PRICE = Price::whole(20 + first_day + i);
      app->CLS.AMT = Money::whole(20 + first_day + i);
      app->CLS.OPN_PRICE = Price::whole(10 + i);
      app->CLS.OPN_AMT = Money::whole(10 + i);
      ASSERT_EQ(app->data().cls.add(), Rc::kOk);
    }
    ASSERT_EQ(app->data().sec.add(), Rc::kOk);
  }
  template <class R>
  std::string dates_of(RecordFile<R>& file, const char* symbol) {
    std::string dates;
    file.scan([&](const R& r, int64_t) {
      if (r.SYMBOL == Str<5>(symbol)) {
        if constexpr (requires { r.OPN_DATE; }) dates += fmt_date(r.OPN_DATE) + ">";
        dates += fmt_date(r.DATE) + " ";
      }
      return true;
    });
    return dates;
  }
  // A security's open totals agree with its lots.
  void expect_totals_of_lots(const char* symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    const SecRec sec = app->data().sec.find(key).record;
    Shares shares;
    Money amount;
    app->data().opn.scan([&](const OpnRec& r, int64_t) {
      if (r.SYMBOL == key.SYMBOL) {
        shares += r.SHARES;
        amount += r.AMT;
      }
      return true;
    });
    EXPECT_EQ(sec.OPN_SHARES, shares) << symbol;
    EXPECT_EQ(sec.OPN_AMT, amount) << symbol;
  }
  // BIG has six entries, SML four: the log is opened on BIG with its last entry highlighted, and SML typed
  // in its Symbol field.
  size_t switch_from_six_to_four() {
    security_of("BIG", 6, 1);
    security_of("SML", 4, 11);
    app->work_symbol = "BIG";
    keys({kEnter, Key::of(KeyCode::kCtrlPgDn), kEsc, "SML", kEnter});
    return keys({});
  }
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

// After another security is chosen in the log, the list shows that security's entries from the first, and
// ENTER and DEL act on its own records.
TEST_F(Logs, SwitchingToASecurityWithFewerLotsShowsAndActsOnItsOwn) {
  const size_t shown = switch_from_six_to_four();
  const size_t after_delete = keys({kDel, kEnter, kEnter});                   // the pause, "Confirm Delete"
  keys({kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, "CHANGED", kEnter});  // the notes of 12/12
  keys({kEsc, kEsc});
  OPNLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_rows(term.shots.at(shown), 5, R"(
║ Symbol :SML   SML                                 For 12/01/26 to 12/31/26   ║)"));
  EXPECT_TRUE(test::shows_rows(term.shots.at(shown), 9, R"(
║ 12/11/26      10.0000    $10.0000       $100.00        $0.00       $-100.00  ║
║ 12/12/26      10.0000    $11.0000       $110.00        $0.00       $-110.00  ║
║ 12/13/26      10.0000    $12.0000       $120.00        $0.00       $-120.00  ║
║ 12/14/26      10.0000    $13.0000       $130.00        $0.00       $-130.00  ║
║                                                                              ║)"));
  EXPECT_NE(term.shots.at(shown).row_text(22).find("40.0000    $11.5000       $460.00"), std::string::npos);
  EXPECT_EQ(highlighted_rows(term.shots.at(shown)), std::vector<int>{9});
  EXPECT_EQ(highlighted_rows(term.shots.at(after_delete)), std::vector<int>{9});
  EXPECT_EQ(dates_of(app->data().opn, "BIG"), "12/01/26 12/02/26 12/03/26 12/04/26 12/05/26 12/06/26 ");
  EXPECT_EQ(dates_of(app->data().opn, "SML"), "12/12/26 12/13/26 12/14/26 ");
  std::string notes;
  app->data().opn.scan([&](const OpnRec& r, int64_t) {
    if (!r.NOTES.str().empty()) notes += r.SYMBOL.str() + " " + fmt_date(r.DATE) + " " + r.NOTES.str();
    return true;
  });
  EXPECT_EQ(notes, "SML 12/12/26 CHANGED");
  expect_totals_of_lots("BIG");
  expect_totals_of_lots("SML");
  EXPECT_TRUE(stops.empty());
}

TEST_F(Logs, SwitchingToASecurityWithFewerSalesShowsAndActsOnItsOwn) {
  const size_t shown = switch_from_six_to_four();
  const size_t after_delete = keys({kDel, kEnter, kEnter, "N", kEnter});  // no adding back
  keys({kEnter, "12/21/26", kCtrlEnter});                                 // the sale of the 12/12 lot
  keys({kEsc, kEsc});
  CLSLOG_TAB(*app, app->work_symbol);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_rows(term.shots.at(shown), 9, R"(
 ║ 12/20/26       1.0000    $31.0000        $31.00       $0.00         $21.00 ║
 ║ 12/20/26       1.0000    $32.0000        $32.00       $0.00         $21.00 ║
 ║ 12/20/26       1.0000    $33.0000        $33.00       $0.00         $21.00 ║
 ║ 12/20/26       1.0000    $34.0000        $34.00       $0.00         $21.00 ║
 ║                                                                            ║)"));
  EXPECT_EQ(highlighted_rows(term.shots.at(shown)), std::vector<int>{9});
  EXPECT_EQ(highlighted_rows(term.shots.at(after_delete)), std::vector<int>{9});
  EXPECT_EQ(dates_of(app->data().cls, "BIG"),
            "12/01/26>12/20/26 12/02/26>12/20/26 12/03/26>12/20/26 12/04/26>12/20/26 12/05/26>12/20/26 "
            "12/06/26>12/20/26 ");
  EXPECT_EQ(dates_of(app->data().cls, "SML"), "12/13/26>12/20/26 12/14/26>12/20/26 12/12/26>12/21/26 ");
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
