#include <string>

#include "book/state/transactions.h"
#include "book/trades/maintenance.h"
#include "screens/income/maintenance.h"
#include "shell/prompts.h"
#include "ui/window.h"

namespace quorix {

int DEL_RANGE(App& app, int mode, const Str<5>& symbol, Date from, Date to) {
  if (!GET_CONFIRM(app, -1, "Confirm Delete Range")) return 0;
  Window w(app.ui.screen(), WindowShape{.rows = 3, .cols = 80},
           app.ui.colours(WinKind::kOther, Subject::kActivityAll));
  w.put_text(2, 29, "Records Deleted :");
  const auto show = [&](int count) {
    w.put_text(2, 46, std::to_string(count));
    app.ui.screen().flush(app.ui.terminal());
  };
  show(0);
  TX_LOG(app);
  // A failure has stopped with its message and kept nothing; the user confirmed all the same.
  delete_range(app, mode, symbol, from, to, show) ? COMMIT_TX(app) : ROLLBACK_TX(app);
  return 1;
}

}  // namespace quorix
