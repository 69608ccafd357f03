// The SQL shape of a record file, derived from its record layout: one STRICT table whose columns are the
// record's fields, `pos` as the stable record position, and one index on the key fields.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "data/records.h"

namespace quorix {

struct Column {
  std::string name;
  bool text = false;  // TEXT (a Str<N>) or INTEGER (decimals in units, dates, counts)
  int width = 0;      // characters of a text field, digits of a decimal, 0 for plain integers
  int since = 1;      // the schema version that added it
};

struct Schema {
  std::string file;   // "OPEN.DAT"
  std::string table;  // "open_lot"
  std::vector<Column> columns;
  int key_count = 0;  // the first key_count columns form the key
  bool unique = false;
  // The index also holds the position and every other field, so a walk along the key never visits the
  // table: the lots of one security lie together in it however scattered their records are.
  bool covering = false;
  // The file version that brought the table: in a file of an older version it may be missing.
  int since_version = 1;

  std::string index_name() const { return table + "_key"; }
  std::string create_table_sql(const std::string& schema_name) const;
  std::string create_index_sql(const std::string& schema_name) const;
  std::string column_list() const;                      // "SYMBOL, DATE, ..."
  std::string key_list(const char* suffix = "") const;  // "SYMBOL<suffix>, DATE<suffix>"
  std::vector<std::string> index_columns() const;       // the key, then pos and the rest when covering
  // The table's columns in a file of schema version `version`, pos first.
  std::vector<std::string> table_columns(int version) const;
  // The statement that gives a file of an earlier version the column `c`, blank in every record.
  std::string add_column_sql(const std::string& schema_name, const Column& c) const;
};

namespace detail {
template <class T>
struct FieldKind {
  static constexpr bool text = false;
  static constexpr int width = 0;
};
template <size_t N>
struct FieldKind<Str<N>> {
  static constexpr bool text = true;
  static constexpr int width = N;
};
template <int P, int S>
struct FieldKind<Dec<P, S>> {
  static constexpr bool text = false;
  static constexpr int width = P;
};
}  // namespace detail

template <class R>
Schema schema_of() {
  Schema s;
  s.file = R::kFile;
  s.table = R::kTable;
  s.unique = R::kUniqueKey;
  s.covering = !R::kUniqueKey;  // the lot and distribution files are read as ranges of one security
  R r;
  R::visit(r, [&](FieldTag tag, auto& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    s.columns.push_back(Column{tag.name, detail::FieldKind<T>::text, detail::FieldKind<T>::width, tag.since});
    if (tag.key) ++s.key_count;
  });
  return s;
}

}  // namespace quorix
