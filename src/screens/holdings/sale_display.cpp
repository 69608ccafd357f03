// The sale matched and shown before it is confirmed and written. The money is shown in the display formats
// of the security list ("$" and thousands separators), each of the width of its column.
#include <optional>
#include <string>

#include "book/figures/calc.h"
#include "book/tax/wash_notices.h"
#include "book/trades/sale_preview.h"
#include "data/display_format.h"
#include "screens/holdings/sell_form.h"
#include "screens/reports/reports.h"
#include "shell/prompts.h"
#include "ui/list.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace quorix {

namespace {

constexpr int kCountCol = 43;
// A category method values the shares at the pool as it stands: a back-dated sale is told so.
constexpr const char* kLaterLots =
    "Cost is today's average, which includes shares bought after the sale date.";

// "Shares Marked :" or "Shares Sold   :" with the shares counted so far.
class CountWindow {
 public:
  CountWindow(App& app, const char* label)
      : window_(app.ui, app.ui.colours(WinKind::kOther, Subject::kSell)) {
    window_.put(28, label);
  }
  SaleProgress counter() {
    return [this](Shares taken) { window_.put(kCountCol, fmt_shares(taken)); };
  }

 private:
  ProgressWindow window_;
};

void draw_entry(Window& w, const SaleEntry& e, int row) {
  w.put_text(row, 3, fmt_date(e.purchase_date));
  w.put_text(row, 12, fmt_shares(e.shares));
  w.put_text(row, 26, fmt_price(e.cost_price));
  w.put_text(row, 41, fmt_money11(e.cost));
  w.put_text(row, 56, fmt_money9(Money(e.purchase_comm)));
  const Money gain = CALC_CGAIN(e.amount, e.cost, Money(e.commission), Money(e.purchase_comm));
  w.put_text(row, 67, fmt_signed_money12(gain));
}

void draw_totals(Window& w, const Sale& sale, const SaleList& list) {
  const SaleTotals& t = list.totals;
  w.put_text(21, 3, "Total :");
  w.put_text(21, 12, fmt_shares(sale.shares));
  w.put_text(21, 26, fmt_price(average_cost(list, sale.shares)));
  w.put_text(21, 39, fmt_money13(t.cost));
  w.put_text(21, 54, fmt_money11(t.purchase_comm));
  const Money gain = sale_gain(sale, list);
  w.put_text(22, 3, gain < Money{} ? "Loss" : "Gain");
  w.put_text(22, 9, ":");
  w.put_text(22, 11, fmt_signed_money14(gain));
  const double pct = t.cost.is_zero() ? 0.0 : gain.to_double() / t.cost.to_double() * 100.0;
  w.put_text(22, 28, fmt_percent(pct));
  w.put_text(22, 35, "%");
}

// F2: the sell report of the sale as shown, on the device the user picks.
void print_sale(App& app, const Sale& sale, const SaleList& list) {
  app.reports.sale = &sale;
  app.reports.sale_list = &list;
  REPORT_PRT(app, Str<5>(), Str<30>(), false, Report::kSell, sale.date, sale.price.to_double(), false);
  app.reports.sale = nullptr;
  app.reports.sale_list = nullptr;
}

}  // namespace

bool SELL_SHARES(App& app, Sale& sale) {
  std::optional<SaleList> list;
  {
    CountWindow marked(app, "Shares Marked :");
    list = match_sale(app, sale, marked.counter());
  }
  return list && DIS_SELL(app, sale, *list);
}

bool DIS_SELL(App& app, Sale& sale, SaleList list) {
  HelpTopic help(app.ui, "SELL");
  for (;;) {
    const std::optional<SaleWash> wash = sale_wash(app, sale, list);
    if (!wash) return false;  // the stop prompt has been shown
    std::vector<std::string> wash_lines = sale_wash_lines(*wash, 76);
    if (wash_lines.size() > 2) wash_lines.resize(2);
    Window w(app.ui.screen(), WindowShape{25, 80}, app.ui.colours(WinKind::kOther, Subject::kSell));
    w.put_text(2, 19, "Open Information for Shares Sold on");
    w.put_text(2, 55, fmt_date(sale.date));
    w.put_text(4, 3, "Symbol :");
    w.put_text(4, 12, sale.symbol.str());
    w.put_text(4, 18, list.security.NAME.str());
    w.put_text(5, 3, "Selling Price :");
    w.put_text(5, 19, fmt_price(sale.price));
    w.put_text(5, 40, "Sell Method :");
    w.put_text(5, 54, sale.method.str());
    w.put_text(6, 4, "Date       Shares         Price         Amount     Commission  Gain/Loss");
    w.single_separator(7);
    draw_totals(w, sale, list);
    if (list.pool_holds_later_lots) w.put_text(23, 3, kLaterLots);
    w.put_text(24, 3, "ESC,CNTL-ESC,ENTER,CNTL-ENTER:Continue                  F3:Preview  F2:Print");
    app.ui.screen().show_cursor(false);

    TableSource source(list.entries);
    ListDef def;
    def.first_row = 8;
    def.last_row = 20 - static_cast<int>(wash_lines.size());
    for (size_t i = 0; i < wash_lines.size(); ++i)
      w.put_text(def.last_row + 1 + static_cast<int>(i), 3, wash_lines[i]);
    def.keys = {Key::of(KeyCode::kEsc),       Key::of(KeyCode::kCtrlEsc), Key::of(KeyCode::kEnter),
                Key::of(KeyCode::kCtrlEnter), Key::function(2),           Key::function(3)};
    List lots(app.ui, w, source, def,
              [&](EntryId id, int row, bool) { draw_entry(w, list.entries[static_cast<size_t>(id)], row); });
    const Key k = lots.run().key;
    if (k.is_fn(2)) {
      print_sale(app, sale, list);
      continue;  // redrawn whole
    }
    if (k.is_fn(3)) {
      Sale changed = sale;
      if (!SALE_PREVIEW(app, changed)) continue;
      std::optional<SaleList> again = match_sale(app, changed);
      if (!again) return false;  // the stop prompt has been shown
      sale = changed;
      list = *std::move(again);
      continue;
    }
    // Asked with the lots and the gain still on the screen.
    if (!GET_CONFIRM(app, -1, "Confirm Sell Shares")) return false;
    break;
  }
  CountWindow sold(app, "Shares Sold   :");
  return static_cast<bool>(write_sale(app, sale, list, sold.counter()));
}

}  // namespace quorix
