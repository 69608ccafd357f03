/*
 * Lends the category migrations a progress window, which the migration itself opens through a
 * callback at the point it chooses. A holder on the stack owns the window, so it closes when the
 * entry point returns.
 */
#include "screens/holdings/category_progress.h"

#include <optional>

#include "ui/messages.h"

namespace quorix {

namespace {

// Opens the progress window when called; it closes with the holder.
class MigrationWindow {
 public:
  explicit MigrationWindow(App& app) : app_(app) {}
  // The callback captures `this`, so the holder must stay in place until the migration returns.
  MigrationStarted opener() {
    return [this] { open_migration_progress(app_, window_); };
  }

 private:
  App& app_;
  std::optional<ProgressWindow> window_;
};

}  // namespace

void open_migration_progress(App& app, std::optional<ProgressWindow>& window) {
  window.emplace(app.ui, app.ui.colours(WinKind::kForms, Subject::kSecurity));
  window->put(29, "Double Category Migration");
}

void DCAT_MIG(App& app, int all, Date date) {
  MigrationWindow window(app);
  migrate_categories(app, all != 0, date, window.opener());
}

void DCAT_MIG(App& app, Found<SecRec>& filed, Date date) {
  MigrationWindow window(app);
  migrate_security(app, filed, date, window.opener());
}

void DCAT_CHG(App& app, int old_days, int new_days) {
  MigrationWindow window(app);
  recategorise(app, old_days, new_days, window.opener());
}

}  // namespace quorix
