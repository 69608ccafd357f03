// The one SQLite connection that holds the six data files: SECURITY.DAT as its main database, the other five
// attached, so that a transaction commits atomically across all of them. Only data/ sees SQLite codes;
// callers get texts for the stop prompt.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/sqlite_util.h"

namespace quorix {

class RecordFileBase;

// A clear sentence for an SQLite failure on `file`, e.g. "OPEN.DAT is read-only (attempt to write a readonly
// database)".
std::string describe_sqlite_error(sqlite3* db, int rc, const std::string& file);

class Database {
 public:
  Database() = default;
  ~Database() { close(); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens the connection on `path` as the main database ("" for an in-memory stand-in when SECURITY.DAT could
  // not be opened), with every pragma set explicitly: rollback journals (DELETE), synchronous FULL, exclusive
  // locking. Returns an SQLite code; `error` receives the text.
  // `read_only`: nothing is ever written, and the locks taken are shared ones, which keep a writer out but
  // let other readers in.
  int open(const std::string& path, std::string& error, bool read_only = false);
  int attach(const std::string& path, const std::string& schema_name, std::string& error);
  // A connection of its own, for another thread, that reads the files `main` holds as `schemas` (under the
  // same names) as they stand on disk: with no lock and no journal, since `main`'s locks keep every other
  // writer out. It sees what `main` sees only while `main` has no write open (writing()), and only for as
  // long as `main` writes nothing.
  bool open_beside(const Database& main, const std::vector<std::string>& schemas, std::string& error);
  // Takes the exclusive locks on every file now, so a second copy of the program is refused at once; writes
  // nothing. `file` is named in the error: the one just attached (as `schema_name`), the only one whose lock
  // is new. Read-only, the lock on that file is a shared one, held until the connection closes.
  int lock_all(const std::string& file, const std::string& schema_name, std::string& error);
  void close();
  bool is_open() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }

  void add_file(RecordFileBase* f) { files_.push_back(f); }
  void reset_readers();

  // A transaction across every file; begin fails when one is open already.
  bool in_transaction() const { return db_ && !sqlite3_get_autocommit(db_); }
  // A transaction with a write in it is open: its changes are not in the files yet.
  bool writing() const { return db_ && sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE; }
  int begin();
  int commit();
  int rollback();

  // Nested groups of writes (a cascade, a rebuild): a savepoint inside an open transaction, else a
  // transaction of their own. A group opened inside a savepoint that has changed no row yet shares that
  // savepoint instead of opening its own: undoing it is then undoing the outer one to its start, which
  // leaves the outer one open (an entry's group as the first thing in a batch line's group).
  int savepoint();
  int release();
  int rollback_savepoint();

  // A group about to rewrite `rows` records of the file under `schema_name`: that file's page cache may hold
  // every page they make dirty until the transaction ends, so that SQLite need not spill dirty pages halfway
  // (each spill syncs the journal and writes the pages twice). The cache fills only with the pages the group
  // reads, and its size is put back when the transaction ends. Nothing is done outside a transaction.
  void reserve_cache(const std::string& schema_name, int64_t rows);

  // A read or write met a damaged page: the next start checks every file.
  void note_damage() { damage_seen_ = true; }
  bool damage_seen() const { return damage_seen_; }

  // The first failure of the files themselves since clear_fault() (a disk error, a full disk, a damaged
  // page, a group that could not be opened or kept), as its text. Unlike a refused entry it is never the
  // input's fault, and SQLite may have rolled back the whole transaction with it, so a batch ends there.
  const std::string& fault() const { return fault_; }
  // Why a transaction ended without its commit: the fault, or SQLite's rolling it back by itself.
  std::string rolled_back_text() const { return fault_.empty() ? "the transaction was rolled back" : fault_; }
  void note_fault(const std::string& text) {
    ++undo_mark_;
    if (fault_.empty()) fault_ = text;
  }

  // What the files hold, as far as a record read may be kept: the mark moves with every row written and
  // every group or transaction rolled back (by the program, or by SQLite after a failure), so a record read
  // while the mark stood still is still what the file holds.
  struct Mark {
    int64_t changes = -1;
    uint64_t undos = 0;
    bool autocommit = true;
    bool operator==(const Mark&) const = default;
  };
  Mark mark() const {
    if (!db_) return Mark{};
    return Mark{sqlite3_total_changes64(db_), undo_mark_, sqlite3_get_autocommit(db_) != 0};
  }
  // The same, of the rows changed by any other route than the record files' own writes, which count theirs
  // (count_file_changes): a file that keeps the records it wrote holds them while this mark stands still.
  Mark others_mark() const {
    Mark m = mark();
    m.changes -= file_changes_;
    return m;
  }
  void count_file_changes(int64_t rows) { file_changes_ += rows; }
  void clear_fault() { fault_.clear(); }

 private:
  // Steps a statement of the groups, prepared at its first use and kept: a batch opens and closes a group per
  // entry, and parsing the SQL text each time cost more than the savepoint itself.
  int run_group_stmt(Stmt& slot, const char* sql);
  // Puts back the cache sizes reserve_cache() raised, once no transaction is open.
  void restore_caches();

  sqlite3* db_ = nullptr;
  Stmt savepoint_, release_, rollback_to_, rollback_;
  std::vector<RecordFileBase*> files_;
  std::vector<std::pair<std::string, long long>> raised_caches_;  // schema name, cache_size before
  bool outer_savepoint_ = false;  // the outermost savepoint began the transaction
  // Each open group, innermost last: whether it shares the savepoint below it, and the rows changed on the
  // connection as its savepoint began.
  struct Group {
    bool shared = false;
    int64_t changes = 0;
  };
  std::vector<Group> groups_;
  uint64_t undo_mark_ = 0;    // rollbacks, failures and new transactions: see mark()
  int64_t file_changes_ = 0;  // rows the record files' writes changed: see others_mark()
  bool damage_seen_ = false;
  bool read_only_ = false;
  std::string fault_;
};

// RAII bulk mode: many writes grouped in one savepoint, undone unless commit() keeps them. `file` names the
// file in the error texts (the main database by default: its journal is the one a commit goes through).
class Bulk {
 public:
  explicit Bulk(Database& db, std::string file = "SECURITY.DAT")
      : db_(db), file_(std::move(file)), rc_(db.savepoint()) {}
  ~Bulk() {
    if (!done_ && rc_ == SQLITE_OK) db_.rollback_savepoint();
  }
  Bulk(const Bulk&) = delete;
  Bulk& operator=(const Bulk&) = delete;
  // The group is open; when not, commit() gives the reason.
  bool ok() const { return rc_ == SQLITE_OK; }
  // Keeps the writes. Empty when they are kept, else the text for the stop prompt (the writes are then
  // undone).
  std::string commit() {
    if (!done_ && rc_ == SQLITE_OK) {
      done_ = true;
      rc_ = db_.release();
      if (rc_ != SQLITE_OK) db_.rollback_savepoint();
    }
    if (rc_ == SQLITE_OK) return {};
    std::string error = describe_sqlite_error(db_.handle(), rc_, file_);
    db_.note_fault(error);
    return error;
  }

 private:
  Database& db_;
  std::string file_;
  int rc_;
  bool done_ = false;
};

}  // namespace quorix
