/*
 * Copies six SQLite data files row by row into new ones and times the writing. read_file first
 * pulls the CREATE statements and rows into memory, with names qualified for the database the file
 * will become; time_plain_load then replays them on one connection in each run. Reading is outside
 * the clock, while creating the files, tables and indexes is inside it. A file's place in kFiles
 * ties together its name, its schema name and its tables in Source.
 */
#include "bench/load_baseline.h"

#include <sqlite3.h>

#include <string>

#include "bench/timing.h"

namespace quorix::bench {

namespace {

namespace fs = std::filesystem;

// The order matches schema_of: the first file is opened as main, the others are attached as f1 to
// f5. The loops count to 6, so a further file needs a change there and in schema_of.
const char* const kFiles[] = {"SECURITY.DAT", "OPEN.DAT",    "CLOSE.DAT",
                              "DISTR.DAT",    "PRC_HST.DAT", "BROKER.DAT"};

struct Table {
  std::string create;                // the table's CREATE statement, then its indexes'
  std::vector<std::string> indexes;  //
  std::string insert;                // INSERT INTO <file>.<table> VALUES (?, ...)
  std::vector<std::vector<sqlite3_value*>> rows;
};

// Sole owner of the duplicated values; the rows hold bare pointers to them. A copy of a Source
// would free them twice, so keep it in one place.
struct Source {
  std::vector<std::vector<Table>> files;  // in kFiles' order
  ~Source() {
    for (auto& tables : files) {
      for (Table& t : tables) {
        for (auto& row : t.rows) {
          for (sqlite3_value* v : row) sqlite3_value_free(v);
        }
      }
    }
  }
};

// A CREATE statement with its first mention of `name` put into `schema`.
std::string qualified(const std::string& sql, const std::string& name, const std::string& schema) {
  // For LOTS and f1, CREATE TABLE LOTS (...) becomes CREATE TABLE f1.LOTS (...). The name has to
  // occur in the statement; otherwise the last substr throws.
  const size_t at = sql.find(name);
  return sql.substr(0, at) + schema + "." + sql.substr(at);
}

bool read_file(const fs::path& path, const std::string& schema, std::vector<Table>& out) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  sqlite3_stmt* s = nullptr;
  ok = ok && sqlite3_prepare_v2(db,
                                "SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
                                "'sqlite_%' ORDER BY name",
                                -1, &s, nullptr) == SQLITE_OK;
  while (ok && sqlite3_step(s) == SQLITE_ROW) {
    Table t;
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    t.create = qualified(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), name, schema);
    sqlite3_stmt* ix = nullptr;
    // Indexes that SQLite makes itself for a PRIMARY KEY or UNIQUE have no sql; they come back
    // with the table's own CREATE.
    ok = sqlite3_prepare_v2(
             db, "SELECT sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL",
             -1, &ix, nullptr) == SQLITE_OK;
    sqlite3_bind_text(ix, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    while (ok && sqlite3_step(ix) == SQLITE_ROW) {
      const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(ix, 0));
      // Cuts CREATE INDEX BY_DAY ON LOTS (DAY) before ON and takes the last word, BY_DAY. Only the
      // index name gets the schema; SQLite does not accept one before the table name here.
      const std::string index = sql.substr(0, sql.find(" ON "));
      t.indexes.push_back(qualified(sql, index.substr(index.rfind(' ') + 1), schema));
    }
    sqlite3_finalize(ix);
    sqlite3_stmt* rows = nullptr;
    // A table without a rowid (the stale marks) is in its key's order.
    const bool rowid = t.create.find("WITHOUT ROWID") == std::string::npos;
    ok = ok && sqlite3_prepare_v2(db, ("SELECT * FROM " + name + (rowid ? " ORDER BY rowid" : "")).c_str(),
                                  -1, &rows, nullptr) == SQLITE_OK;
    const int n = ok ? sqlite3_column_count(rows) : 0;
    while (ok && sqlite3_step(rows) == SQLITE_ROW) {
      std::vector<sqlite3_value*> row;
      // A column value is valid only until the next step, so each is duplicated; Source frees it.
      for (int i = 0; i < n; ++i) row.push_back(sqlite3_value_dup(sqlite3_column_value(rows, i)));
      t.rows.push_back(std::move(row));
    }
    sqlite3_finalize(rows);
    t.insert = "INSERT INTO " + schema + "." + name + " VALUES (";
    for (int i = 0; i < n; ++i) t.insert += i ? ", ?" : "?";
    t.insert += ")";
    out.push_back(std::move(t));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return ok;
}

// SECURITY.DAT is the main database, as in the program: a commit across the files then goes through a
// super-journal.
std::string schema_of(int f) {
  const char* const names[] = {"main", "f1", "f2", "f3", "f4", "f5"};
  return names[f];
}

bool exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

std::vector<double> time_plain_load(const fs::path& folder, const fs::path& scratch, int runs) {
  Source src;
  for (int f = 0; f < 6; ++f) {
    src.files.emplace_back();
    if (!read_file(folder / kFiles[f], schema_of(f), src.files.back())) return {};
  }
  std::vector<double> secs;
  for (int r = 0; r < runs; ++r) {
    std::error_code ec;
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    const auto t0 = Clock::now();
    sqlite3* db = nullptr;
    // Set without a schema name, the locking mode also holds for the databases attached later.
    bool ok = sqlite3_open((scratch / kFiles[0]).c_str(), &db) == SQLITE_OK &&
              exec(db, "PRAGMA locking_mode=EXCLUSIVE");
    // Journal mode and sync level cannot be changed inside a transaction, so this loop has to end
    // before BEGIN. The indexes exist before the rows, so their upkeep during the inserts is part
    // of the time.
    for (int f = 0; ok && f < 6; ++f) {
      const std::string schema = schema_of(f);
      if (f > 0) ok = exec(db, "ATTACH DATABASE '" + (scratch / kFiles[f]).string() + "' AS " + schema);
      ok =
          ok && exec(db, "PRAGMA " + schema + ".journal_mode=DELETE; PRAGMA " + schema + ".synchronous=FULL");
      for (const Table& t : src.files[f]) {
        ok = ok && exec(db, t.create);
        for (const std::string& ix : t.indexes) ok = ok && exec(db, ix);
      }
    }
    ok = ok && exec(db, "BEGIN");
    for (int f = 0; ok && f < 6; ++f) {
      for (const Table& t : src.files[f]) {
        sqlite3_stmt* s = nullptr;
        ok = ok && sqlite3_prepare_v2(db, t.insert.c_str(), -1, &s, nullptr) == SQLITE_OK;
        for (size_t i = 0; ok && i < t.rows.size(); ++i) {
          for (size_t c = 0; c < t.rows[i].size(); ++c)
            sqlite3_bind_value(s, static_cast<int>(c + 1), t.rows[i][c]);
          ok = sqlite3_step(s) == SQLITE_DONE;
          sqlite3_reset(s);
        }
        sqlite3_finalize(s);
      }
    }
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    // One failed run discards the times of the earlier ones too. Closing the connection has
    // already rolled back a transaction left open.
    if (!ok) return {};
    secs.push_back(seconds_since(t0));
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return secs;
}

}  // namespace quorix::bench
