// The pick lists of the in-memory code tables (security types, sell methods, distribution types): a framed
// window with a title, a column heading over a single line, one entry per row and a key hint. ENTER or
// CTRL-ENTER picks the highlighted entry, ESC or CTRL-ESC leaves; nothing is added, changed or deleted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/app.h"

namespace quorix {

struct PlacedText {
  int row = 0;
  int col = 0;
  std::string text = {};
};

struct PickListDef {
  int rows = 0;  // the window, placed next to the area last written
  int cols = 0;
  PlacedText title;
  PlacedText heading;  // the single separator line is on the row below it
  int first_row = 0;   // the entries' rows
  int last_row = 0;
  int code_col = 0;
  int desc_col = 0;
  PlacedText hint;
  std::string empty_stop;  // the stop prompt's message for an empty table
  std::string help = "MENU";
};

struct PickRow {
  std::string code;
  std::string description;
};

// The index of the entry picked, or -1 when the user left. `pickable` may refuse an entry (the key is then
// ignored).
int run_pick_list(App& app, const PickListDef& def, size_t count, const std::function<PickRow(size_t)>& row,
                  const std::function<bool(size_t)>& pickable = {});

// A pick list over a code table whose rows have a code and a description: 0 when the user picked a row (it
// becomes `current`), else `mode`.
template <class Row>
int pick_table_row(App& app, const PickListDef& def, const std::vector<Row>& table, Row& current, int mode,
                   const std::function<bool(const Row&)>& pickable = {}) {
  const int i = run_pick_list(
      app, def, table.size(),
      [&](size_t k) {
        return PickRow{table[k].code.str(), table[k].description.str()};
      },
      [&](size_t k) { return !pickable || pickable(table[k]); });
  if (i < 0) return mode;
  current = table[static_cast<size_t>(i)];
  return 0;
}

}  // namespace quorix
