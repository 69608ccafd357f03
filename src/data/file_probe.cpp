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
  ~Conn() { sqlite3_close_v2(db); }
};

OpenStatus error_status(std::string text, bool locked = false) {
  return OpenStatus{OpenResult::kError, std::move(text), locked};
}

OpenStatus sqlite_status(sqlite3* db, int rc, const std::string& file) {
  return error_status(describe_sqlite_error(db, rc, file), (rc & 0xff) == SQLITE_BUSY);
}

void sync_dir(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::vector<std::string> column_names(sqlite3* db, const std::string& pragma) {
  std::vector<std::string> names;
  Stmt s(db, pragma);
  if (!s) return names;
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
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
  const int n = static_cast<int>(schema.columns.size()) + 1;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    for (int i = 0; i < n; ++i) sqlite3_column_value(s.get(), i);
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads the key index end to end: a damaged index page fails here. Only after a rebuild, as it visits every
// entry.
int scan_index(sqlite3* db, const Schema& schema) {
  int rc = SQLITE_OK;
  query_int(db,
            "SELECT count(" + schema.columns[0].name + ") FROM main." + schema.table + " INDEXED BY " +
                quote_ident(schema.index_name()) + " WHERE " + schema.columns[0].name + " >= ''",
            &rc);
  return rc;
}

// The empty table and its index in a new file at `path` (which must not exist).
OpenStatus build_empty(const fs::path& path, const Schema& schema) {
  Conn c;
  int rc = sqlite3_open_v2(path.c_str(), &c.db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc == SQLITE_OK) {
    rc = exec_sql(c.db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN; " +
                            schema.create_table_sql("main") + "; " + schema.create_index_sql("main") +
                            "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                            "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT");
  }
  if (rc != SQLITE_OK) {
    OpenStatus st = sqlite_status(c.db, rc, schema.file);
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

fs::path temp_path(const fs::path& path) {
  return fs::path(path.string() + ".new");
}

}  // namespace

OpenStatus probe_file(const fs::path& path, const Schema& schema, bool full_check, bool read_only) {
  const std::string& file = schema.file;
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) return OpenStatus{OpenResult::kNotFound, file + " not found"};
  if (ec) return error_status(file + " cannot be opened: " + ec.message());
  if (fs::is_directory(st)) return error_status(file + " is a folder, not a data file");
  if (!fs::is_regular_file(st)) return error_status(file + " is not a regular file");
  if (fs::file_size(path, ec) == 0) return error_status(file + " is empty (0 bytes): not a QUORIX data file");
  if (::access(path.c_str(), R_OK) != 0)
    return error_status(file + " cannot be opened: " + std::strerror(errno));
  if (!read_only && ::access(path.c_str(), W_OK) != 0)
    return error_status(file + " is read-only: " + std::strerror(errno));
  fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!read_only && ::access(dir.c_str(), W_OK | X_OK) != 0) {
    return error_status(file + " cannot be changed: the folder is read-only (" + std::strerror(errno) + ")");
  }

  Conn c;
  int rc = sqlite3_open_v2(path.c_str(), &c.db,
                           (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_EXRESCODE,
                           nullptr);
  if (rc != SQLITE_OK) return sqlite_status(c.db, rc, file);
  sqlite3_busy_timeout(c.db, 0);
  // The first statement is the real open: it recovers an interrupted transaction and meets every kind of
  // foreign or damaged file.
  long long tables = query_int(c.db, "SELECT count(*) FROM main.sqlite_schema", &rc);
  if (rc != SQLITE_OK) return sqlite_status(c.db, rc, file);
  if (query_int(c.db, "PRAGMA main.application_id", &rc) != kApplicationId || rc != SQLITE_OK) {
    return error_status(file + " is not a QUORIX data file (" +
                        (tables == 0 ? "an empty database" : "another program's database") + ")");
  }
  if (query_int(c.db, "PRAGMA main.user_version") > kSchemaVersion) {
    return error_status(file + " was written by a newer version of QUORIX");
  }
  std::vector<std::string> want{"pos"};
  for (const Column& col : schema.columns) want.push_back(col.name);
  if (column_names(c.db, "PRAGMA main.table_info(" + quote_ident(schema.table) + ")") != want) {
    return error_status(file + " is damaged: its table of records is missing or altered");
  }
  if (!index_is_sound(c.db, schema))
    return OpenStatus{OpenResult::kRebuild, file + ": index must be rebuilt"};

  // Every page is read only after a run that did not end cleanly or that met a damaged page; a normal start
  // stays fast on large files.
  if (full_check) {
    std::string result = query_text(c.db, "PRAGMA main.quick_check(1)", &rc);
    if (rc == SQLITE_OK && result != "ok") rc = SQLITE_CORRUPT;
  }
  if ((rc & 0xff) == SQLITE_CORRUPT) {
    int scan = scan_records(c.db, schema);
    if (scan == SQLITE_OK) return OpenStatus{OpenResult::kRebuild, file + ": index must be rebuilt"};
    return sqlite_status(c.db, scan, file);
  }
  if (rc != SQLITE_OK) return sqlite_status(c.db, rc, file);
  return {};
}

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
  if (column_names(c.db, "PRAGMA main.table_info(" + quote_ident(schema.table) + ")") !=
      schema.table_columns(static_cast<int>(version))) {
    return {};
  }
  std::string sql = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN; ";
  for (const Column& col : schema.columns) {
    if (col.since > version) sql += schema.add_column_sql("main", col) + "; ";
  }
  sql += "PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT";
  rc = exec_sql(c.db, sql);
  if (rc == SQLITE_OK) return {};
  OpenStatus failed = sqlite_status(c.db, rc, schema.file);  // taken first: the rollback clears the message
  exec_sql(c.db, "ROLLBACK");
  return failed;
}

OpenStatus create_file(const fs::path& path, const Schema& schema) {
  std::error_code ec;
  if (fs::exists(path, ec)) return error_status(schema.file + " already exists");
  fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    return error_status(schema.file + " cannot be created: the folder is read-only (" + std::strerror(errno) +
                        ")");
  }
  fs::path tmp = temp_path(path);
  fs::remove(tmp, ec);
  OpenStatus st = build_empty(tmp, schema);
  if (st.result != OpenResult::kOpened) return st;
  return replace_with(tmp, path, schema);
}

OpenStatus rebuild_file(const fs::path& path, const Schema& schema) {
  const std::string& file = schema.file;
  {
    Conn c;
    int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK) return sqlite_status(c.db, rc, file);
    sqlite3_busy_timeout(c.db, 0);
    exec_sql(c.db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
    if (index_is_sound(c.db, schema)) {
      rc = exec_sql(c.db, "REINDEX main." + quote_ident(schema.index_name()));
    } else {
      rc = exec_sql(c.db, "BEGIN; DROP INDEX IF EXISTS main." + quote_ident(schema.index_name()) + "; " +
                              schema.create_index_sql("main") + "; COMMIT");
      if (rc != SQLITE_OK) {
        OpenStatus failed = sqlite_status(c.db, rc, file);  // taken first: the rollback clears the message
        exec_sql(c.db, "ROLLBACK");
        if ((rc & 0xff) != SQLITE_CORRUPT) return failed;
      }
    }
    if (rc == SQLITE_OK) rc = scan_index(c.db, schema);
    if (rc == SQLITE_OK) return {};
    if ((rc & 0xff) != SQLITE_CORRUPT) return sqlite_status(c.db, rc, file);
  }

  // The index pages are beyond REINDEX: copy every record, with its position, into a fresh file.
  fs::path tmp = temp_path(path);
  std::error_code ec;
  fs::remove(tmp, ec);
  OpenStatus st = build_empty(tmp, schema);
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
    const std::string cols = "pos, " + schema.column_list();
    if (rc == SQLITE_OK) {
      rc = exec_sql(c.db, "BEGIN; INSERT INTO fresh." + schema.table + " (" + cols + ") SELECT " + cols +
                              " FROM main." + schema.table + " NOT INDEXED ORDER BY pos; COMMIT");
    }
    if (rc == SQLITE_OK) {
      // Positions are never reused: keep the old high-water mark when it is still readable.
      exec_sql(c.db,
               "UPDATE fresh.sqlite_sequence SET seq = max(seq, ifnull((SELECT seq FROM "
               "main.sqlite_sequence WHERE name = '" +
                   schema.table + "'), 0)) WHERE name = '" + schema.table + "'");
    }
    if (rc != SQLITE_OK) {
      OpenStatus failed = sqlite_status(c.db, rc, file);
      sqlite3_close_v2(c.db);
      c.db = nullptr;
      fs::remove(tmp, ec);
      return failed;
    }
  }
  return replace_with(tmp, path, schema);
}

}  // namespace quorix
