// The security list: the portfolio overview of the main menu, three lines per security (price, shares, yield,
// average price, value and unrealised gain), the portfolio's totals, and the keys that lead to the price
// update, the summary, the portfolio report, the fix-up, splits, the price history, the allocation and the
// price chart.
#include <cstdint>

#include "book/figures/portfolio.h"
#include "data/display_format.h"
#include "screens/holdings/allocation_view.h"
#include "screens/holdings/security.h"
#include "screens/holdings/security_summary.h"
#include "screens/income/maintenance.h"
#include "screens/income/prices.h"
#include "screens/income/splits.h"
#include "screens/reports/reports.h"
#include "shell/prompts.h"
#include "ui/list.h"
#include "ui/window.h"

namespace quorix {
namespace {

constexpr int kPortfolioReport = 3;

constexpr const char* kKeyLines[2] = {
    "INS:Add ENTER:Change DEL:Delete F2:Price Update F3:Summary F9:Chart F10:More",
    "F4:Portfolio Report F5:Fixup F6:Split F7:Price History F8:Allocation F10:More",
};

SecFigures read_figures(App& app) {
  return security_figures(app, app.SEC);
}

void draw_totals(Window& w, const SecTotals& t) {
  w.screen().set_colour(w.colour());
  w.clear(22, 2, 22, 79);
  w.put_text(22, 3, "Total Value:");
  w.put_text(22, 15, fmt_money13(t.value));
  w.put_text(22, 36, "Total");
  w.put_text(22, 42, gain_word(t.gain));
  w.put_text(22, 46, ":");
  w.put_text(22, 47, fmt_signed_money14(t.gain));
  w.put_text(22, 63, fmt_percent(t.gain_pct()));
  w.put_text(22, 70, "%");
}

void draw_security(App& app, Window& w, int row) {
  const SecRec& s = app.SEC;
  const SecFigures f = read_figures(app);
  w.put_text(row, 3, "Symbol:");
  w.put_text(row, 11, s.SYMBOL.str());
  w.put_text(row, 17, GET_SEC_NM(app));
  w.put_text(row, 49, "Price :");
  w.put_text(row, 56, fmt_price(f.price));
  w.put_text(row, 68, "on");
  w.put_text(row, 71, fmt_date(f.price_date));

  w.put_text(row + 1, 7, "Shares :");
  w.put_text(row + 1, 15, fmt_shares(s.OPN_SHARES));
  w.put_text(row + 1, 33, "Yield :");
  w.put_text(row + 1, 40, fmt_percent6(f.yield));
  w.put_text(row + 1, 46, "%");
  w.put_text(row + 1, 56, "Avg Price:");
  w.put_text(row + 1, 66, fmt_price(f.avg_price));

  w.put_text(row + 2, 7, "Value :");
  w.put_text(row + 2, 15, fmt_money13(f.value));
  w.put_text(row + 2, 33, std::string(gain_word(f.gain)) + " :");
  w.put_text(row + 2, 40, fmt_signed_money14(f.gain));
  w.put_text(row + 2, 56, fmt_percent(f.gain_pct));
  w.put_text(row + 2, 63, "%");
}

std::vector<Key> list_keys() {
  std::vector<Key> keys = ListDef{}.keys;
  for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 10}) keys.push_back(Key::function(n));
  return keys;
}

// F4: the portfolio report as of today, subtotalled by broker when the user says so; ESC cancels.
void portfolio_report(App& app) {
  Key answer_key;
  const bool subtotal = GET_CONFIRM(app, -2, "Subtotal by Broker/Inv Co?", &answer_key);
  if (answer_key.is(KeyCode::kEsc) || answer_key.is(KeyCode::kCtrlEsc)) return;
  REPORT_PRT(app, Str<5>(), Str<30>(), false, kPortfolioReport, app.today(), 0, subtotal);
}

// F2 to F9 on the security in SEC. True when prices may have changed, so that the totals are computed again.
bool run_function_key(App& app, const Key& k) {
  const Str<5> symbol = app.SEC.SYMBOL;
  if (k.is_fn(2)) {
    int64_t position = 0;
    return PRICE_UPD(app, kAddMany, position) == 0;
  }
  if (k.is_fn(3)) SEC_SUMM(app, symbol);
  if (k.is_fn(4)) portfolio_report(app);
  if (k.is_fn(5)) {
    int mode = 1;
    return SEC_FIX(app, symbol, mode) == 0;  // the totals were rewritten
  }
  if (k.is_fn(6)) {
    int result = 1;
    SPLIT_FOR(app, result);
    return result == 0;
  }
  if (k.is_fn(7)) {
    int changed = 0;
    PRICE_TAB(app, changed, symbol);
    return changed != 0;
  }
  if (k.is_fn(8)) SHOW_ALLOC(app);
  if (k.is_fn(9)) SHOW_PRICE_CHART(app, symbol, true);
  return false;
}

}  // namespace

void SECURITY_TAB(App& app) {
  HelpTopic help(app.ui, "SECURITY");
  Window w(app.ui.screen(), WindowShape{25, 80}, app.ui.colours(WinKind::kTables, Subject::kSecurity));
  w.put_text(2, 34, "Security Table");
  w.single_separator(21);
  SecTotals totals = portfolio_totals(app);
  draw_totals(w, totals);

  RecordFile<SecRec>& sec = app.data().sec;
  RecordSource source(sec, {}, [&](const std::string& e) { PROGRAM_STOP(app, "SECURITY: ", e); });
  int key_line = 0;
  List list(
      app.ui, w, source,
      ListDef{.first_row = 5,
              .last_row = 20,
              .entry_rows = 4,
              .bar_rows = 3,
              .key_row = 24,
              .key_col = 2,
              .key_width = 78,
              .key_line = kKeyLines[key_line],
              .keys = list_keys()},
      [&](EntryId, int row, bool current) {
        draw_security(app, w, row);
        if (current) app.work_symbol = app.SEC.SYMBOL;
      },
      [&] { return NO_RECS(app, w.screen_row(5), w.screen_col(3), true); });

  // After the form wrote: at the security it left in SEC.
  auto show_written = [&] { sec.get_by_key() == Rc::kOk ? list.show_at(sec.position()) : list.redraw(); };
  for (;;) {
    const ListEvent e = list.run();
    const Key k = e.key;
    if (k.is(KeyCode::kEsc) || k.is(KeyCode::kCtrlEsc)) return;
    if (k.is_fn(10)) {
      key_line = 1 - key_line;
      list.set_key_line(kKeyLines[key_line]);
    } else if (k.is(KeyCode::kIns)) {
      SECURITY_FOR(app, kAdd) == 0 ? show_written() : list.redraw();
    } else if (!e.entry) {
      continue;
    } else if (k.is(KeyCode::kEnter) || k.is(KeyCode::kCtrlEnter) || k.is(KeyCode::kDel)) {
      // The security's old figures leave the totals; after a change its new ones come in.
      const bool del = k.is(KeyCode::kDel);
      const SecFigures before = read_figures(app);
      if (SECURITY_FOR(app, del ? kDelete : kChange) != 0) {
        list.redraw();
        continue;
      }
      totals.remove(before);
      if (!del && sec.get_by_key() == Rc::kOk) totals.add(read_figures(app));
      draw_totals(w, totals);
      del ? list.redraw_after_delete() : show_written();
    } else {
      if (run_function_key(app, k)) {
        totals = portfolio_totals(app);
        draw_totals(w, totals);
      }
      list.redraw();
    }
  }
}

}  // namespace quorix
