/*
 * Draws a finished chart into a window cell by cell and moves a cursor over it. The browsing loop
 * works out the stops once, then redraws the whole chart with the cursor, shows the summary of its
 * column and reads a key, until a leaving key comes.
 */
#include "screens/reports/chart_view.h"

namespace quorix {
namespace {

// The foreground of each ink; the window's own when it would not stand out from its background.
uint8_t ink_colour(ChartInk ink, Colour window) {
  uint8_t fg = window.fg;
  switch (ink) {
    case ChartInk::kLine:
      fg = 10;
      break;  // bright green
    case ChartInk::kLevel:
    case ChartInk::kSecond:
      fg = 14;
      break;  // yellow
    case ChartInk::kBuy:
      fg = 11;
      break;  // bright cyan
    case ChartInk::kSell:
      fg = 13;
      break;  // bright magenta
    case ChartInk::kHigh:
      fg = 15;
      break;  // bright white
    case ChartInk::kLow:
      fg = 12;
      break;  // bright red
    default:
      break;
  }
  // The low three bits are the hue without brightness. On background 4, ink 12 gives 12 & 7 = 4,
  // bright on dark of one hue, so the window's foreground is used.
  return (fg & 7) == window.bg ? window.fg : fg;
}

}  // namespace

bool chart_blocks(App& app) {
  return app.settings.line_draw && app.ui.terminal().shows_block_eighths();
}

void put_chart(Window& w, const Chart& chart, int row, int col, int cursor) {
  Screen& screen = w.screen();
  const Colour base = w.colour();
  const auto plot_rows = static_cast<size_t>(chart.plot_rows);
  // With 13 plot rows, a chart of 16 rows has its marks: plot 0 to 12, axis 13, marks 14, dates
  // 15. The cursor then lights row 14 as well as the plot.
  const bool marked = chart.rows.size() == plot_rows + 3;  // the plot, the axis, the marks, the dates
  for (size_t r = 0; r < chart.rows.size(); ++r) {
    const ChartRow& cells = chart.rows[r];
    for (size_t c = 0; c < cells.size(); ++c) {
      const int plot_col = static_cast<int>(c) - chart.plot_left;
      const bool on_cursor =
          plot_col == cursor && cursor >= 0 && (r < plot_rows || (marked && r == plot_rows + 1));
      Colour colour{ink_colour(cells[c].ink, base), base.bg};
      // The foreground loses its brightness bit when it becomes the background, which keeps it
      // within 0 to 7.
      if (on_cursor) colour = Colour{base.bg, static_cast<uint8_t>(base.fg & 7)};
      screen.set_colour(colour);
      screen.draw(w.screen_row(row + static_cast<int>(r)), w.screen_col(col + static_cast<int>(c)),
                  cells[c].ch);
    }
  }
  screen.set_colour(base);
}

std::vector<int> cursor_stops(const Chart& chart) {
  std::vector<int> stops;
  for (size_t c = 0; c < chart.columns.size(); ++c) {
    const ChartColumn& col = chart.columns[c];
    // A column whose value is only carried over from an earlier one is no stop unless a trade
    // falls in it.
    if ((col.point >= 0 && !col.carried) || col.bought || col.sold) stops.push_back(static_cast<int>(c));
  }
  return stops;
}

size_t moved_stop(const Key& k, size_t at, size_t stops) {
  // Guards End, where stops - 1 would wrap round with no stops.
  if (stops == 0) return at;
  if (k.is(KeyCode::kLeft)) return at > 0 ? at - 1 : at;
  if (k.is(KeyCode::kRight)) return at + 1 < stops ? at + 1 : at;
  if (k.is(KeyCode::kHome)) return 0;
  if (k.is(KeyCode::kEnd)) return stops - 1;
  return at;
}

void browse_chart(App& app, Window& w, const Chart& chart, int row, int col,
                  const std::function<std::string(const ChartColumn& column)>& summary,
                  const std::function<bool(const Key& k)>& other) {
  const std::vector<int> stops = cursor_stops(chart);
  // `at` indexes the stops, not the columns, and starts at the latest one. Without stops the
  // cursor is -1 and no summary is drawn.
  size_t at = stops.empty() ? 0 : stops.size() - 1;
  for (;;) {
    const int cursor = stops.empty() ? -1 : stops[at];
    put_chart(w, chart, row, col, cursor);
    // Cleared each time round, so a shorter summary leaves nothing of the last one.
    w.clear(22, 2, 22, 79);
    if (cursor >= 0) w.put_text(22, 3, summary(chart.columns[static_cast<size_t>(cursor)]));
    w.screen().show_cursor(false);
    const Key k = app.ui.read_key();
    if (k.is(KeyCode::kEsc) || k.is(KeyCode::kCtrlEsc) || k.is(KeyCode::kCtrlEnter)) break;
    // `other` sees the key before the cursor does. When it takes the key the chart is drawn again,
    // which restores what its own windows covered.
    if (other && other(k)) continue;
    at = moved_stop(k, at, stops.size());
  }
}

}  // namespace quorix
