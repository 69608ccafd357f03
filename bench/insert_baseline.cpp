/*
 * Measures how fast plain SQLite takes in a set of price rows, for other figures to be held
 * against. Each run gets a new scratch database whose table and index are made before the clock
 * starts; preparing the statement, the inserts and the commit are timed. An SQLite error reported
 * to need ends the whole bench, so no partial list of times is returned.
 */
#include "bench/insert_baseline.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/timing.h"
#include "data/schema.h"

namespace quorix::bench {

namespace {

// A statement that has run to its end gives SQLITE_DONE, not SQLITE_OK, so both count as success.
void need(int rc, sqlite3* db, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE) return;
  std::fprintf(stderr, "quorix_bench: insert baseline, %s: %s\n", what, sqlite3_errmsg(db));
  std::exit(1);
}

}  // namespace

std::vector<double> time_bound_inserts(const std::filesystem::path& data, const std::vector<PrcRec>& rows,
                                       int runs) {
  namespace fs = std::filesystem;
  const fs::path file = data.string() + "-insert.db";
  const Schema schema = schema_of<PrcRec>();
  std::vector<double> secs;
  for (int r = 0; r < runs; ++r) {
    std::error_code ec;
    fs::remove(file, ec);
    sqlite3* db = nullptr;
    need(sqlite3_open(file.c_str(), &db), db, "open");
    need(
        sqlite3_exec(db,
                     ("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; " +
                      schema.create_table_sql("main") + "; " + schema.create_index_sql("main"))
                         .c_str(),
                     nullptr, nullptr, nullptr),
        db, "create");
    // The four placeholders are bound by position below, so the binds must follow the order of
    // column_list().
    const std::string sql =
        "INSERT INTO " + schema.table + " (" + schema.column_list() + ") VALUES (?, ?, ?, ?)";
    auto t0 = Clock::now();
    sqlite3_stmt* s = nullptr;
    need(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db, "prepare");
    need(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    for (const PrcRec& p : rows) {
      // SQLITE_STATIC makes SQLite use the text where it is, without a copy, so it must stay
      // unchanged until the step is done.
      sqlite3_bind_text(s, 1, p.SYMBOL.c_str(), static_cast<int>(p.SYMBOL.str().size()), SQLITE_STATIC);
      sqlite3_bind_int64(s, 2, p.PRICE_DATE);
      sqlite3_bind_int64(s, 3, p.PRICE.units());
      sqlite3_bind_text(s, 4, p.STORED_BY.c_str(), static_cast<int>(p.STORED_BY.str().size()), SQLITE_STATIC);
      need(sqlite3_step(s), db, "insert");
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    need(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    // Taken after COMMIT, so the syncs to disk are part of the time.
    secs.push_back(seconds_since(t0));
    sqlite3_close(db);
  }
  std::error_code ec;
  fs::remove(file, ec);
  return secs;
}

}  // namespace quorix::bench
