#include "screens/holdings/allocation_view.h"

#include <algorithm>
#include <string>

#include "book/charts/chart.h"
#include "book/figures/allocation.h"
#include "book/reports/report_jobs.h"
#include "book/state/types.h"
#include "data/display_format.h"
#include "data/utf8.h"
#include "screens/reports/chart_view.h"
#include "screens/reports/reports.h"
#include "shell/prompts.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace quorix {

namespace {

// The list: rows 6 to 16 of the window, one entry a row, no highlight bar.
constexpr int kFirstRow = 6;
constexpr int kRows = 11;
// The bars beside the percentages: one of 16 cells per type; two of 6 per row of groups, the row's first
// group then its second.
constexpr int kTypeBarCol = 63;
constexpr int kTypeBarWidth = 16;
constexpr int kGroupBarCols[2] = {65, 72};
constexpr int kGroupBarWidth = 6;

void put_bar(Window& w, int row, int col, int hundredths, int width, bool blocks) {
  w.put_text(row, col, to_utf8(share_bar(hundredths, width, blocks)));
}

std::string pct(int hundredths) {
  return fmt_percent6(share_percent(hundredths));
}

// The page of the list from the entry `top` in the order shown (largest amount first).
void draw_page(App& app, Window& w, const AllocTable& table, const AllocShares& shares, int top) {
  const bool blocks = chart_blocks(app);
  w.screen().set_colour(w.colour());
  w.clear(kFirstRow, 2, kFirstRow + kRows - 1, w.cols() - 1);
  const int n = static_cast<int>(table.entries.size());
  for (int k = 0; k < kRows && top + k < n; ++k) {
    const auto i = static_cast<size_t>(n - 1 - (top + k));
    const AllocEntry& e = table.entries[i];
    const int row = kFirstRow + k;
    w.put_text(row, 5, e.type.str());
    w.put_text(row, 10, GET_STY_DESC(app, e.type).str());
    w.put_text(row, 42, fmt_money11(e.amount));
    w.put_text(row, 55, pct(shares.types[i]));
    w.put_text(row, 61, "%");
    put_bar(w, row, kTypeBarCol, shares.types[i], kTypeBarWidth, blocks);
  }
}

void draw_groups(Window& w, const AllocTable& table, const AllocShares& shares, bool blocks) {
  static constexpr const char* kLeft[] = {"Stocks:", "Bonds :", "Other :"};
  static constexpr const char* kRight[] = {"%  Stock Funds", "%  Bond Funds", "%  Other Funds:"};
  for (int r = 0; r < 3; ++r) {
    const auto g = static_cast<size_t>(2 * r);
    const int row = 19 + r;
    w.put_text(row, 3, kLeft[r]);
    w.put_text(row, 10, fmt_money11(table.groups[g]));
    w.put_text(row, 23, pct(shares.groups[g]));
    w.put_text(row, 29, kRight[r]);
    w.put_text(row, 44, fmt_money11(table.groups[g + 1]));
    w.put_text(row, 57, pct(shares.groups[g + 1]));
    w.put_text(row, 63, "%");
    for (size_t side = 0; side < 2; ++side) {
      put_bar(w, row, kGroupBarCols[side], shares.groups[g + side], kGroupBarWidth, blocks);
    }
  }
  w.put_text(22, 3, "Total :");
  w.put_text(22, 10, fmt_money11(table.total()));
  w.put_text(22, 23, fmt_percent6(100));
  w.put_text(22, 29, "%");
}

// The table on show, for the report printed from the screen, until the printing is over (however it ends).
class ShownTable {
 public:
  ShownTable(App& app, const AllocTable& table) : app_(app) { app_.reports.allocation = &table; }
  ~ShownTable() { app_.reports.allocation = nullptr; }
  ShownTable(const ShownTable&) = delete;
  ShownTable& operator=(const ShownTable&) = delete;

 private:
  App& app_;
};

// The first entry shown after a movement key, kept between the first entry and the start of the last page.
int moved(const Key& k, int top, int last_top) {
  if (k.is(KeyCode::kDown)) return std::min(top + 1, last_top);
  if (k.is(KeyCode::kUp)) return std::max(top - 1, 0);
  if (k.is(KeyCode::kPgDn)) return std::min(top + kRows, last_top);
  if (k.is(KeyCode::kPgUp)) return std::max(top - kRows, 0);
  if (k.is(KeyCode::kCtrlPgDn)) return last_top;
  if (k.is(KeyCode::kCtrlPgUp)) return 0;
  return top;
}

}  // namespace

void SHOW_ALLOC(App& app) {
  AllocTable table;
  {
    ProgressWindow building(app.ui, app.ui.colours(WinKind::kTables, Subject::kSecurity));
    table = BLD_ALLOC_TB(app, [&building](const ReportProgressLine& line, const Str<5>&) {
      building.put(line.label_col, line.label);
    });
  }
  const AllocShares shares = alloc_shares(table);

  Window w(app.ui.screen(), WindowShape{.rows = 25, .cols = 80},
           app.ui.colours(WinKind::kOther, Subject::kSecurity));
  w.put_text(2, 24, "Portfolio Allocation");
  w.put_text(4, 6, "Type                                    Amount     Pct");
  draw_groups(w, table, shares, chart_blocks(app));
  w.put_centred(24, 2, w.cols() - 2, "ESC,CNTL-ESC,CNTL-ENTER:Quit                         F2:Print");

  if (table.entries.empty()) {
    NO_RECS(app, w.screen_row(kFirstRow), w.screen_col(5), false);  // every key it hands back leaves
    return;
  }
  const int last_top = std::max(0, static_cast<int>(table.entries.size()) - kRows);
  int top = 0;
  draw_page(app, w, table, shares, top);
  for (;;) {
    const Key k = app.ui.read_key();
    if (k.is(KeyCode::kEsc) || k.is(KeyCode::kCtrlEsc) || k.is(KeyCode::kCtrlEnter)) return;
    if (k.is_fn(2)) {
      // The report prints the table on show: the device is asked, the table is not built again.
      {
        const ShownTable shown(app, table);
        REPORT_PRT(app, Str<5>(), Str<30>(), false, Report::kAllocation, 0, 0, false);
      }
      w.screen().set_colour(w.colour());
      continue;
    }
    const int next = moved(k, top, last_top);
    if (next != top) {
      top = next;
      draw_page(app, w, table, shares, top);
    }
  }
}

}  // namespace quorix
