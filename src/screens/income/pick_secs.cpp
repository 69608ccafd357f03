/*
 * Lets the user tag securities in a scrolling list and reports whether any tag is set on leaving.
 * The tags live outside this screen, keyed by entry id: TAG_IT and CLEAR_TAGS change them, and the
 * list's draw callback reads them back through IS_TAG, so each change is followed by a redraw.
 */
#include <string>

#include "book/state/tags.h"
#include "data/utf8.h"
#include "screens/income/maintenance.h"
#include "shell/prompts.h"
#include "ui/glyphs.h"
#include "ui/list.h"
#include "ui/window.h"

namespace quorix {

int PICK_SECS(App& app, int& mode) {
  // After an "all securities" run the choice starts empty.
  if (ALL_TAGGED(app)) CLEAR_TAGS(app);
  HelpTopic help(app.ui, "REPORTS");
  Window w(app.ui.screen(), WindowShape{.rows = 21, .cols = 63},
           app.ui.colours(WinKind::kTables, Subject::kSecurity));
  w.put_text(2, 24, "Select Securities");
  w.put_text(4, 3, "Tag   Security");
  w.single_separator(5);

  RecordSource source(app.data().sec, {}, [&](const std::string& e) { PROGRAM_STOP(app, "SECURITY: ", e); });
  const ListDef def{.first_row = 6,
                    .last_row = 19,
                    .key_row = 20,
                    .key_col = 2,
                    .key_line = "ENTER:Toggle Select  F2:Clear  ESC,CNTL-ESC,CNTL-ENTER:Accept",
                    .keys = {Key::of(KeyCode::kEnter), Key::function(2), Key::of(KeyCode::kEsc),
                             Key::of(KeyCode::kCtrlEsc), Key::of(KeyCode::kCtrlEnter)}};
  const std::string mark = to_utf8(std::u32string(1, glyph::kCheckMark));
  List list(
      app.ui, w, source, def,
      [&](EntryId id, int row, bool) {
        w.put_text(row, 4, IS_TAG(app, id) ? mark : " ");
        w.put_text(row, 9, app.SEC.SYMBOL.str());
        w.put_text(row, 15, app.SEC.NAME.str());
      },
      [&] { return NO_RECS(app, w.screen_row(6), w.screen_col(3), false); });
  for (;;) {
    const ListEvent e = list.run();
    if (e.key.is(KeyCode::kEnter) && e.entry) {
      TAG_IT(app, *e.entry);
      list.redraw();
      // The bar moves down after a toggle, so pressing ENTER repeatedly tags a run of neighbouring
      // securities.
      list.move(Key::of(KeyCode::kDown));
    } else if (e.key.is_fn(2)) {
      CLEAR_TAGS(app);
      list.show_first();
    } else if (!e.key.is(KeyCode::kEnter) || !e.entry) {
      break;
    }
  }
  // The key that closed the list plays no part: ESC with tags set also returns 0.
  return ANY_TAGS(app) ? 0 : mode;
}

}  // namespace quorix
