// Charts in a window (book/charts/chart.h): the cells drawn in the colours of their ink over the window's
// own, and a cursor that moves along the plot's columns.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "book/charts/chart.h"
#include "shell/app.h"
#include "ui/window.h"

namespace quorix {

// The eighth blocks and line characters when "Line Draw Chars" is "Y" and the terminal shows them.
bool chart_blocks(App& app);

// The chart with its first row at window row `row` and its first cell at window column `col`; the plot
// column `cursor` (-1: none) and its mark shown in the window's colours reversed. The window's colour is
// the current one afterwards.
void put_chart(Window& w, const Chart& chart, int row, int col, int cursor = -1);

// The plot columns the cursor stops at, left to right: those with a point of the line dated in them, or a
// trade.
std::vector<int> cursor_stops(const Chart& chart);

// Left and Right to the stop before or after, Home and End to the first and the last; the index into
// `stops` after the key (unchanged for any other key).
size_t moved_stop(const Key& k, size_t at, size_t stops);

// The cursor over the chart drawn at `row`, `col`, from the last stop: row 22 shows `summary` of the column
// under it; ESC, CTRL-ESC or CTRL-ENTER leaves. A key `other` takes (true) is its own, not a move.
void browse_chart(App& app, Window& w, const Chart& chart, int row, int col,
                  const std::function<std::string(const ChartColumn& column)>& summary,
                  const std::function<bool(const Key& k)>& other = {});

}  // namespace quorix
