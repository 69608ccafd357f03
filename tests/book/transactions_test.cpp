/*
 * Drives the form-level transaction calls against a real book folder: TX_LOG opens, then COMMIT_TX
 * keeps or ROLLBACK_TX undoes what was written in between. Each test watches two things, whether
 * the log file exists and how many securities are stored. The log file is there only while a
 * logged transaction is open.
 */
#include "book/state/transactions.h"

#include <gtest/gtest.h>

#include "data/transaction.h"
#include "support/book_fixture.h"

namespace quorix {
namespace {

class TransactionProcedures : public test::BookFixture {
 protected:
  // Writes to two data files, so a transaction around it spans more than one file.
  void add_security(const char* symbol) {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
    book->OPN = OpnRec{};
    book->OPN.SYMBOL = symbol;
    ASSERT_EQ(book->data().opn.add(), Rc::kOk);
  }
  int64_t securities() {
    int64_t n = 0;
    book->data().sec.count(n);
    return n;
  }
  bool marker() { return tx_log_exists(dir.path()); }
};

TEST_F(TransactionProcedures, LoggingOffWritesDirectlyAndKeepsNoLog) {
  book->settings.log_tx = false;
  TX_LOG(*book);
  EXPECT_FALSE(marker());
  add_security("A");
  ROLLBACK_TX(*book);  // nothing to undo: the write already stands
  COMMIT_TX(*book);
  EXPECT_FALSE(marker());
  EXPECT_EQ(securities(), 1);
  EXPECT_TRUE(stops.empty());
}

TEST_F(TransactionProcedures, LoggingOnUndoesARejectedFormAndKeepsACommittedOne) {
  book->settings.log_tx = true;
  TX_LOG(*book);
  EXPECT_TRUE(marker());
  add_security("A");
  COMMIT_TX(*book);
  EXPECT_FALSE(marker());

  TX_LOG(*book);
  add_security("B");
  ROLLBACK_TX(*book);
  EXPECT_FALSE(marker());
  EXPECT_EQ(securities(), 1);

  // A form left its transaction open (the user continued after a stop): the next TX_LOG undoes it first.
  TX_LOG(*book);
  add_security("C");
  TX_LOG(*book);
  EXPECT_TRUE(marker());
  // B was rolled back and C undone by the second TX_LOG, so A alone remains.
  EXPECT_EQ(securities(), 1);
  COMMIT_TX(*book);
  EXPECT_TRUE(stops.empty());
}

// A was written outside a transaction and must survive; the leftover file must be gone after
// start() and ROLLBACK_TX with logging off or on.
TEST_F(TransactionProcedures, StaleLogAtStartIsRemovedWhateverTheSetting) {
  add_security("A");
  for (char setting : {'N', 'Y'}) {
    test::write_file(dir / kTxLogFile, "stale");
    start();
    book->settings.log_tx = setting == 'Y';
    ROLLBACK_TX(*book);
    EXPECT_FALSE(marker()) << setting;
    EXPECT_EQ(securities(), 1) << setting;
  }
}

// The file appears while the book is open, and no restart or rollback is involved.
TEST_F(TransactionProcedures, SwitchingLoggingOnDeletesAStaleLogUnapplied) {
  add_security("A");
  test::write_file(dir / kTxLogFile, "stale");
  discard_stale_tx_log(*book);
  EXPECT_FALSE(marker());
  EXPECT_EQ(securities(), 1);
}

}  // namespace
}  // namespace quorix
