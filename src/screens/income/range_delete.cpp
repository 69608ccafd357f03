/*
 * Deletes a range of records after a check and a question, counting them in a small window as they
 * go. The deletion runs as one logged transaction, committed when delete_range succeeds and rolled
 * back otherwise.
 */
#include <string>

#include "book/state/transactions.h"
#include "book/trades/maintenance.h"
#include "screens/income/maintenance.h"
#include "shell/prompts.h"
#include "ui/window.h"

namespace quorix {

RangeAnswer DEL_RANGE(App& app, const RangeDelete& range) {
  if (const Verdict refused = check_range_delete(app, range)) {
    // A refusal without a field is declined with no message here.
    if (!refused->field.empty()) SHOW_ERROR(app, refused->message);
    return RangeAnswer::kDeclined;
  }
  if (!GET_CONFIRM(app, -1, "Confirm Delete Range")) return RangeAnswer::kDeclined;
  Window w(app.ui.screen(), WindowShape{.rows = 3, .cols = 80},
           app.ui.colours(WinKind::kOther, Subject::kActivityAll));
  w.put_text(2, 29, "Records Deleted :");
  const auto show = [&](int count) {
    w.put_text(2, 46, std::to_string(count));
    // Flushed at each count, since no key is read meanwhile to bring the screen up to date.
    app.ui.screen().flush(app.ui.terminal());
  };
  show(0);
  TX_LOG(app);
  // A failure has stopped with its message and kept nothing; the user confirmed all the same.
  delete_range(app, range, show) ? COMMIT_TX(app) : ROLLBACK_TX(app);
  return RangeAnswer::kConfirmed;
}

}  // namespace quorix
