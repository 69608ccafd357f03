// Small RAII wrappers over the SQLite C API, used only inside data/.
#pragma once

#include <sqlite3.h>

#include <string>

namespace quorix {

// A prepared statement, finalized on destruction.
class Stmt {
 public:
  Stmt() = default;
  Stmt(sqlite3* db, const std::string& sql);
  Stmt(Stmt&& o) noexcept : s_(o.s_), rc_(o.rc_) { o.s_ = nullptr; }
  Stmt& operator=(Stmt&& o) noexcept;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(s_); }

  sqlite3_stmt* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }
  int prepare_rc() const { return rc_; }
  void reset() const {
    if (s_) sqlite3_reset(s_);
  }

 private:
  sqlite3_stmt* s_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Runs one or more statements without results; returns the SQLite result code.
int exec_sql(sqlite3* db, const std::string& sql);

// The first column of the first row as integer / text (0 or "" when there is no row); rc receives the code.
long long query_int(sqlite3* db, const std::string& sql, int* rc = nullptr);
std::string query_text(sqlite3* db, const std::string& sql, int* rc = nullptr);

// Whether SECURITY.DAT's connection holds table `name` in its main file; rc receives the code (false on a
// failure).
bool main_has_table(sqlite3* db, const std::string& name, int& rc);

// Quotes an identifier for SQL text ("name" with inner quotes doubled). Only our own fixed names are quoted
// this way; every value goes through a bound parameter.
std::string quote_ident(const std::string& name);

}  // namespace quorix
