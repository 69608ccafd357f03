#include "data/sqlite_util.h"

namespace quorix {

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

long long query_int(sqlite3* db, const std::string& sql, int* rc) {
  sqlite3_stmt* s = nullptr;
  int r = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
  long long v = 0;
  if (r == SQLITE_OK) {
    r = sqlite3_step(s);
    if (r == SQLITE_ROW) {
      v = sqlite3_column_int64(s, 0);
      r = SQLITE_OK;
    } else if (r == SQLITE_DONE) {
      r = SQLITE_OK;
    }
  }
  sqlite3_finalize(s);
  if (rc) *rc = r;
  return v;
}

std::string query_text(sqlite3* db, const std::string& sql, int* rc) {
  sqlite3_stmt* s = nullptr;
  int r = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
  std::string v;
  if (r == SQLITE_OK) {
    r = sqlite3_step(s);
    if (r == SQLITE_ROW) {
      if (auto t = sqlite3_column_text(s, 0)) v = reinterpret_cast<const char*>(t);
      r = SQLITE_OK;
    } else if (r == SQLITE_DONE) {
      r = SQLITE_OK;
    }
  }
  sqlite3_finalize(s);
  if (rc) *rc = r;
  return v;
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
