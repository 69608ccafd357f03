/*
 * Rebuilds the price history when the interval setting changes, asking first if the interval
 * became shorter and keeping a progress window open during the work.
 */
#include "screens/income/history_rebuild.h"

#include "book/prices/rebuild_history.h"
#include "ui/messages.h"

namespace quorix {

void open_rebuild_progress(App& app, std::optional<ProgressWindow>& window) {
  window.emplace(app.ui, app.ui.colours(WinKind::kOther, Subject::kSecurity));
  window->put(28, "Rebuilding Price History");
}

void REBUILD_HIST(App& app, int old_interval, int new_interval) {
  if (old_interval == new_interval) return;
  const bool shorter = old_interval > new_interval;
  // Going from 7 to 1 asks, from 1 to 7 does not; declining returns before anything is rebuilt.
  if (shorter && !ask_yes_no(app.ui, kRebuildQuestion, 75,
                             app.ui.colours(WinKind::kOther, Subject::kSecurity), "SETTINGS")) {
    return;
  }
  std::optional<ProgressWindow> progress;
  open_rebuild_progress(app, progress);
  rebuild_history(app, old_interval, new_interval);
}

}  // namespace quorix
