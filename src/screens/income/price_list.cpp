// The price-history list: the history table of one security for a date range, its figures under it, the
// keys that add, change and delete prices through the price entry form, and the chart of those dates.
#include <string>

#include "book/prices/price_table.h"
#include "book/state/tags.h"
#include "book/trades/maintenance.h"
#include "data/display_format.h"
#include "screens/income/dates.h"
#include "screens/income/maintenance.h"
#include "screens/income/prices.h"
#include "screens/reports/reports.h"
#include "shell/prompts.h"
#include "ui/list.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace quorix {
namespace {

// Report code handed to REPORT_PRT by F3.
constexpr int kPriceHistoryReport = 4;

// F10 switches between these two lines, so both must offer it. Which one is showing doesn't limit
// the keys: the loop in PRICE_TAB answers them all either way.
constexpr const char* kKeyLines[2] = {
    "INS:Add    ENTER:Change    DEL:Delete   F10:More",
    "F2:Del Range   F3:Report   F4:Chart   F10:More",
};

// Starts from the list's default keys and adds F2, F3, F4 and F10. A function key newly handled in
// PRICE_TAB's loop belongs here too.
std::vector<Key> list_keys() {
  std::vector<Key> keys = ListDef{}.keys;
  for (int n : {2, 3, 4, 10}) keys.push_back(Key::function(n));
  return keys;
}

// Both rows are cleared before drawing, as this runs again after each write and a shorter price
// would leave digits of the longer one behind.
void draw_figures(Window& w, const PriceFigures& f) {
  w.screen().set_colour(w.colour());
  w.clear(21, 2, 22, 49);
  w.put_text(21, 2, "High:");
  w.put_text(21, 7, fmt_price(f.high));
  w.put_text(21, 19, "on");
  w.put_text(21, 22, fmt_date(f.high_date));
  w.put_text(21, 32, "Avg  :");
  w.put_text(21, 38, fmt_price(f.average()));
  w.put_text(22, 2, "Low :");
  w.put_text(22, 7, fmt_price(f.low));
  w.put_text(22, 19, "on");
  w.put_text(22, 22, fmt_date(f.low_date));
  w.put_text(22, 32, "Distr:");
  w.put_text(22, 38, fmt_price(f.distr_sum));
}

// `id` is an index into the table's entries, not a record position. A price fills the columns from
// 3 to 17 on, a distribution those from 31 on. The mark in column 3 is worked out from the table's
// current figures, so a new high or low can change the marks of rows that were not themselves
// edited.
void draw_entry(Window& w, const PriceTable& table, EntryId id, int row) {
  const PriceEntry& e = table.entries()[static_cast<size_t>(id)];
  w.put_text(row, 6, fmt_date(e.date));
  if (e.is_price) {
    w.put_text(row, 3, std::string(1, price_mark(table.figures(), e.value)));
    w.put_text(row, 17, fmt_price(e.value));
  } else {
    w.put_text(row, 31, e.type.padded());
    w.put_text(row, 37, fmt_price(e.value));
  }
}

// The security of the symbol into SEC, for the price form; false when there is none.
bool read_security(App& app, const Str<5>& symbol) {
  SecRec key;
  key.SYMBOL = symbol;
  const Found<SecRec> f = app.data().sec.find(key);
  // After a read error the stop is shown and SEC keeps what it held, just as when the symbol is
  // not found.
  if (f.rc == Rc::kError) PROGRAM_STOP(app, "SECURITY: ", app.data().sec.error());
  if (f) app.SEC = f.record;
  return bool(f);
}

// Takes its range from the report dates, so the date dialog must have run first. The progress
// window closes on return, before the list's own window opens.
bool build(App& app, PriceTable& table, const Str<5>& symbol) {
  ProgressWindow progress(app.ui, app.ui.colours(WinKind::kOther, Subject::kSecurity));
  progress.put(25, "Building History Table(");
  progress.put(48, symbol.padded());
  progress.put(53, ")");
  return table.build(app, symbol, app.report_from, app.report_to);
}

}  // namespace

// Sets the dates, builds the table in memory, then loops on the list's keys. Each write goes
// through PRICE_UPD and is then carried into the table by after_add, after_change or after_delete,
// so the history is not built again for one price.
void PRICE_TAB(App& app, int& changed, const Str<5>& symbol) {
  // Cleared before the date dialog, so that leaving there reports no change.
  changed = 0;
  if (FOR_DATES(app, 1) != 0) return;
  HelpTopic help(app.ui, "PRICES");
  read_security(app, symbol);
  const Str<25> name = app.SEC.NAME;
  PriceTable table;
  build(app, table, symbol);

  Window w(app.ui.screen(), WindowShape{25, 50}, app.ui.colours(WinKind::kTables, Subject::kSecurity));
  w.put_text(2, 16, "Price History");
  w.put_text(4, 7, "Symbol :");
  w.put_text(4, 15, symbol.padded());
  w.put_text(4, 21, name.padded());
  w.put_text(5, 8, "Date        Price      Distribution/share");
  w.single_separator(6);
  draw_figures(w, table.figures());

  TableSource source(table.entries());
  int key_line = 0;
  List list(
      app.ui, w, source,
      ListDef{.first_row = 7,
              .last_row = 20,
              .key_row = 24,
              .key_col = 2,
              .key_width = 48,
              .key_line = kKeyLines[key_line],
              .keys = list_keys()},
      [&](EntryId id, int row, bool) { draw_entry(w, table, id, row); },
      [&] { return NO_RECS(app, w.screen_row(7), w.screen_col(3), true); });

  // The table after a write, drawn at the price now stored (or where the highlight stood).
  auto show = [&](const PriceEntered& e) {
    changed = 1;
    draw_figures(w, table.figures());
    // -1 stands for no row to go to: the form reported no stored price, and the list is then just
    // redrawn.
    const int at = e.stored ? table.index_of(e.stored) : -1;
    at >= 0 ? list.show_at(at) : list.redraw();
  };
  for (;;) {
    const ListEvent e = list.run();
    const Key k = e.key;
    if (k.is(KeyCode::kEsc) || k.is(KeyCode::kCtrlEsc)) break;
    if (k.is_fn(10)) {
      // Flips between 0 and 1: 1 - 0 = 1 and 1 - 1 = 0.
      key_line = 1 - key_line;
      list.set_key_line(kKeyLines[key_line]);
    } else if (k.is_fn(2)) {
      // Once confirmed the list is left, since the table in memory was built before the deletion.
      // A refused or declined deletion has written nothing, and the loop goes on.
      if (DEL_RANGE(app, RangeDelete{RangeKind::kPrices, symbol, app.report_from, app.report_to}) ==
          RangeAnswer::kConfirmed) {
        changed = 1;
        break;
      }
    } else if (k.is_fn(3)) {
      // The report of this security alone.
      CLEAR_TAGS(app);
      SecRec key;
      key.SYMBOL = symbol;
      // The tags choose the report's securities. They were just cleared, so this one stands alone,
      // and the user's earlier tags are gone afterwards.
      if (const Found<SecRec> sec = app.data().sec.find(key)) TAG_IT(app, sec.pos);
      REPORT_PRT(app, Str<5>(), Str<30>(), false, kPriceHistoryReport, app.today(), 0, false);
    } else if (k.is_fn(4)) {
      SHOW_PRICE_CHART(app, symbol, false);  // over the list's dates
    } else if (k.is(KeyCode::kIns)) {
      // PRICE_UPD takes the security from SEC, which the other screens opened from this loop
      // share, so it is read again before each use.
      read_security(app, symbol);
      PriceEntered entered;
      int64_t position = 0;
      if (PRICE_UPD(app, kAdd, position, &entered) == 0) {
        table.after_add(entered, app.PRC);
        show(entered);
      } else {
        list.redraw();
      }
    } else if (e.entry && table.entries()[static_cast<size_t>(*e.entry)].is_price) {
      const bool del = k.is(KeyCode::kDel);
      const int64_t old_pos = table.entries()[static_cast<size_t>(*e.entry)].position;
      // Read afresh by its position, as the table holds only what it displays and the form needs
      // the full record in PRC.
      const Found<PrcRec> old = app.data().prc.find_at(old_pos);
      if (!old) {
        PROGRAM_STOP(app, kPriceTablePrefix, app.data().prc.error());
        continue;
      }
      read_security(app, symbol);
      // `old` stays as the copy from before the edit. The form works on PRC, and after_change
      // needs both records to take the old price out of the table and put the new one in.
      app.PRC = old.record;
      PriceEntered entered;
      int64_t position = 0;
      if (PRICE_UPD(app, del ? kDelete : kChange, position, &entered) != 0) {
        list.redraw();
      } else if (del) {
        // The table is updated first, because the figures and the rows are both drawn from it.
        table.after_delete(old.record, old_pos);
        changed = 1;
        draw_figures(w, table.figures());
        list.redraw_after_delete();
      } else {
        table.after_change(old.record, old_pos, entered, app.PRC);
        show(entered);
      }
    }
  }
  table.clear();
}

}  // namespace quorix
