/*
 * Shows an in-memory table in a window and loops on the list's events until a row is picked or the
 * user leaves. The caller supplies the rows through callbacks, so the table itself is never
 * touched here.
 */
#include "shell/pick_list.h"

#include "ui/list.h"
#include "ui/window.h"

namespace quorix {

int run_pick_list(App& app, const PickListDef& def, size_t count, const std::function<PickRow(size_t)>& row,
                  const std::function<bool(size_t)>& pickable) {
  // Tested before any window is drawn; if the stop returns, the caller sees the same -1 as for a
  // cancel.
  if (count == 0) {
    PROGRAM_STOP(app, "", def.empty_stop);
    return -1;
  }
  HelpTopic help(app.ui, def.help);
  Window w(app.ui.screen(), WindowShape{def.rows, def.cols},
           app.ui.colours(WinKind::kTables, Subject::kOther));
  w.put_text(def.title.row, def.title.col, def.title.text);
  w.put_text(def.heading.row, def.heading.col, def.heading.text);
  w.single_separator(def.heading.row + 1);
  w.put_text(def.hint.row, def.hint.col, def.hint.text);
  app.ui.screen().show_cursor(false);

  TableSource source([count] { return count; });
  ListDef ld;
  ld.first_row = def.first_row;
  ld.last_row = def.last_row;
  ld.keys = {Key::of(KeyCode::kEnter), Key::of(KeyCode::kCtrlEnter), Key::of(KeyCode::kEsc),
             Key::of(KeyCode::kCtrlEsc)};
  List list(app.ui, w, source, ld, [&](EntryId id, int r, bool) {
    const PickRow pr = row(static_cast<size_t>(id));
    w.put_text(r, def.code_col, pr.code);
    w.put_text(r, def.desc_col, pr.description);
  });
  for (;;) {
    ListEvent e = list.run();
    if (e.key.is(KeyCode::kEsc) || e.key.is(KeyCode::kCtrlEsc)) return -1;
    // An event without an entry picks nothing, and dereferencing it would be undefined.
    if (!e.entry) continue;
    const size_t i = static_cast<size_t>(*e.entry);
    if (!pickable || pickable(i)) return static_cast<int>(i);
  }
}

}  // namespace quorix
