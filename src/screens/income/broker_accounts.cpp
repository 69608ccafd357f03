/*
 * Lists the accounts held with the broker in app.BRK. The table is built once, under a progress
 * window, and carries the file position of each security; a row reads its security by that
 * position when it is drawn.
 */
#include <optional>
#include <vector>

#include "book/trades/maintenance.h"
#include "screens/income/maintenance.h"
#include "shell/prompts.h"
#include "ui/list.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace quorix {

void SHOW_ACCTS(App& app) {
  std::vector<HeldAccount> accounts;
  {
    // The inner block closes the progress window before the list's own window opens.
    ProgressWindow building(app.ui, app.ui.colours(WinKind::kOther, Subject::kBroker));
    building.put(29, "Building Account Table");
    accounts = broker_accounts(app, app.BRK.NAME).accounts;  // a failed read has shown its stop
  }
  HelpTopic help(app.ui, "BROKER");
  Window w(app.ui.screen(), WindowShape{.rows = 23, .cols = 57},
           app.ui.colours(WinKind::kTables, Subject::kBroker));
  w.put_text(2, 12, "Security/Account Number Information");
  w.put_text(4, 3, "Broker/Inv Co :");
  w.put_text(4, 18, app.BRK.NAME.str());
  w.put_text(6, 3, "Account Number        Security");
  w.single_separator(7);

  // The accounts must stay unchanged while the list runs, because the row painter uses the entry
  // id as an index into them.
  TableSource source(accounts);
  const ListDef def{
      .first_row = 8,
      .last_row = 21,
      .key_row = 22,
      .key_col = 14,
      .key_line = "ESC,CNTL-ESC,CTL-ENTER:Quit",
      .keys = {Key::of(KeyCode::kEsc), Key::of(KeyCode::kCtrlEsc), Key::of(KeyCode::kCtrlEnter)}};
  List list(
      app.ui, w, source, def,
      [&](EntryId id, int row, bool) {
        // A security that is not found leaves its row without text and the list carries on.
        const Found<SecRec> f = app.data().sec.find_at(accounts[static_cast<size_t>(id)].pos);
        if (!f) return;
        w.put_text(row, 3, f.record.ACCT_NO.str());
        w.put_text(row, 25, f.record.SYMBOL.str());
        w.put_text(row, 31, f.record.NAME.str());
      },
      [&] { return NO_RECS(app, w.screen_row(8), w.screen_col(3), false); });
  list.run();  // every key it hands back leaves
}

}  // namespace quorix
