/*
 * Turns a Schema's column list into the SQLite statements and name lists for one table and its key
 * index. Column order carries meaning, since the first key_count entries are the key. Only the
 * schema name is quoted, so table and column names must be plain identifiers.
 */
#include "data/schema.h"

#include "data/sqlite_util.h"

namespace quorix {

namespace {
// Shared by CREATE and ADD COLUMN; SQLite refuses to add a NOT NULL column without a non-null
// default.
std::string column_sql(const Column& c) {
  return c.name + (c.text ? " TEXT NOT NULL DEFAULT ''" : " INTEGER NOT NULL DEFAULT 0");
}
}  // namespace

std::string Schema::create_table_sql(const std::string& schema_name) const {
  // AUTOINCREMENT keeps the pos of a deleted record from being reused.
  std::string sql =
      "CREATE TABLE " + quote_ident(schema_name) + "." + table + " (pos INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const Column& c : columns) sql += ", " + column_sql(c);
  return sql + ") STRICT";
}

std::vector<std::string> Schema::table_columns(int version) const {
  std::vector<std::string> names{"pos"};
  for (const Column& c : columns) {
    if (c.since <= version) names.push_back(c.name);
  }
  return names;
}

std::string Schema::add_column_sql(const std::string& schema_name, const Column& c) const {
  return "ALTER TABLE " + quote_ident(schema_name) + "." + table + " ADD COLUMN " + column_sql(c);
}

std::vector<std::string> Schema::index_columns() const {
  std::vector<std::string> cols;
  for (int i = 0; i < key_count; ++i) cols.push_back(columns[i].name);
  // Keys A, B and a further column C give A, B, pos, C, so equal keys sort by position.
  if (covering) {
    cols.push_back("pos");
    for (size_t i = key_count; i < columns.size(); ++i) cols.push_back(columns[i].name);
  }
  return cols;
}

std::string Schema::create_index_sql(const std::string& schema_name) const {
  std::string cols;
  for (const std::string& c : index_columns()) cols += (cols.empty() ? "" : ", ") + c;
  return std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + quote_ident(schema_name) + "." +
         index_name() + " ON " + table + " (" + cols + ")";
}

std::string Schema::column_list() const {
  std::string s;
  for (const Column& c : columns) s += (s.empty() ? "" : ", ") + c.name;
  return s;
}

// With keys A and B, the suffix " DESC" gives "A DESC, B DESC".
std::string Schema::key_list(const char* suffix) const {
  std::string s;
  for (int i = 0; i < key_count; ++i) s += (i ? ", " : "") + columns[i].name + suffix;
  return s;
}

}  // namespace quorix
