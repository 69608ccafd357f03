#include "data/database.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/record_file.h"
#include "data/sqlite_util.h"

namespace quorix {

namespace {

// A failed commit leaves the connection's note of the system's error empty, but each open file (a database
// and its journal) keeps the errno of its last failure: the first one found gives `e` and the data file it
// belongs to; else `file` stays the one named.
std::string last_os_error(sqlite3* db, int& e, const std::string& file) {
  if (!db) return file;
  for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i) {
    for (const int op : {SQLITE_FCNTL_FILE_POINTER, SQLITE_FCNTL_JOURNAL_POINTER}) {
      sqlite3_file* f = nullptr;
      if (sqlite3_file_control(db, schema, op, &f) != SQLITE_OK || !f || !f->pMethods) continue;
      int last = 0;
      if (f->pMethods->xFileControl(f, SQLITE_FCNTL_LAST_ERRNO, &last) != SQLITE_OK || last == 0) continue;
      e = last;
      const char* path = sqlite3_db_filename(db, schema);
      if (!path || !*path) return file;
      const std::string p(path);
      return p.substr(p.find_last_of('/') + 1);
    }
  }
  return file;
}

}  // namespace

std::string describe_sqlite_error(sqlite3* db, int rc, const std::string& file) {
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  std::string detail = msg ? msg : sqlite3_errstr(rc);
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return file + " is in use: QUORIX is already running in this folder";
    case SQLITE_READONLY:
      if (rc == SQLITE_READONLY_DIRECTORY) return file + " cannot be changed: the folder is read-only";
      if (rc == SQLITE_READONLY_ROLLBACK)
        return file + " needs recovery from an interrupted run, but it is read-only";
      return file + " is read-only (" + detail + ")";
    case SQLITE_FULL:
      return file + " cannot be written: the disk is full";
    case SQLITE_CORRUPT:
      return file + " is damaged (" + detail + ")";
    case SQLITE_NOTADB:
      return file + " is not a QUORIX data file (" + detail + ")";
    case SQLITE_CANTOPEN: {
      int e = db ? sqlite3_system_errno(db) : 0;
      return file + " cannot be opened" + (e ? std::string(": ") + std::strerror(e) : "");
    }
    case SQLITE_IOERR: {
      // The system's reason: SQLite's own text is "disk I/O error" whatever went wrong.
      int e = db ? sqlite3_system_errno(db) : 0;
      std::string failed = file;
      if (e == 0) failed = last_os_error(db, e, file);
      if (e == EFBIG)
        return failed + " cannot be written: it would grow past the file-size limit (ulimit -f)";
      if (e == ENOSPC) return failed + " cannot be written: the disk is full";
      const bool reading = rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ;
      const bool writing = rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_FSYNC ||
                           rc == SQLITE_IOERR_TRUNCATE || rc == SQLITE_IOERR_DIR_FSYNC ||
                           rc == SQLITE_IOERR_DELETE;
      return failed +
             (reading   ? " could not be read"
              : writing ? " could not be written"
                        : " could not be read or written") +
             " (" + (e ? std::strerror(e) : detail) + ")";
    }
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return file + ": permission denied";
    default:
      return file + ": " + detail;
  }
}

int Database::open(const std::string& path, std::string& error, bool read_only) {
  close();
  read_only_ = read_only;
  const char* name = path.empty() ? ":memory:" : path.c_str();
  // One thread uses the connection, so SQLite's own mutex on every call (each column read) is left out.
  int rc = sqlite3_open_v2(name, &db_,
                           (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                               SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    error = describe_sqlite_error(db_, rc, path);
    close();
    return rc;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 0);
  // Exclusive locking before any attach applies to every file; rollback journals with full syncs are what
  // makes a commit across the attached files atomic (never WAL, MEMORY or OFF).
  rc =
      exec_sql(db_,
               "PRAGMA locking_mode=EXCLUSIVE; PRAGMA main.journal_mode=DELETE; PRAGMA main.synchronous=FULL;"
               "PRAGMA foreign_keys=OFF; PRAGMA temp_store=FILE");
  if (rc != SQLITE_OK) {
    error = describe_sqlite_error(db_, rc, path);
    close();
  }
  return rc;
}

int Database::attach(const std::string& path, const std::string& schema_name, std::string& error) {
  Stmt s(db_, "ATTACH DATABASE ?1 AS " + quote_ident(schema_name));
  int rc = s.prepare_rc();
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(s.get(), 1, path.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) {
    const std::string q = quote_ident(schema_name);
    rc = exec_sql(db_, "PRAGMA " + q + ".journal_mode=DELETE; PRAGMA " + q + ".synchronous=FULL");
  }
  if (rc != SQLITE_OK) error = describe_sqlite_error(db_, rc, path);
  return rc;
}

bool Database::open_beside(const Database& main, const std::vector<std::string>& schemas,
                           std::string& error) {
  close();
  read_only_ = true;
  error.clear();
  if (!sqlite3_threadsafe()) {
    error = "SQLite was built for one thread";
    return false;
  }
  int rc = sqlite3_open_v2(
      ":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX,
      nullptr);
  for (size_t i = 0; rc == SQLITE_OK && i < schemas.size(); ++i) {
    const char* path = main.db_ ? sqlite3_db_filename(main.db_, schemas[i].c_str()) : nullptr;
    if (!path || !*path) {
      error = schemas[i] + " is not a file on disk";
      close();
      return false;
    }
    // immutable: read with no lock (the in-process locks would refuse one beside main's exclusive ones)
    // and no look for a journal.
    std::string uri = "file:";
    for (const char c : std::string(path)) {
      if (c == '%' || c == '?' || c == '#') {
        static constexpr char kHex[] = "0123456789ABCDEF";
        uri += '%';
        uri += kHex[static_cast<unsigned char>(c) >> 4];
        uri += kHex[static_cast<unsigned char>(c) & 15];
      } else {
        uri += c;
      }
    }
    uri += "?mode=ro&immutable=1";
    Stmt s(db_, "ATTACH DATABASE ?1 AS " + quote_ident(schemas[i]));
    rc = s.prepare_rc();
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(s.get(), 1, uri.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(s.get());
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    // A small cache: such a reader streams through its pages, and each page it keeps is memory the
    // thread must first be given.
    if (rc == SQLITE_OK) rc = exec_sql(db_, "PRAGMA " + quote_ident(schemas[i]) + ".cache_size=-1024");
    if (rc != SQLITE_OK) error = describe_sqlite_error(db_, rc, path);
  }
  if (rc != SQLITE_OK) {
    if (error.empty()) error = describe_sqlite_error(db_, rc, "");
    close();
  }
  return rc == SQLITE_OK;
}

int Database::lock_all(const std::string& file, const std::string& schema_name, std::string& error) {
  // Another start's probe may hold a shared lock for a moment; a copy that really runs holds them for good.
  sqlite3_busy_timeout(db_, 500);
  if (read_only_) {
    // In exclusive locking mode the shared lock of the first read is kept, so no writer can start meanwhile.
    int rc = SQLITE_OK;
    query_int(db_, "SELECT count(*) FROM " + quote_ident(schema_name) + ".sqlite_schema", &rc);
    sqlite3_busy_timeout(db_, 0);
    if (rc != SQLITE_OK) error = describe_sqlite_error(db_, rc, file);
    return rc;
  }
  // Exclusive locking keeps the locks after the transaction ends. Ending it by a rollback writes nothing,
  // where a commit across several files writes a super-journal, so a full disk does not stop the start.
  int rc = exec_sql(db_, "BEGIN EXCLUSIVE");
  sqlite3_busy_timeout(db_, 0);
  if (rc != SQLITE_OK) error = describe_sqlite_error(db_, rc, file);
  exec_sql(db_, "ROLLBACK");
  return rc;
}

void Database::close() {
  ++undo_mark_;
  for (RecordFileBase* f : files_) f->detach();
  files_.clear();
  raised_caches_.clear();
  groups_.clear();
  file_changes_ = 0;
  savepoint_ = Stmt();
  release_ = Stmt();
  rollback_to_ = Stmt();
  rollback_ = Stmt();
  if (db_) {
    sqlite3_close_v2(db_);  // an open transaction is rolled back
    db_ = nullptr;
  }
}

void Database::reset_readers() {
  for (RecordFileBase* f : files_) f->reset_reader();
}

int Database::begin() {
  if (!db_) return SQLITE_MISUSE;
  if (in_transaction()) return SQLITE_ERROR;
  reset_readers();
  restore_caches();
  ++undo_mark_;
  return exec_sql(db_, "BEGIN IMMEDIATE");
}

int Database::commit() {
  if (!db_ || !in_transaction()) return SQLITE_ERROR;
  reset_readers();
  groups_.clear();
  ++undo_mark_;
  const int rc = exec_sql(db_, "COMMIT");
  restore_caches();
  return rc;
}

int Database::rollback() {
  if (!db_ || !in_transaction()) return SQLITE_OK;
  reset_readers();
  groups_.clear();
  ++undo_mark_;
  const int rc = run_group_stmt(rollback_, "ROLLBACK");
  restore_caches();
  return rc;
}

int Database::run_group_stmt(Stmt& slot, const char* sql) {
  if (!slot) {
    slot = Stmt(db_, sql);
    if (!slot) return slot.prepare_rc();
  }
  const int rc = sqlite3_step(slot.get());
  sqlite3_reset(slot.get());
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Database::savepoint() {
  if (!db_) return SQLITE_MISUSE;
  reset_readers();
  const int64_t changes = sqlite3_total_changes64(db_);
  if (!groups_.empty() && groups_.back().changes == changes && in_transaction()) {
    groups_.push_back(Group{true, changes});
    return SQLITE_OK;
  }
  const bool opens_transaction = !in_transaction();
  if (opens_transaction) {
    ++undo_mark_;
    restore_caches();
  }
  int rc = run_group_stmt(savepoint_, "SAVEPOINT bulk");
  if (rc != SQLITE_OK) ++undo_mark_;
  if (rc == SQLITE_OK) {
    if (groups_.empty()) outer_savepoint_ = opens_transaction;
    groups_.push_back(Group{false, changes});
  }
  return rc;
}

int Database::release() {
  if (!db_ || groups_.empty()) return SQLITE_ERROR;
  reset_readers();
  if (groups_.back().shared) {
    groups_.pop_back();
    return SQLITE_OK;
  }
  int rc = run_group_stmt(release_, "RELEASE bulk");
  if (rc == SQLITE_OK) groups_.pop_back();
  if (rc != SQLITE_OK) ++undo_mark_;
  restore_caches();
  return rc;
}

int Database::rollback_savepoint() {
  if (!db_ || groups_.empty()) return SQLITE_ERROR;
  reset_readers();
  ++undo_mark_;
  const bool shared = groups_.back().shared;
  // A group that began the transaction ends it with ROLLBACK: ROLLBACK TO and RELEASE would commit an empty
  // transaction, which still rewrites the files' change counters.
  if (groups_.size() == 1 && outer_savepoint_) {
    groups_.clear();
    const int rc = run_group_stmt(rollback_, "ROLLBACK");
    restore_caches();
    return rc;
  }
  // A shared group undoes the savepoint it shares back to its start and leaves it open.
  int rc = run_group_stmt(rollback_to_, "ROLLBACK TO bulk");
  if (rc == SQLITE_OK && !shared) rc = run_group_stmt(release_, "RELEASE bulk");
  if (!in_transaction()) {
    groups_.clear();  // SQLite already rolled the whole transaction back
  } else if (rc == SQLITE_OK) {
    groups_.pop_back();
  }
  restore_caches();
  return rc;
}

void Database::reserve_cache(const std::string& schema_name, int64_t rows) {
  if (!db_ || !in_transaction() || rows <= 0) return;
  const std::string q = "PRAGMA " + quote_ident(schema_name) + ".";
  int rc = SQLITE_OK;
  const long long size = query_int(db_, q + "cache_size", &rc);  // pages, or KiB when negative
  const long long page_size = query_int(db_, q + "page_size", &rc);
  const long long file_pages = query_int(db_, q + "page_count", &rc);
  if (rc != SQLITE_OK || page_size <= 0) return;
  const long long pages = size >= 0 ? size : -size * 1024 / page_size;
  // A record rewritten dirties its table page and, when its index entry changes too, an index page; the
  // interior pages above them are few. No group dirties more pages than the file holds.
  const long long want = std::min(file_pages + 16, pages + 2 * static_cast<long long>(rows) + 16);
  if (want <= pages) return;
  const bool raised = std::any_of(raised_caches_.begin(), raised_caches_.end(),
                                  [&](const auto& r) { return r.first == schema_name; });
  if (!raised) raised_caches_.emplace_back(schema_name, size);
  exec_sql(db_, q + "cache_size=" + std::to_string(want));
}

void Database::restore_caches() {
  if (raised_caches_.empty() || in_transaction()) return;
  // Every page is clean once the transaction has ended, so the smaller size frees the pages above it.
  for (const auto& [schema_name, size] : raised_caches_) {
    exec_sql(db_, "PRAGMA " + quote_ident(schema_name) + ".cache_size=" + std::to_string(size));
  }
  raised_caches_.clear();
}

}  // namespace quorix
