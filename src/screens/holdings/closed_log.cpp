// The closed-lot log: each closed lot with its realised gain.
#include "book/figures/calc.h"
#include "book/reports/report_jobs.h"
#include "book/trades/maintenance.h"
#include "screens/holdings/log_view.h"
#include "screens/holdings/logs.h"
#include "screens/holdings/sell_form.h"

namespace quorix {

namespace {

// Lines and totals both take the gain from here, so the total is the sum of the lines' gains.
Money gain_of(const ClsRec& c) {
  return CALC_CGAIN(c.AMT, c.OPN_AMT, Money(c.COMM), Money(c.OPN_COMM));
}

class ClosedLog {
 public:
  // `symbol` is held by reference down in the log, so a symbol typed there also changes the
  // caller's.
  ClosedLog(App& app, Str<5>& symbol)
      : app_(app),
        log_(app, symbol, app.data().cls,
             LogLayout{
                 .shape = WindowShape{.rows = 24, .cols = 78},
                 .subject = Subject::kSell,
                 .title_col = 33,
                 .title = "Sold Shares Log",
                 .for_col = 51,
                 .heading = "Date       Shares       Price         Amount    Commission    Gain/Loss",
                 .key_line = "INS:Add      ENTER:Change       DEL:Delete      F2:Del Range      F3:Print",
                 .building = "Building Closed Log Table",
                 .file_stop = "Close : "}) {
    // The callback captures `this`, so the object must not be copied or moved once built.
    log_.on_draw([this](const LogView<ClsRec>::Entry& e, int row) { draw_lot(e.rec, row); });
  }

  void run() {
    // Each form opens on the symbol as it stands at that moment, not the one the log started with.
    log_.run(LogKeys{
        .form = [this](FormAction action) { return SELL_FOR(app_, log_.symbol(), action, app_.work_date); },
        .refresh = [this] { draw_totals(); },
        .range = RangeKind::kClosed,
        .report = Report::kClosedDetail,
        .add_reads_again = true});  // one sale may close several lots
  }

 private:
  // Runs over the table in memory, so the table must already hold the change when this is called.
  void draw_totals() {
    Shares shares;
    Money amount, comm, gain;
    for (const auto& e : log_.entries()) {
      shares += e.rec.SHARES;
      amount += e.rec.AMT;
      comm += Money(e.rec.COMM);
      gain += gain_of(e.rec);
    }
    Window& w = log_.window();
    w.screen().set_colour(w.colour());
    // Columns 2 to 77 of 78 leave the outermost column on either side untouched.
    w.clear(kLogTotalsRow, 2, kLogTotalsRow, 77);
    w.put_text(kLogTotalsRow, 3, "Total :");
    w.put_text(kLogTotalsRow, 11, fmt_shares(shares));
    // The average is weighted by shares: amounts of 1,000 and 6,000 for 100 and 300 shares give
    // 7,000 / 400 = 17.5. An empty range shows 0 instead of dividing by zero.
    w.put_text(kLogTotalsRow, 24,
               fmt_price(round4(shares.is_zero() ? 0 : amount.to_double() / shares.to_double())));
    w.put_text(kLogTotalsRow, 36, fmt_money13(amount));
    w.put_text(kLogTotalsRow, 50, fmt_money11(comm));
    w.put_text(kLogTotalsRow, 62, fmt_signed_money14(gain));
  }

  void draw_lot(const ClsRec& lot, int row) {
    Window& w = log_.window();
    w.put_text(row, 3, fmt_date(lot.DATE));
    w.put_text(row, 12, fmt_shares(lot.SHARES));
    w.put_text(row, 25, fmt_price(lot.PRICE));
    w.put_text(row, 39, fmt_money11(lot.AMT));
    w.put_text(row, 53, fmt_money9(Money(lot.COMM)));
    w.put_text(row, 65, fmt_signed_money12(gain_of(lot)));
  }

  App& app_;
  LogView<ClsRec> log_;
};

}  // namespace

void CLSLOG_TAB(App& app, Str<5>& symbol) {
  // The temporary lives until run() returns, which keeps the `this` in its callbacks valid.
  ClosedLog(app, symbol).run();
}

}  // namespace quorix
