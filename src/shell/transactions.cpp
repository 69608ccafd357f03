/*
 * Wraps the logged transaction calls so that a failure becomes a program stop. Begin and commit
 * depend on the setting, while rollback does not, so a transaction begun before logging was
 * switched off can still be undone.
 */
#include "shell/transactions.h"

#include "data/transaction.h"

namespace quorix {

namespace {
constexpr const char* kPrefix = "Transaction : ";

bool logging(const App& app) {
  return app.settings.log_tx == 'Y';
}

void stop_on_failure(App& app, const TxResult& r) {
  if (!r.ok) PROGRAM_STOP(app, kPrefix, r.error);
}
}  // namespace

void TX_LOG(App& app) {
  if (!logging(app) || !app.files) return;
  // Undoes whatever an earlier form left uncommitted before a new transaction begins.
  ROLLBACK_TX(app);
  stop_on_failure(app, begin_logged_tx(*app.files));
}

void COMMIT_TX(App& app) {
  if (!logging(app) || !app.files) return;
  stop_on_failure(app, commit_logged_tx(*app.files));
}

void ROLLBACK_TX(App& app) {
  if (app.files) {
    // With no files object there is nothing to roll back through, so a log found in the folder is
    // discarded instead.
    stop_on_failure(app, rollback_logged_tx(*app.files));
  } else if (tx_log_exists(app.dir)) {
    stop_on_failure(app, discard_stale_tx_log(app.dir));
  }
}

void discard_stale_tx_log(App& app) {
  stop_on_failure(app, quorix::discard_stale_tx_log(app.dir));
}

}  // namespace quorix
