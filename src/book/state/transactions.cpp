/*
 * Passes the logged-transaction calls to the data layer and sends each failed result to
 * PROGRAM_STOP. Opening and committing need the logging setting and open files, whereas a rollback
 * ignores the setting.
 */
#include "book/state/transactions.h"

#include "data/transaction.h"

namespace quorix {

namespace {
constexpr const char* kPrefix = "Transaction : ";

bool logging(const Book& book) {
  return book.settings.log_tx;
}

void stop_on_failure(Book& book, const TxResult& r) {
  if (!r.ok) PROGRAM_STOP(book, kPrefix, r.error);
}
}  // namespace

void TX_LOG(Book& book) {
  if (!logging(book) || !book.files) return;
  // Ends whatever an unfinished transaction left before a new log begins.
  ROLLBACK_TX(book);
  stop_on_failure(book, begin_logged_tx(*book.files));
}

void COMMIT_TX(Book& book) {
  if (!logging(book) || !book.files) return;
  stop_on_failure(book, commit_logged_tx(*book.files));
}

void ROLLBACK_TX(Book& book) {
  if (book.files) {
    stop_on_failure(book, rollback_logged_tx(*book.files));
  } else if (tx_log_exists(book.dir)) {
    stop_on_failure(book, discard_stale_tx_log(book.dir));
  }
}

void discard_stale_tx_log(Book& book) {
  stop_on_failure(book, quorix::discard_stale_tx_log(book.dir));
}

}  // namespace quorix
