/*
 * Runs logged transactions over the six data files and checks both what stays in the records and
 * whether the marker file exists. The marker appears when a transaction begins and goes when it is
 * committed or rolled back; if the run ends in between, it stays on disk for the next start. The
 * tests fill the shared record buffer, add a record to each file, and then use the total count to
 * tell which changes survived.
 */
#include "data/transaction.h"

#include <gtest/gtest.h>

#include "support/data_fixture.h"

namespace quorix {
namespace {

namespace fs = std::filesystem;

class TransactionTest : public test::DataFixture {
 protected:
  // One record in each of the six files, so a transaction spans them all.
  void write_everywhere(const char* tag) {
    buf.SEC = SecRec{};
    buf.SEC.SYMBOL = tag;
    ASSERT_EQ(files->sec.add(), Rc::kOk);
    buf.PRC = PrcRec{tag, 1, {}};
    ASSERT_EQ(files->prc.add(), Rc::kOk);
    buf.OPN = OpnRec{};
    buf.OPN.SYMBOL = tag;
    ASSERT_EQ(files->opn.add(), Rc::kOk);
    buf.CLS = ClsRec{};
    buf.CLS.SYMBOL = tag;
    ASSERT_EQ(files->cls.add(), Rc::kOk);
    buf.DIS = DisRec{};
    buf.DIS.SYMBOL = tag;
    ASSERT_EQ(files->dis.add(), Rc::kOk);
    buf.BRK = BrkRec{};
    buf.BRK.NAME = tag;
    ASSERT_EQ(files->brk.add(), Rc::kOk);
  }
  int64_t total_records() {
    int64_t total = 0, n = 0;
    for (FileId id : kOpenOrder) {
      files->file(id).count(n);
      total += n;
    }
    return total;
  }
  bool marker() { return fs::exists(dir / kTxLogFile); }
};

TEST_F(TransactionTest, CommitKeepsAndRollbackUndoesChangesInAllSixFiles) {
  write_everywhere("BASE");
  ASSERT_TRUE(begin_logged_tx(*files).ok);
  EXPECT_TRUE(marker());
  write_everywhere("T1");
  ASSERT_TRUE(commit_logged_tx(*files).ok);
  EXPECT_FALSE(marker());
  // Six BASE records written before the transaction plus six T1 records committed in it.
  EXPECT_EQ(total_records(), 12);

  ASSERT_TRUE(begin_logged_tx(*files).ok);
  write_everywhere("T2");
  buf.SEC.SYMBOL = "BASE";
  ASSERT_EQ(files->sec.get_by_key(), Rc::kOk);
  ASSERT_EQ(files->sec.erase(), Rc::kOk);
  ASSERT_TRUE(rollback_logged_tx(*files).ok);
  EXPECT_FALSE(marker());
  EXPECT_EQ(total_records(), 12);
  // The count shows that the number is right again; this look-up shows that the erased BASE record
  // itself is back.
  buf.SEC.SYMBOL = "BASE";
  EXPECT_EQ(files->sec.get_by_key(), Rc::kOk);
}

TEST_F(TransactionTest, OneTransactionAtATime) {
  ASSERT_TRUE(begin_logged_tx(*files).ok);
  TxResult second = begin_logged_tx(*files);
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.error, "Transaction log: a transaction is already open");
  // The refused second begin must not have ended the first transaction, which can still be rolled
  // back.
  EXPECT_TRUE(rollback_logged_tx(*files).ok);
  EXPECT_TRUE(rollback_logged_tx(*files).ok);  // nothing open, no marker: nothing to do
  EXPECT_FALSE(marker());
}

TEST_F(TransactionTest, EndingTheRunInsideATransactionUndoesItAtTheNextStart) {
  write_everywhere("BASE");
  ASSERT_TRUE(begin_logged_tx(*files).ok);
  write_everywhere("LOST");
  files.reset();  // the run ends with the transaction open
  EXPECT_TRUE(marker());
  reopen();
  // The uncommitted records are already gone on reopening, before any call to roll back; the
  // rollback below then has just the marker to clear.
  EXPECT_EQ(total_records(), 6);
  ASSERT_TRUE(rollback_logged_tx(*files).ok);
  EXPECT_FALSE(marker());
  EXPECT_EQ(total_records(), 6);
}

TEST_F(TransactionTest, StaleMarkerIsDiscardedWithoutTouchingRecords) {
  write_everywhere("BASE");
  // Written by hand with no transaction behind it, so there is nothing to undo and the six records
  // must stay.
  test::write_file(dir / kTxLogFile, "left from long ago\n");
  ASSERT_TRUE(discard_stale_tx_log(dir.path()).ok);
  EXPECT_FALSE(marker());
  EXPECT_TRUE(discard_stale_tx_log(dir.path()).ok);  // already gone
  EXPECT_EQ(total_records(), 6);
}

TEST_F(TransactionTest, AFailedCommitIsReportedAndRolledBack) {
  ASSERT_TRUE(begin_logged_tx(*files).ok);
  write_everywhere("T");
  // A commit hook that says no turns the COMMIT into a failure, as a full disk would.
  sqlite3_commit_hook(
      files->db().handle(), [](void*) { return 1; }, nullptr);
  TxResult r = commit_logged_tx(*files);
  EXPECT_FALSE(r.ok);
  // rfind with position 0 tests for a prefix; the rest of the message is left open.
  EXPECT_EQ(r.error.rfind("The changes were not saved: ", 0), 0u) << r.error;
  EXPECT_FALSE(files->db().in_transaction());
  EXPECT_FALSE(marker());
  // All six records were added inside the transaction, so nothing may remain.
  EXPECT_EQ(total_records(), 0);
}

}  // namespace
}  // namespace quorix
