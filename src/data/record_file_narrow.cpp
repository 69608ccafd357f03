// The narrow reads of a record file: only the named fields, or only positions from the key index.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/record_file.h"
#include "data/record_file_stmt.h"

namespace quorix {

// Answers narrow reads by building a SELECT of pos plus the wanted fields, or of pos alone, then
// stepping it through SQLite. The three field reads get their statement here, differing only in
// the clause they pass, and hand rows to each() by way of one shared rec. The two position
// look-ups keep statements of their own. All go through stmt(), which resets a kept statement on
// every hand-out, so an each() that starts the same read again would restart the one it was called
// from.
sqlite3_stmt* RecordFileBase::fields_stmt(const std::vector<std::string>& fields, const std::string& where,
                                          std::vector<int>& column) {
  column.assign(schema_.columns.size(), 0);
  std::string sql = "SELECT pos";
  for (size_t f = 0; f < fields.size(); ++f) {
    size_t c = 0;
    while (c < schema_.columns.size() && schema_.columns[c].name != fields[f]) ++c;
    if (c == schema_.columns.size()) {
      error_ = "No field " + fields[f] + " in " + schema_.file;
      return nullptr;
    }
    // Result column 0 is pos, so 0 in column can mean a field that was not asked for. With PrcRec
    // and only PRICE wanted, column becomes 0, 0, 1, 0.
    column[c] = static_cast<int>(f + 1);
    sql += ", " + fields[f];
  }
  sql += " FROM " + table() + " " + where;
  // The SQL text is the key: the same fields in the same order with the same clause find their
  // prepared statement again.
  auto it = std::find_if(narrow_.begin(), narrow_.end(), [&](const auto& e) { return e.first == sql; });
  if (it == narrow_.end()) it = narrow_.insert(narrow_.end(), {sql, Stmt()});
  return stmt(it->second, [&] { return sql; });
}

// A stop by each() also gives kOk, since step_all turns it into SQLITE_DONE. The next row is read
// into the same rec, so each() must take what it needs before it returns.
Rc RecordFileBase::scan_fields_into(void* rec, const std::vector<std::string>& fields,
                                    const std::function<bool(int64_t pos)>& each) {
  if (!db_) return not_open();
  std::vector<int> column;
  sqlite3_stmt* s = fields_stmt(fields, "ORDER BY pos", column);
  if (!s) return Rc::kError;
  const int rc = step_all(
      s, [&](sqlite3_stmt* row) { read_columns(row, rec, column); }, each);
  return rc == SQLITE_DONE ? Rc::kOk : fail(rc, "read");
}

// Many positions to one statement: one statement run for each record spent more on starting and ending
// it than on finding the record.
Rc RecordFileBase::fields_at_into(void* rec, const std::vector<std::string>& fields,
                                  const std::vector<int64_t>& positions,
                                  const std::function<bool(int64_t pos)>& each) {
  constexpr size_t kBatch = 32;
  if (!db_) return not_open();
  std::vector<int> column;
  std::string in;
  // The list has 32 parameters however many positions are given, so the SQL stays the same and one
  // kept statement serves every batch.
  for (size_t i = 0; i < kBatch; ++i) in += (i ? ", ?" : "?") + std::to_string(i + 1);
  sqlite3_stmt* s = fields_stmt(fields, "WHERE pos IN (" + in + ") ORDER BY pos", column);
  if (!s) return Rc::kError;
  for (size_t from = 0; from < positions.size();) {
    const size_t to = std::min(positions.size(), from + kBatch);
    for (size_t i = 0; i < kBatch; ++i) {
      if (from + i < to) {
        sqlite3_bind_int64(s, static_cast<int>(i + 1), positions[from + i]);
      } else {
        // Bindings outlive sqlite3_reset, so a short last batch would otherwise still ask for
        // positions of the batch before. NULL in an IN list matches no row.
        sqlite3_bind_null(s, static_cast<int>(i + 1));
      }
    }
    // The rows come in position order, once for a position given twice.
    size_t at = from;
    int rc = SQLITE_DONE;
    bool stopped = false;
    while (!stopped && (rc = sqlite3_step(s)) == SQLITE_ROW) {
      const int64_t pos = sqlite3_column_int64(s, 0);
      if (positions[at] != pos) break;  // a position before it holds no record
      read_columns(s, rec, column);
      // Positions must come in ascending order, as at only moves forward. For 5, 7, 7, 9 with no
      // record at 9, each() gets 5, 7, 7, at ends one short of to, and the result is kNotFound
      // after those three calls.
      for (; !stopped && at < to && positions[at] == pos; ++at) stopped = !each(pos);
    }
    sqlite3_reset(s);
    if (stopped) return Rc::kOk;
    // SQLITE_ROW here means the loop was left at a missing position, not that a read failed; the
    // test of at below reports it.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return fail(rc, "read");
    if (at != to) return Rc::kNotFound;
    from = to;
  }
  return Rc::kOk;
}

// Only the first key field bounds the range, both ends included; the other key fields in first and
// last play no part. Rows come in full key order, with pos deciding between equal keys.
Rc RecordFileBase::range_fields_into(void* rec, const void* first, const void* last,
                                     const std::vector<std::string>& fields,
                                     const std::function<bool(int64_t pos)>& each) {
  if (!db_) return not_open();
  std::vector<int> column;
  const std::string& lead = schema_.columns[0].name;
  std::string order;
  for (int i = 0; i < schema_.key_count; ++i) order += schema_.columns[i].name + ", ";
  sqlite3_stmt* s = fields_stmt(
      fields, "WHERE " + lead + " >= ?1 AND " + lead + " <= ?2 ORDER BY " + order + "pos", column);
  if (!s) return Rc::kError;
  bind_key(s, key_for(first), 1, 1);
  bind_key(s, key_for(last), 2, 1);
  const int rc = step_all(
      s, [&](sqlite3_stmt* row) { read_columns(row, rec, column); }, each);
  return rc == SQLITE_DONE ? Rc::kOk : fail(rc, "read");
}

// Finds the last record at or before the key among those sharing its first field; of equal keys
// the highest pos wins. When there is none, pos is left as it was.
Rc RecordFileBase::last_position(const void* rec, int64_t& pos) {
  if (!db_) return not_open();
  sqlite3_stmt* s = stmt(last_pos_stmt_, [&] {
    // The first key field equal and the rest compared as one row value, so that the index is entered at
    // the key and read backward from there.
    std::string rest, params, order;
    for (int i = 1; i < schema_.key_count; ++i) {
      rest += (i > 1 ? ", " : "") + schema_.columns[i].name;
      params += (i > 1 ? ", ?" : "?") + std::to_string(i + 1);
    }
    for (int i = 0; i < schema_.key_count; ++i) order += schema_.columns[i].name + " DESC, ";
    std::string where = "WHERE " + schema_.columns[0].name + " = ?1";
    // Row values compare field by field from the left: with ClsRec, a record of DATE 100 and
    // OPN_DATE 90 is within a limit of 101 and 10, because 100 < 101 settles it. A key of one
    // field has no rest and needs only the equality.
    if (!rest.empty()) where += " AND (" + rest + ") <= (" + params + ")";
    return "SELECT pos FROM " + table() + " " + where + " ORDER BY " + order + "pos DESC LIMIT 1";
  });
  if (!s) return Rc::kError;
  bind_key(s, key_for(rec), 1, schema_.key_count);
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) pos = sqlite3_column_int64(s, 0);
  sqlite3_reset(s);
  return rc == SQLITE_ROW ? Rc::kOk : rc == SQLITE_DONE ? Rc::kNotFound : fail(rc, "read");
}

// Several values to one statement, each its own seek in a correlated subquery: a statement run for each
// value spends more on starting and ending it than on its one seek.
Rc RecordFileBase::last_positions(const void* rec, const std::vector<int64_t>& lasts,
                                  std::vector<int64_t>& out) {
  constexpr int kBatch = 16;
  out.assign(lasts.size(), 0);
  if (!db_) return not_open();
  // The SQL below compares exactly two fields, the first by equality and the second by limit.
  if (schema_.key_count != 2) {
    error_ = schema_.file + ": a look-up by many values needs a key of two fields";
    return Rc::kError;
  }
  // Each value travels with its index, value i in parameter i + 2, so an answer is placed by the
  // index in its row and not by the order of the rows.
  sqlite3_stmt* s = stmt(last_pos_batch_, [&] {
    const std::string& lead = schema_.columns[0].name;
    const std::string& last = schema_.columns[1].name;
    std::string values;
    for (int i = 0; i < kBatch; ++i)
      values += (i ? ", (" : "(") + std::to_string(i) + ", ?" + std::to_string(i + 2) + ")";
    return "SELECT v.column1, (SELECT pos FROM " + table() + " WHERE " + lead + " = ?1 AND " + last +
           " <= v.column2 ORDER BY " + lead + " DESC, " + last + " DESC, pos DESC LIMIT 1) FROM (VALUES " +
           values + ") AS v";
  });
  if (!s) return Rc::kError;
  // Bound once for all batches, since the reset between them keeps bindings.
  bind_key(s, key_for(rec), 1, 1);
  for (size_t from = 0; from < lasts.size(); from += kBatch) {
    const size_t n = std::min(lasts.size() - from, static_cast<size_t>(kBatch));
    for (size_t i = 0; i < static_cast<size_t>(kBatch); ++i) {
      const int param = static_cast<int>(i) + 2;
      if (i < n) {
        sqlite3_bind_int64(s, param, lasts[from + i]);
      } else {
        sqlite3_bind_null(s, param);
      }
    }
    bool none = false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const auto i = static_cast<size_t>(sqlite3_column_int64(s, 0));
      // Unused slots still return a row, with a NULL position. Of 20 values the second batch has n
      // = 4, so indexes 4 to 15 are skipped: they must not set none or write past the end of out.
      if (i >= n) continue;
      if (sqlite3_column_type(s, 1) == SQLITE_NULL) {
        none = true;
      } else {
        out[from + i] = sqlite3_column_int64(s, 1);
      }
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return fail(rc, "read");
    // Later batches are not looked up once a value has found nothing, and their entries stay 0.
    // This holds only if lasts runs from high to low, where a lower limit cannot find what a
    // higher one did not. The result is still kOk.
    if (none) break;
  }
  return Rc::kOk;
}

}  // namespace quorix
