#include "data/sqlite_util.h"

namespace quorix {

namespace {
// Each connection is used by one thread at a time, the program's own by the main thread, a reader's beside it
// by that reader alone, so SQLite's per-connection mutexes are left out; its core mutexes stay, as threads
// reading beside the main one share SQLite's global state. Its memory statistics (a lock at every
// allocation) are off. The settings take only before SQLite's first use, so they are made as the program
// loads.
const bool kThreadingSet = [] {
  sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  return true;
}();
}  // namespace

Stmt::Stmt(sqlite3* db, const std::string& sql) {
  rc_ = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s_,
                           nullptr);
  if (rc_ != SQLITE_OK) {
    sqlite3_finalize(s_);
    s_ = nullptr;
  }
}

Stmt& Stmt::operator=(Stmt&& o) noexcept {
  if (this != &o) {
    sqlite3_finalize(s_);
    s_ = o.s_;
    rc_ = o.rc_;
    o.s_ = nullptr;
  }
  return *this;
}

int exec_sql(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

namespace {
// Steps the first row of `sql` and hands its first column to `take`; rc receives the code.
template <class Take>
void query_first(sqlite3* db, const std::string& sql, int* rc, Take take) {
  sqlite3_stmt* s = nullptr;
  int r = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
  if (r == SQLITE_OK) {
    r = sqlite3_step(s);
    if (r == SQLITE_ROW) take(s);
    if (r == SQLITE_ROW || r == SQLITE_DONE) r = SQLITE_OK;
  }
  sqlite3_finalize(s);
  if (rc) *rc = r;
}
}  // namespace

long long query_int(sqlite3* db, const std::string& sql, int* rc) {
  long long v = 0;
  query_first(db, sql, rc, [&](sqlite3_stmt* s) { v = sqlite3_column_int64(s, 0); });
  return v;
}

std::string query_text(sqlite3* db, const std::string& sql, int* rc) {
  std::string v;
  query_first(db, sql, rc, [&](sqlite3_stmt* s) {
    if (auto t = sqlite3_column_text(s, 0)) v = reinterpret_cast<const char*>(t);
  });
  return v;
}

bool main_has_table(sqlite3* db, const std::string& name, int& rc) {
  Stmt s(db, "SELECT count(*) FROM main.sqlite_schema WHERE type = 'table' AND name = ?1");
  rc = s.prepare_rc();
  if (rc != SQLITE_OK) return false;
  sqlite3_bind_text(s.get(), 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  const int step = sqlite3_step(s.get());
  if (step != SQLITE_ROW) {
    rc = sqlite3_extended_errcode(db);
    return false;
  }
  return sqlite3_column_int64(s.get(), 0) != 0;
}

std::string quote_ident(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    q += c;
    if (c == '"') q += '"';
  }
  return q + "\"";
}

}  // namespace quorix
