/*
 * Brackets a SQLite transaction with a marker file. begin_logged_tx writes the marker before
 * BEGIN, and the logged commit and rollback remove it only after SQLite has done its part, so the
 * marker spans the whole transaction. begin_tx and commit_tx work on the database alone. Failures
 * come back as a TxResult carrying the text to show.
 */
#include "data/transaction.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorix {
namespace fs = std::filesystem;

namespace {

// Syncing a file does not cover its name in the directory, so the directory itself is synced after
// the marker is created or removed.
bool sync_dir(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

TxResult os_error(const std::string& what) {
  return TxResult{false, what + ": " + std::strerror(errno)};
}

TxResult write_marker(const fs::path& dir) {
  const fs::path p = dir / kTxLogFile;
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return os_error(std::string("cannot create ") + kTxLogFile);
  const std::string text = "QUORIX transaction in progress (pid " + std::to_string(::getpid()) + ")\n";
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  // close() and unlink() may overwrite errno, so the write's or sync's own error is kept for the
  // message.
  int saved = errno;
  ::close(fd);
  if (!ok) {
    ::unlink(p.c_str());
    errno = saved;
    return os_error(std::string("cannot write ") + kTxLogFile);
  }
  sync_dir(dir);
  return {};
}

}  // namespace

bool tx_log_exists(const fs::path& dir) {
  std::error_code ec;
  return fs::exists(dir / kTxLogFile, ec);
}

TxResult discard_stale_tx_log(const fs::path& dir) {
  const fs::path p = dir / kTxLogFile;
  // A marker that is already gone counts as removed, so this can run whether or not one exists.
  if (::unlink(p.c_str()) != 0 && errno != ENOENT)
    return os_error(std::string("cannot delete ") + kTxLogFile);
  sync_dir(dir);
  return {};
}

TxResult begin_logged_tx(DataFiles& files) {
  Database& db = files.db();
  if (!db.is_open()) return TxResult{false, "Transaction log: the data files are not open"};
  if (db.in_transaction()) return TxResult{false, "Transaction log: a transaction is already open"};
  // Marker first: a run that ends between the two steps leaves a marker with nothing to undo, not
  // an unmarked transaction.
  if (TxResult r = write_marker(files.dir()); !r.ok) return r;
  int rc = db.begin();
  if (rc != SQLITE_OK) {
    std::string text = describe_sqlite_error(db.handle(), rc, "SECURITY.DAT");
    discard_stale_tx_log(files.dir());
    return TxResult{false, text};
  }
  return {};
}

TxResult commit_logged_tx(DataFiles& files) {
  Database& db = files.db();
  TxResult result;
  if (db.in_transaction()) {
    int rc = db.commit();
    if (rc != SQLITE_OK) {
      // The text is built before the rollback, which would replace the connection's last error.
      result = TxResult{
          false, "The changes were not saved: " + describe_sqlite_error(db.handle(), rc, "SECURITY.DAT")};
      db.rollback();
    }
  }
  // The marker goes even after a failed commit, whose error takes precedence over one from the
  // removal.
  if (TxResult r = discard_stale_tx_log(files.dir()); !r.ok && result.ok) result = r;
  return result;
}

TxResult begin_tx(DataFiles& files) {
  Database& db = files.db();
  if (!db.is_open()) return TxResult{false, "the data files are not open"};
  const int rc = db.begin();
  if (rc != SQLITE_OK) return TxResult{false, describe_sqlite_error(db.handle(), rc, "SECURITY.DAT")};
  return {};
}

TxResult commit_tx(DataFiles& files) {
  Database& db = files.db();
  if (!db.in_transaction()) {
    return TxResult{false, db.rolled_back_text()};
  }
  const int rc = db.commit();
  if (rc == SQLITE_OK) return {};
  TxResult result{false,
                  "The changes were not saved: " + describe_sqlite_error(db.handle(), rc, "SECURITY.DAT")};
  db.rollback();
  return result;
}

TxResult rollback_logged_tx(DataFiles& files) {
  Database& db = files.db();
  TxResult result;
  if (db.in_transaction()) {
    int rc = db.rollback();
    if (rc != SQLITE_OK) result = TxResult{false, describe_sqlite_error(db.handle(), rc, "SECURITY.DAT")};
  }
  // An interrupted run's changes were undone when its files were first read at this start.
  if (TxResult r = discard_stale_tx_log(files.dir()); !r.ok && result.ok) result = r;
  return result;
}

}  // namespace quorix
