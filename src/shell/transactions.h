// Logged transactions around every form that writes: TX_LOG when it opens, COMMIT_TX after a confirmed write,
// ROLLBACK_TX when the user cancels or a write fails. With "Log Transactions" other than "Y", TX_LOG and
// COMMIT_TX do nothing and each write stands on its own.
#pragma once

#include "shell/app.h"

namespace quorix {

void TX_LOG(App& app);
void COMMIT_TX(App& app);
void ROLLBACK_TX(App& app);

// Logging switched on in the settings: a log left from before is deleted, never applied.
void discard_stale_tx_log(App& app);

}  // namespace quorix
