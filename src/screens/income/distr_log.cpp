/*
 * Shows one security's distributions as a scrolling log with a totals line. DistrLog supplies a
 * LogView with the layout, the drawing of one entry, the form to open and the totals to refresh;
 * the LogView runs the keys and holds the entries. Fees are treated alike in the rows and the
 * totals: negated amount, no per-share figure.
 */
#include "screens/income/distr_log.h"

#include "book/reports/report_jobs.h"
#include "book/trades/distributions.h"
#include "book/trades/maintenance.h"
#include "screens/holdings/log_view.h"
#include "screens/income/distr_form.h"

namespace quorix {

namespace {

bool is_fee(const DisRec& d) {
  return d.TYPE == Str<4>(kFeeType);
}

// A fee reduces the total: its amount counts negated.
Money signed_amount(const DisRec& d) {
  return is_fee(d) ? Money{} - d.AMT : d.AMT;
}

std::string fmt_amount(Money v, int width) {
  return format_number(v.units(), 2, width, 2, {.sign = SignStyle::kMinus, .commas = true, .dollar = true});
}

class DistrLog {
 public:
  DistrLog(App& app, Str<5>& symbol)
      : app_(app),
        log_(app, symbol, app.data().dis,
             LogLayout{.shape = WindowShape{.rows = 25, .cols = 49},
                       .subject = Subject::kDistr,
                       .title_col = 17,
                       .title = "Distribution Log",
                       .for_row = 5,
                       .for_col = 5,
                       .heading = "Date    Type       Amount    Per Share",
                       .key_line = "INS:Add        ENTER:Change        DEL:Delete",
                       .key_line2 = "F2:Del Range                         F3:Print",
                       .building = "Building Distribution Log Table",
                       .building_col = 24,
                       .file_stop = "Distr : ",
                       .lookup_cancel_leaves = true}) {
    // The callbacks given to log_ capture this, so the DistrLog must stay where it was built for
    // as long as the log runs.
    log_.on_draw([this](const LogView<DisRec>::Entry& e, int row) { draw_distr(e.rec, row); });
  }

  void run() {
    log_.run(LogKeys{.form =
                         [this](FormAction action) {
                           // An add starts from an empty DIS. For a change or a delete DIS must be
                           // left alone, because DISTR_FOR takes the record to work on from it.
                           if (action == kAdd) app_.DIS = DisRec{};
                           return DISTR_FOR(app_, log_.symbol(), action, app_.work_date);
                         },
                     .refresh = [this] { draw_totals(); },
                     .range = RangeKind::kDistr,
                     .report = Report::kDistrDetail,
                     .range_leaves = true});
  }

 private:
  // The totals are summed afresh from the log's entries at each refresh, so nothing has to be
  // adjusted after an add, change or delete. Dividends of 100.00 and 50.00 with a fee of 15.00
  // give 135.00.
  void draw_totals() {
    Money amount;
    Price per_share;
    for (const auto& e : log_.entries()) {
      amount += signed_amount(e.rec);
      if (!is_fee(e.rec)) per_share += e.rec.PER_SHARE;
    }
    Window& w = log_.window();
    w.screen().set_colour(w.colour());
    w.clear(kLogTotalsRow, 2, kLogTotalsRow, 48);
    w.put_text(kLogTotalsRow, 3, "Total :");
    w.put_text(kLogTotalsRow, 16, fmt_amount(amount, 14));
    w.put_text(kLogTotalsRow, 32, fmt_price(per_share));
  }

  void draw_distr(const DisRec& d, int row) {
    Window& w = log_.window();
    w.put_text(row, 3, fmt_date(d.DATE));
    w.put_text(row, 13, d.TYPE.str());
    w.put_text(row, 19, fmt_amount(signed_amount(d), 11));
    // Whatever per-share value a fee record holds, zero is shown, so that the column agrees with
    // its total.
    w.put_text(row, 32, fmt_price(is_fee(d) ? Price{} : d.PER_SHARE));
  }

  App& app_;
  LogView<DisRec> log_;
};

}  // namespace

void DISLOG_TAB(App& app, Str<5>& symbol) {
  DistrLog(app, symbol).run();
}

}  // namespace quorix
