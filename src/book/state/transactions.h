// Logged transactions around every form that writes: TX_LOG when it opens, COMMIT_TX after a confirmed write,
// ROLLBACK_TX when the user cancels or a write fails. With "Log Transactions" other than "Y", TX_LOG and
// COMMIT_TX do nothing and each write stands on its own.
#pragma once

#include "book/state/book.h"

namespace quorix {

void TX_LOG(Book& book);
void COMMIT_TX(Book& book);
void ROLLBACK_TX(Book& book);

// Logging switched on in the settings: a log left from before is deleted, never applied.
void discard_stale_tx_log(Book& book);

}  // namespace quorix
