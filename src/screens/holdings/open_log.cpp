// The open-lot log: each lot with its cost under the security's sell method and its unrealised gain.
#include "book/figures/calc.h"
#include "book/prices/prices.h"
#include "book/reports/report_jobs.h"
#include "book/state/checks.h"
#include "book/trades/maintenance.h"
#include "book/trades/purchases.h"
#include "screens/holdings/buy_form.h"
#include "screens/holdings/log_view.h"
#include "screens/holdings/logs.h"

namespace quorix {

namespace {

class OpenLog {
 public:
  OpenLog(App& app, Str<5>& symbol)
      : app_(app),
        log_(app, symbol, app.data().opn,
             LogLayout{
                 .shape = WindowShape{.rows = 24, .cols = 80},
                 .subject = Subject::kBuy,
                 .title_col = 34,
                 .title = "Open Shares Log",
                 .for_col = 53,
                 .heading = "Date        Shares      Price        Amount     Commission    Gain/Loss",
                 .key_line = "INS:Add       ENTER:Change       DEL:Delete       F2:Del Range      F3:Print",
                 .building = "Building Open Log Table",
                 .file_stop = "Open : "}) {
    // The label is drawn once; refresh() fills in the price beside it.
    log_.window().put_text(5, 5, "Current Price :");
    // Drawing a line uses `sec_` and `price_`, so refresh() must have run for the current security
    // first; the log calls it before browsing.
    log_.on_draw([this](const LogView<OpnRec>::Entry& e, int row) { draw_lot(e.rec, row); });
  }

  void run() {
    // The empty price goes with the add, change and delete actions, as only a reinvestment brings
    // its own. `add_reads_again` stays false, so an added lot is inserted by itself without
    // reading the whole table again.
    log_.run(LogKeys{.form =
                         [this](FormAction action) {
                           return BUY_FOR(app_, log_.symbol(), action, Price{}, app_.work_date);
                         },
                     .refresh = [this] { refresh(); },
                     .range = RangeKind::kOpen,
                     .report = Report::kOpenDetail});
  }

 private:
  // Every lot's cost comes from its security's totals as they stand now (under "SCAT" and "DCAT" one lot
  // changes the cost of all), so the figures and totals are taken afresh after every change.
  void refresh() {
    // Must come before the copy below: a form may have changed the security's totals or left
    // another security in SEC.
    log_.read_security();
    sec_ = app_.SEC;
    // Asking up to MAX_DATE() keeps the price independent of the log's date range.
    price_ = GET_PRICE(app_, log_.symbol(), MAX_DATE(), kOnOrBefore);
    Window& w = log_.window();
    w.put_text(5, 20, fmt_price(price_));
    Shares shares;
    Money amount, comm;
    for (const auto& e : log_.entries()) {
      shares += e.rec.SHARES;
      // Uses the same cost as the lines, not the amount stored in the lot.
      amount += GETOPN_AMT(app_, sec_, e.rec);
      comm += Money(e.rec.COMM);
    }
    w.screen().set_colour(w.colour());
    w.clear(kLogTotalsRow, 2, kLogTotalsRow, 79);
    w.put_text(kLogTotalsRow, 3, "Totals :");
    w.put_text(kLogTotalsRow, 12, fmt_shares(shares));
    // Average cost by shares: 100 shares costing 1,000 and 50 costing 800 give 1,800 / 150 = 12.
    // With no shares it shows 0.
    w.put_text(kLogTotalsRow, 25,
               fmt_price(round4(shares.is_zero() ? 0 : amount.to_double() / shares.to_double())));
    w.put_text(kLogTotalsRow, 37, fmt_money13(amount));
    w.put_text(kLogTotalsRow, 52, fmt_money11(comm));
    // Worked out from the totals in one step, whereas the closed log adds up the gains of its
    // lines.
    w.put_text(kLogTotalsRow, 64, fmt_signed_money14(open_gain_at(price_, shares, amount, comm)));
  }

  void draw_lot(const OpnRec& lot, int row) {
    Window& w = log_.window();
    // The cost is taken once and serves both the amount and the gain, so the two columns agree.
    const Money amount = GETOPN_AMT(app_, sec_, lot);
    w.put_text(row, 3, fmt_date(lot.DATE));
    w.put_text(row, 12, fmt_shares(lot.SHARES));
    w.put_text(row, 25, fmt_price(GETOPN_PRICE(app_, sec_, lot)));
    w.put_text(row, 39, fmt_money11(amount));
    w.put_text(row, 54, fmt_money9(Money(lot.COMM)));
    w.put_text(row, 66, fmt_signed_money12(open_gain_at(price_, lot.SHARES, amount, Money(lot.COMM))));
  }

  App& app_;
  LogView<OpnRec> log_;
  // Copied at each refresh, so lines can be redrawn after a form has read something else into SEC.
  SecRec sec_;
  Price price_;
};

}  // namespace

void OPNLOG_TAB(App& app, Str<5>& symbol) {
  OpenLog(app, symbol).run();
}

}  // namespace quorix
