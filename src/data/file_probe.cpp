/*
 * Works on one SQLite data file at a time through short-lived connections of its own, and reports
 * each outcome as an OpenStatus. An older file has to go through upgrade_file before probe_file,
 * because the probe compares the table with the full current column list and calls a shorter one
 * damaged. A kRebuild answer from the probe is the case rebuild_file handles. Creation and the
 * copying repair share build_empty and replace_with: the new database is finished and closed under
 * a temporary name, then renamed over the real one.
 */
#include "data/file_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "data/database.h"
#include "data/sqlite_util.h"

namespace quorix {
namespace fs = std::filesystem;

namespace {

// A connection to one file alone, closed on scope exit.
struct Conn {
  sqlite3* db = nullptr;
  // SQLite usually hands back a handle even when opening fails, so the close is needed on that
  // path too; on a null handle it does nothing.
  ~Conn() { sqlite3_close_v2(db); }
};

OpenStatus error_status(std::string text, bool locked = false) {
  return OpenStatus{OpenResult::kError, std::move(text), locked};
}

// Must run while the connection is still open and before any other statement on it, as the message
// belongs to the latest failure. Connections here return extended codes, so the low byte is
// compared: SQLITE_BUSY_RECOVERY is 261, and 261 & 0xff gives 5, SQLITE_BUSY.
OpenStatus sqlite_status(sqlite3* db, int rc, const std::string& file) {
  return error_status(describe_sqlite_error(db, rc, file), (rc & 0xff) == SQLITE_BUSY);
}

// A rename is durable only once the folder entry itself reaches the disk. This is best effort: a
// folder that cannot be opened or synced is not reported.
void sync_dir(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Serves both table_info and index_info. A statement that cannot be prepared gives an empty list,
// which callers see as a mismatch with the names they expect.
std::vector<std::string> column_names(sqlite3* db, const std::string& pragma) {
  std::vector<std::string> names;
  Stmt s(db, pragma);
  if (!s) return names;
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    // The name is in column 2 of an index_info row (after the rank in the index and the rank in
    // the table) but in column 1 of a table_info row. It is null for an index term that is not a
    // plain column.
    auto t = sqlite3_column_text(s.get(), pragma.find("index_info") != std::string::npos ? 2 : 1);
    names.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
  }
  return names;
}

// The key index is there, on its columns, unique when the key is.
bool index_is_sound(sqlite3* db, const Schema& schema) {
  if (column_names(db, "PRAGMA main.index_info(" + quote_ident(schema.index_name()) + ")") !=
      schema.index_columns()) {
    return false;
  }
  // index_info does not tell whether an index is unique, so the table's index list is searched for
  // the same name; its column 1 is the name and column 2 the unique flag.
  Stmt s(db, "PRAGMA main.index_list(" + quote_ident(schema.table) + ")");
  while (s && sqlite3_step(s.get()) == SQLITE_ROW) {
    auto n = sqlite3_column_text(s.get(), 1);
    if (n && schema.index_name() == reinterpret_cast<const char*>(n)) {
      return (sqlite3_column_int(s.get(), 2) != 0) == schema.unique;
    }
  }
  return false;
}

// Every record read without the index: the records themselves are intact.
int scan_records(sqlite3* db, const Schema& schema) {
  Stmt s(db, "SELECT * FROM main." + schema.table + " NOT INDEXED");
  if (!s) return s.prepare_rc();
  int rc;
  // One more than the schema's columns, for the leading pos, which the schema does not list.
  const int n = static_cast<int>(schema.columns.size()) + 1;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    for (int i = 0; i < n; ++i) sqlite3_column_value(s.get(), i);
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads the key index end to end: a damaged index page fails here. Only after a rebuild, as it visits every
// entry.
int scan_index(sqlite3* db, const Schema& schema) {
  // INDEXED BY makes the statement fail rather than fall back to another plan, so a success means
  // that this index was really the one read.
  int rc = SQLITE_OK;
  query_int(db,
            "SELECT count(" + schema.columns[0].name + ") FROM main." + schema.table + " INDEXED BY " +
                quote_ident(schema.index_name()) + " WHERE " + schema.columns[0].name + " >= ''",
            &rc);
  return rc;
}

// Also false when the schema cannot be queried, so a caller cannot tell a missing table from an
// unreadable one.
bool table_exists(sqlite3* db, const Schema& schema) {
  Stmt s(db, "SELECT count(*) FROM main.sqlite_schema WHERE type = 'table' AND name = ?1");
  if (!s) return false;
  sqlite3_bind_text(s.get(), 1, schema.table.c_str(), -1, SQLITE_TRANSIENT);
  return sqlite3_step(s.get()) == SQLITE_ROW && sqlite3_column_int(s.get(), 0) != 0;
}

// The table holds the record's columns, in order.
bool columns_match(sqlite3* db, const Schema& schema) {
  std::vector<std::string> want{"pos"};
  for (const Column& col : schema.columns) want.push_back(col.name);
  return column_names(db, "PRAGMA main.table_info(" + quote_ident(schema.table) + ")") == want;
}

// The file's table of records and the tables beside it that it holds.
std::vector<Schema> tables_held(sqlite3* db, const Schema& schema, const std::vector<Schema>& beside) {
  // The table of records stays first: build_empty names the file in its errors from the front of
  // this list.
  std::vector<Schema> tables{schema};
  for (const Schema& t : beside) {
    if (table_exists(db, t)) tables.push_back(t);
  }
  return tables;
}

// The empty tables and their indexes in a new file at `path` (which must not exist).
OpenStatus build_empty(const fs::path& path, const std::vector<Schema>& tables, long long version) {
  Conn c;
  int rc = sqlite3_open_v2(path.c_str(), &c.db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc == SQLITE_OK) {
    // The journal mode and the synchronous setting come before BEGIN because SQLite does not
    // change them inside a transaction.
    std::string sql = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN; ";
    for (const Schema& t : tables)
      sql += t.create_table_sql("main") + "; " + t.create_index_sql("main") + "; ";
    // The two header numbers are committed together with the tables, so a file that carries the
    // application id also has its tables and version.
    rc = exec_sql(c.db, sql + "PRAGMA application_id=" + std::to_string(kApplicationId) +
                            "; PRAGMA user_version=" + std::to_string(version) + "; COMMIT");
  }
  if (rc != SQLITE_OK) {
    // The status is taken while the handle still holds the message. The handle is then closed
    // before the file is removed, and set to null so that the destructor does not close it a
    // second time.
    OpenStatus st = sqlite_status(c.db, rc, tables.front().file);
    sqlite3_close_v2(c.db);
    c.db = nullptr;
    std::error_code ec;
    fs::remove(path, ec);
    return st;
  }
  return {};
}

OpenStatus replace_with(const fs::path& tmp, const fs::path& path, const Schema& schema) {
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return error_status(schema.file + " cannot be written: " + ec.message());
  }
  sync_dir(path.parent_path());
  return {};
}

// Kept in the same folder as the real file, so that the rename stays within one file system and
// replaces the target in a single step.
fs::path temp_path(const fs::path& path) {
  return fs::path(path.string() + ".new");
}

}  // namespace

OpenStatus probe_file(const fs::path& path, const Schema& schema, bool full_check, bool read_only,
                      const std::vector<Schema>& beside) {
  const std::string& file = schema.file;
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  // Tested before ec, because a missing file may set ec as well and would then be reported as an
  // error instead of kNotFound.
  if (st.type() == fs::file_type::not_found) return OpenStatus{OpenResult::kNotFound, file + " not found"};
  if (ec) return error_status(file + " cannot be opened: " + ec.message());
  if (fs::is_directory(st)) return error_status(file + " is a folder, not a data file");
  if (!fs::is_regular_file(st)) return error_status(file + " is not a regular file");
  // SQLite accepts a file of 0 bytes as a valid empty database, so it has to be turned away here.
  if (fs::file_size(path, ec) == 0) return error_status(file + " is empty (0 bytes): not a QUORIX data file");
  if (::access(path.c_str(), R_OK) != 0)
    return error_status(file + " cannot be opened: " + std::strerror(errno));
  if (!read_only && ::access(path.c_str(), W_OK) != 0)
    return error_status(file + " is read-only: " + std::strerror(errno));
  // SQLite creates its rollback journal beside the database, so a writable file in a folder that
  // is not writable still could not be changed. A bare file name has no parent and stands for the
  // current folder.
  fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!read_only && ::access(dir.c_str(), W_OK | X_OK) != 0) {
    return error_status(file + " cannot be changed: the folder is read-only (" + std::strerror(errno) + ")");
  }

  Conn c;
  int rc = sqlite3_open_v2(path.c_str(), &c.db,
                           (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_EXRESCODE,
                           nullptr);
  if (rc != SQLITE_OK) return sqlite_status(c.db, rc, file);
  // No waiting: a file locked by another process is reported as locked at once.
  sqlite3_busy_timeout(c.db, 0);
  // The first statement is the real open: it recovers an interrupted transaction and meets every kind of
  // foreign or damaged file.
  long long tables = query_int(c.db, "SELECT count(*) FROM main.sqlite_schema", &rc);
  if (rc != SQLITE_OK) return sqlite_status(c.db, rc, file);
  if (query_int(c.db, "PRAGMA main.application_id", &rc) != kApplicationId || rc != SQLITE_OK) {
    return error_status(file + " is not a QUORIX data file (" +
                        (tables == 0 ? "an empty database" : "another program's database") + ")");
  }
  const long long version = query_int(c.db, "PRAGMA main.user_version");
  if (version > kSchemaVersion) return error_status(file + " was written by a newer version of QUORIX");
  if (!columns_match(c.db, schema)) {
    return error_status(file + " is damaged: its table of records is missing or altered");
  }
  for (const Schema& t : beside) {
    // A table that is present must match whatever the file's version; an absent one is accepted
    // only from a file older than the table. With since_version 3, a version 2 file may lack it,
    // while a version 3 file without it is damaged.
    if (table_exists(c.db, t) ? columns_match(c.db, t) : version < t.since_version) continue;
    return error_status(file + " is damaged: its table " + t.table + " is missing or altered");
  }
  const std::vector<Schema> held = tables_held(c.db, schema, beside);
  for (const Schema& t : held) {
    if (!index_is_sound(c.db, t)) return OpenStatus{OpenResult::kRebuild, file + ": index must be rebuilt"};
  }

  // Every page is read only after a run that did not end cleanly or that met a damaged page; a normal start
  // stays fast on large files.
  if (full_check) {
    // quick_check reports problems as result text while the call itself succeeds, so any text but
    // "ok" is turned into SQLITE_CORRUPT and takes the same path as a read that failed outright.
    std::string result = query_text(c.db, "PRAGMA main.quick_check(1)", &rc);
    if (rc == SQLITE_OK && result != "ok") rc = SQLITE_CORRUPT;
  }
  if ((rc & 0xff) == SQLITE_CORRUPT) {
    // Decides where the damage lies: when every table can be read through without its index, the
    // records can still be recovered and a rebuild is offered; the first table that cannot be read
    // makes it an error.
    for (const Schema& t : held) {
      if (const int scan = scan_records(c.db, t); scan != SQLITE_OK) return sqlite_status(c.db, scan, file);
    }
    return OpenStatus{OpenResult::kRebuild, file + ": index must be rebuilt"};
  }
  if (rc != SQLITE_OK) return sqlite_status(c.db, rc, file);
  return {};
}

// An empty status here does not mean that the file is good, only that no upgrade was tried and
// failed. It says so too for a file it left alone, so probe_file still has to run.
OpenStatus upgrade_file(const fs::path& path, const Schema& schema) {
  bool added_later = false;
  for (const Column& col : schema.columns) added_later = added_later || col.since > 1;
  if (!added_later) return {};
  // What cannot be written here is probe_file's to report.
  std::error_code ec;
  const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0 ||
      ::access(path.c_str(), R_OK | W_OK) != 0 || ::access(dir.c_str(), W_OK | X_OK) != 0) {
    return {};
  }
  Conn c;
  int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc != SQLITE_OK) return {};
  sqlite3_busy_timeout(c.db, 0);
  query_int(c.db, "SELECT count(*) FROM main.sqlite_schema", &rc);
  if (rc != SQLITE_OK || query_int(c.db, "PRAGMA main.application_id", &rc) != kApplicationId) return {};
  const long long version = query_int(c.db, "PRAGMA main.user_version", &rc);
  if (rc != SQLITE_OK || version >= kSchemaVersion) return {};
  // The table must have exactly the columns of the version the file claims; adding fields to an
  // altered table would hide the damage from the probe.
  if (column_names(c.db, "PRAGMA main.table_info(" + quote_ident(schema.table) + ")") !=
      schema.table_columns(static_cast<int>(version))) {
    return {};
  }
  std::string sql = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN; ";
  for (const Column& col : schema.columns) {
    // For a version 1 file this adds the columns with since 2 or more, in schema order, which
    // matters because columns_match later compares the names in order.
    if (col.since > version) sql += schema.add_column_sql("main", col) + "; ";
  }
  sql += "PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT";
  rc = exec_sql(c.db, sql);
  if (rc == SQLITE_OK) return {};
  OpenStatus failed = sqlite_status(c.db, rc, schema.file);  // taken first: the rollback clears the message
  exec_sql(c.db, "ROLLBACK");
  return failed;
}

OpenStatus create_file(const fs::path& path, const Schema& schema, const std::vector<Schema>& beside) {
  std::error_code ec;
  if (fs::exists(path, ec)) return error_status(schema.file + " already exists");
  fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    return error_status(schema.file + " cannot be created: the folder is read-only (" + std::strerror(errno) +
                        ")");
  }
  fs::path tmp = temp_path(path);
  // A run that stopped halfway may have left this file, and build_empty needs a path where nothing
  // exists.
  fs::remove(tmp, ec);
  std::vector<Schema> tables{schema};
  tables.insert(tables.end(), beside.begin(), beside.end());
  OpenStatus st = build_empty(tmp, tables, kSchemaVersion);
  if (st.result != OpenResult::kOpened) return st;
  return replace_with(tmp, path, schema);
}

namespace {

// REINDEX, or a new index when the old one is missing or altered; SQLITE_CORRUPT when the pages are beyond
// that.
int reindex(sqlite3* db, const Schema& t, OpenStatus& failed) {
  // Returns SQLITE_OK only after the new index has also been read back by scan_index. On a corrupt
  // result the caller goes by the code and ignores `failed`; on any other error `failed` holds the
  // status to report.
  int rc;
  if (index_is_sound(db, t)) {
    rc = exec_sql(db, "REINDEX main." + quote_ident(t.index_name()));
  } else {
    // Dropping and creating in one transaction keeps the old index if the new one cannot be built,
    // for instance when duplicate keys meet a unique index.
    rc = exec_sql(db, "BEGIN; DROP INDEX IF EXISTS main." + quote_ident(t.index_name()) + "; " +
                          t.create_index_sql("main") + "; COMMIT");
    if (rc != SQLITE_OK) {
      failed = sqlite_status(db, rc, t.file);  // taken first: the rollback clears the message
      exec_sql(db, "ROLLBACK");
      if ((rc & 0xff) != SQLITE_CORRUPT) return rc;
    }
  }
  if (rc == SQLITE_OK) rc = scan_index(db, t);
  if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_CORRUPT) failed = sqlite_status(db, rc, t.file);
  return rc;
}

}  // namespace

OpenStatus rebuild_file(const fs::path& path, const Schema& schema, const std::vector<Schema>& beside) {
  const std::string& file = schema.file;
  // Both outlive the first connection, since the copy below needs the same tables and version
  // after that connection has closed.
  std::vector<Schema> tables;
  long long version = kSchemaVersion;
  {
    Conn c;
    int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK) return sqlite_status(c.db, rc, file);
    sqlite3_busy_timeout(c.db, 0);
    exec_sql(c.db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
    version = query_int(c.db, "PRAGMA main.user_version");
    tables = tables_held(c.db, schema, beside);
    bool corrupt = false;
    for (const Schema& t : tables) {
      OpenStatus failed;
      rc = reindex(c.db, t, failed);
      if ((rc & 0xff) == SQLITE_CORRUPT) {
        corrupt = true;
        // One corrupt table is enough: the copy takes all tables anyway, so the remaining ones
        // need no repair in place.
        break;
      }
      if (rc != SQLITE_OK) return failed;
    }
    if (!corrupt) return {};
  }

  // The index pages are beyond REINDEX: copy every record, with its position, into a fresh file of the same
  // version with the same tables.
  fs::path tmp = temp_path(path);
  std::error_code ec;
  fs::remove(tmp, ec);
  // Keeping the old version matters: stamped with a newer one, a file that rightly lacks a later
  // table would be probed as damaged.
  OpenStatus st = build_empty(tmp, tables, version);
  if (st.result != OpenResult::kOpened) return st;
  {
    Conn c;
    int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc == SQLITE_OK) {
      Stmt attach(c.db, "ATTACH DATABASE ?1 AS fresh");
      rc = attach.prepare_rc();
      if (rc == SQLITE_OK) {
        sqlite3_bind_text(attach.get(), 1, tmp.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(attach.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(c.db);
      }
    }
    std::string copy = "BEGIN; ";
    for (const Schema& t : tables) {
      // pos is copied explicitly, so each record keeps its position, gaps included, instead of
      // being numbered again.
      const std::string cols = "pos, " + t.column_list();
      copy += "INSERT INTO fresh." + t.table + " (" + cols + ") SELECT " + cols + " FROM main." + t.table +
              " NOT INDEXED ORDER BY pos; ";
    }
    if (rc == SQLITE_OK) rc = exec_sql(c.db, copy + "COMMIT");
    if (rc == SQLITE_OK) {
      // Positions are never reused: keep the old high-water marks when they are still readable.
      for (const Schema& t : tables) {
        // The result is ignored on purpose, as the old marks may be unreadable; the copied records
        // are then what the marks rest on. If the old mark is 90 and the highest copied pos is 80,
        // max(80, 90) makes the next record 91, not 81.
        exec_sql(c.db,
                 "UPDATE fresh.sqlite_sequence SET seq = max(seq, ifnull((SELECT seq FROM "
                 "main.sqlite_sequence WHERE name = '" +
                     t.table + "'), 0)) WHERE name = '" + t.table + "'");
      }
    }
    if (rc != SQLITE_OK) {
      OpenStatus failed = sqlite_status(c.db, rc, file);
      sqlite3_close_v2(c.db);
      c.db = nullptr;
      fs::remove(tmp, ec);
      return failed;
    }
  }
  // Reached after the block above has closed its connection, so the copy is complete and neither
  // file is still open here when the rename takes place. Until then the old file keeps its
  // records.
  return replace_with(tmp, path, schema);
}

}  // namespace quorix
