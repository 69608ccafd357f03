#include "data/record_file.h"

#include <functional>

#include "data/database.h"

namespace quorix {

RecordFileBase::RecordFileBase(Schema schema) : schema_(std::move(schema)) {}

RecordFileBase::~RecordFileBase() = default;

void RecordFileBase::attach(Database* db, std::string schema_name) {
  detach();
  db_ = db;
  name_ = std::move(schema_name);
  db_->add_file(this);
  anchor_ = Anchor::kStart;
  last_pos_ = 0;
  found_kept_ = false;
  kept_fresh_ = false;
}

void RecordFileBase::detach() {
  active_ = nullptr;
  found_kept_ = false;
  kept_fresh_ = false;
  for (Stmt& s : queries_) s = Stmt();
  get_key_ = Stmt();
  get_pos_ = Stmt();
  insert_ = Stmt();
  update_ = Stmt();
  update_rest_ = Stmt();
  delete_ = Stmt();
  count_ = Stmt();
  scan_ = Stmt();
  walk_fwd_ = Stmt();
  walk_bwd_ = Stmt();
  prefix_.clear();
  last_pos_stmt_ = Stmt();
  narrow_.clear();
  db_ = nullptr;
}

void RecordFileBase::reset_reader() {
  if (active_) sqlite3_reset(active_);
  active_ = nullptr;
}

// Prepares the statement once (the SQL is built only then) and hands it out reset and unbound.
template <class MakeSql>
sqlite3_stmt* RecordFileBase::stmt(Stmt& slot, MakeSql&& make_sql) {
  if (!slot) {
    slot = Stmt(db_->handle(), make_sql());
    if (!slot) {
      fail(slot.prepare_rc(), "prepare");
      return nullptr;
    }
  }
  sqlite3_reset(slot.get());
  sqlite3_clear_bindings(slot.get());
  return slot.get();
}

std::string RecordFileBase::select_sql(const std::string& where, bool forward) const {
  const char* dir = forward ? "" : " DESC";
  std::string order;
  for (int i = 0; i < schema_.key_count; ++i) order += schema_.columns[i].name + dir + ", ";
  order += std::string("pos") + dir;
  return "SELECT pos, " + schema_.column_list() + " FROM " + table() +
         (where.empty() ? "" : " WHERE " + where) + " ORDER BY " + order;
}

sqlite3_stmt* RecordFileBase::query(Query q) {
  if (queries_[q]) return stmt(queries_[q], [] { return std::string(); });
  const std::string keys = "(" + schema_.key_list() + ")";
  std::string params = "(";
  std::string same;
  for (int i = 0; i < schema_.key_count; ++i) {
    params += (i ? ", ?" : "?") + std::to_string(i + 1);
    same += schema_.columns[i].name + " = ?" + std::to_string(i + 1) + " AND ";
  }
  params += ")";
  const std::string pos_param = "?" + std::to_string(schema_.key_count + 1);
  std::string sql;
  switch (q) {
    case kFwdAll:
      sql = select_sql("", true);
      break;
    case kFwdGe:
      sql = select_sql(keys + " >= " + params, true);
      break;
    // The rest of one key's duplicates, then the keys after it: one row-value comparison would filter
    // through every duplicate instead of seeking.
    case kFwdSame:
      sql = select_sql(same + "pos > " + pos_param, true);
      break;
    case kFwdGt:
      sql = select_sql(keys + " > " + params, true);
      break;
    case kBwdAll:
      sql = select_sql("", false);
      break;
    case kBwdLe:
      sql = select_sql(keys + " <= " + params, false);
      break;
    case kBwdSame:
      sql = select_sql(same + "pos < " + pos_param, false);
      break;
    case kBwdLt:
      sql = select_sql(keys + " < " + params, false);
      break;
    case kQueryCount:
      break;
  }
  return stmt(queries_[q], [&] { return sql; });
}

void RecordFileBase::bind_key(sqlite3_stmt* s, const std::vector<KeyValue>& key, int first, int count) const {
  for (int i = 0; i < count && i < static_cast<int>(key.size()); ++i) {
    if (key[i].text) {
      sqlite3_bind_text(s, first + i, key[i].s.c_str(), static_cast<int>(key[i].s.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_int64(s, first + i, key[i].i);
    }
  }
}

std::string RecordFileBase::table() const {
  return quote_ident(name_) + "." + schema_.table;
}

Rc RecordFileBase::not_open() {
  error_ = schema_.file + " is not open";
  return Rc::kError;
}

Rc RecordFileBase::fail(int rc, const char* what) {
  if (db_ && (rc & 0xff) == SQLITE_CORRUPT) db_->note_damage();
  error_ = describe_sqlite_error(db_ ? db_->handle() : nullptr, rc, schema_.file);
  if (db_) db_->note_fault(error_);
  (void)what;
  return Rc::kError;
}

const std::vector<KeyValue>& RecordFileBase::key_for(const void* rec) {
  key_of(rec, key_);
  return key_;
}

void RecordFileBase::set() {
  reset_reader();
  anchor_ = Anchor::kKey;
  key_of(buffer_ptr(), anchor_key_);
}

void RecordFileBase::set_start() {
  reset_reader();
  anchor_ = Anchor::kStart;
}

void RecordFileBase::set_end() {
  reset_reader();
  anchor_ = Anchor::kEnd;
}

Rc RecordFileBase::take_row(sqlite3_stmt* s) {
  last_pos_ = sqlite3_column_int64(s, 0);
  read_row(s, buffer_ptr());
  anchor_ = Anchor::kRecord;
  anchor_pos_ = last_pos_;
  key_of(buffer_ptr(), anchor_key_);
  return Rc::kOk;
}

Rc RecordFileBase::start(Query q, bool with_pos) {
  sqlite3_stmt* s = query(q);
  if (!s) return Rc::kError;
  if (q != kFwdAll && q != kBwdAll) bind_key(s, anchor_key_, 1, schema_.key_count);
  if (with_pos) sqlite3_bind_int64(s, schema_.key_count + 1, anchor_pos_);
  active_ = s;
  active_forward_ = q < kBwdAll;
  active_first_phase_ = q == kFwdSame || q == kBwdSame;
  return Rc::kOk;
}

Rc RecordFileBase::advance(bool forward) {
  if (!db_) return not_open();
  if (active_ && active_forward_ != forward) reset_reader();
  if (!active_) {
    Rc rc = Rc::kOk;
    switch (anchor_) {
      case Anchor::kStart:
        rc = forward ? start(kFwdAll, false) : Rc::kEnd;
        break;
      case Anchor::kEnd:
        rc = forward ? Rc::kEnd : start(kBwdAll, false);
        break;
      case Anchor::kKey:
        rc = start(forward ? kFwdGe : kBwdLe, false);
        break;
      case Anchor::kRecord:
        rc = start(forward ? kFwdSame : kBwdSame, true);
        break;
    }
    if (rc != Rc::kOk) return rc;
  }
  for (;;) {
    int rc = sqlite3_step(active_);
    if (rc == SQLITE_ROW) return take_row(active_);
    if (rc != SQLITE_DONE) {
      reset_reader();
      return fail(rc, "read");
    }
    sqlite3_reset(active_);
    active_ = nullptr;
    if (!active_first_phase_) break;
    Rc r = start(forward ? kFwdGt : kBwdLt, false);
    if (r != Rc::kOk) return r;
  }
  anchor_ = forward ? Anchor::kEnd : Anchor::kStart;
  return Rc::kEnd;
}

sqlite3_stmt* RecordFileBase::key_stmt() {
  return stmt(get_key_, [&] {
    std::string where;
    for (int i = 0; i < schema_.key_count; ++i) {
      where += (i ? " AND " : "") + schema_.columns[i].name + " = ?" + std::to_string(i + 1);
    }
    return select_sql(where, true) + " LIMIT 1";
  });
}

sqlite3_stmt* RecordFileBase::pos_stmt() {
  return stmt(get_pos_, [&] {
    return "SELECT pos, " + schema_.column_list() + " FROM " + table() + " WHERE pos = ?1";
  });
}

Rc RecordFileBase::get_by_key() {
  if (!db_) return not_open();
  sqlite3_stmt* s = key_stmt();
  if (!s) return Rc::kError;
  reset_reader();
  bind_key(s, buffer_key(), 1, schema_.key_count);
  int rc = sqlite3_step(s);
  Rc r = rc == SQLITE_ROW ? take_row(s) : rc == SQLITE_DONE ? Rc::kNotFound : fail(rc, "get");
  sqlite3_reset(s);
  return r;
}

Rc RecordFileBase::get(int64_t pos) {
  if (!db_) return not_open();
  sqlite3_stmt* s = pos_stmt();
  if (!s) return Rc::kError;
  reset_reader();
  sqlite3_bind_int64(s, 1, pos);
  int rc = sqlite3_step(s);
  Rc r = rc == SQLITE_ROW ? take_row(s) : rc == SQLITE_DONE ? Rc::kNotFound : fail(rc, "get");
  sqlite3_reset(s);
  return r;
}

// The lookup statements are not the cursor's, so a running read goes on undisturbed.
Rc RecordFileBase::find_into(void* rec, bool by_key, int64_t& pos) {
  if (!db_) return not_open();
  sqlite3_stmt* s = by_key ? key_stmt() : pos_stmt();
  if (!s) return Rc::kError;
  if (by_key) {
    bind_key(s, key_for(rec), 1, schema_.key_count);
  } else {
    sqlite3_bind_int64(s, 1, pos);
  }
  int rc = sqlite3_step(s);
  Rc r = Rc::kNotFound;
  if (rc == SQLITE_ROW) {
    pos = sqlite3_column_int64(s, 0);
    read_row(s, rec);
    r = Rc::kOk;
  } else if (rc != SQLITE_DONE) {
    r = fail(rc, "get");
  }
  sqlite3_reset(s);
  return r;
}

bool RecordFileBase::found_still_holds(const void* rec) {
  if (!found_kept_ || !db_ || db_->mark() != found_mark_) return false;
  key_of(rec, probe_key_);
  if (probe_key_.size() != found_key_.size()) return false;
  for (size_t i = 0; i < probe_key_.size(); ++i) {
    if (!probe_key_[i].same(found_key_[i])) return false;
  }
  return true;
}

// Only an answer of the files is kept: a failed read is tried again.
void RecordFileBase::keep_found(Rc rc) {
  found_kept_ = db_ && (rc == Rc::kOk || rc == Rc::kNotFound);
  if (!found_kept_) return;
  found_mark_ = db_->mark();
  found_key_ = key_;
}

const std::string& RecordFileBase::kept_key(const void* rec) {
  key_of(rec, probe_key_);
  kept_key_.clear();
  for (const KeyValue& k : probe_key_) {
    if (k.text) {
      kept_key_ += 'T';
      kept_key_ += std::to_string(k.s.size());
      kept_key_ += ':';
      kept_key_ += k.s;
    } else {
      kept_key_ += 'I';
      kept_key_ += std::to_string(k.i);
    }
  }
  return kept_key_;
}

void RecordFileBase::check_kept() {
  const Database::Mark now = db_ ? db_->others_mark() : Database::Mark{};
  if (kept_fresh_ && now == kept_mark_) return;
  drop_kept();
  kept_fresh_ = db_ != nullptr;
  kept_mark_ = now;
}

// The rows the write changed are counted, so that only other routes move the files' others_mark.
void RecordFileBase::after_write(int64_t pos, const void* rec, bool added) {
  db_->count_file_changes(sqlite3_changes64(db_->handle()));
  if (keep_limit_ > 0) kept_written(pos, rec, added);
}

namespace {
// Steps s, reading each row into rec, until each() says stop.
int step_all(sqlite3_stmt* s, const std::function<void(sqlite3_stmt*)>& read,
             const std::function<bool(int64_t pos)>& each) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    read(s);
    if (!each(sqlite3_column_int64(s, 0))) {
      rc = SQLITE_DONE;
      break;
    }
  }
  sqlite3_reset(s);
  return rc;
}
}  // namespace

Rc RecordFileBase::scan_into(void* rec, const std::function<bool(int64_t pos)>& each) {
  if (!db_) return not_open();
  sqlite3_stmt* s = stmt(scan_, [&] { return select_sql("", true); });
  if (!s) return Rc::kError;
  const int rc = step_all(
      s, [&](sqlite3_stmt* row) { read_row(row, rec); }, each);
  return rc == SQLITE_DONE ? Rc::kOk : fail(rc, "read");
}

Rc RecordFileBase::walk_into(void* rec, bool forward, const std::function<bool(int64_t pos)>& each) {
  if (!db_) return not_open();
  sqlite3_stmt* s = stmt(forward ? walk_fwd_ : walk_bwd_, [&] {
    std::string where = "(" + schema_.key_list() + ")";
    where += forward ? " >= (" : " <= (";
    for (int i = 0; i < schema_.key_count; ++i) {
      if (i) where += ", ";
      where += '?';
      where += std::to_string(i + 1);
    }
    where += ')';
    return select_sql(where, forward);
  });
  if (!s) return Rc::kError;
  bind_key(s, key_for(rec), 1, schema_.key_count);
  const int rc = step_all(
      s, [&](sqlite3_stmt* row) { read_row(row, rec); }, each);
  return rc == SQLITE_DONE ? Rc::kOk : fail(rc, "read");
}

Rc RecordFileBase::around_into(void* rec, int below, int from, const std::function<void(int64_t pos)>& each) {
  if (!db_) return not_open();
  const int k = schema_.key_count;
  sqlite3_stmt* s = stmt(around_, [&] {
    std::string same;
    for (int i = 0; i + 1 < k; ++i)
      same += schema_.columns[i].name + " = ?" + std::to_string(i + 1) + " AND ";
    const std::string last = schema_.columns[k - 1].name, at = "?" + std::to_string(k);
    const std::string from_sql = " FROM " + table() + " WHERE " + same + last;
    const std::string cols = "SELECT pos, " + schema_.column_list();
    return "SELECT * FROM (" + cols + from_sql + " >= " + at + " ORDER BY " + last + ", pos LIMIT ?" +
           std::to_string(k + 1) + ") UNION ALL SELECT * FROM (" + cols + from_sql + " < " + at +
           " ORDER BY " + last + " DESC, pos DESC LIMIT ?" + std::to_string(k + 2) + ")";
  });
  if (!s) return Rc::kError;
  bind_key(s, key_for(rec), 1, k);
  sqlite3_bind_int(s, k + 1, from);
  sqlite3_bind_int(s, k + 2, below);
  const int rc = step_all(
      s, [&](sqlite3_stmt* row) { read_row(row, rec); },
      [&](int64_t pos) {
        each(pos);
        return true;
      });
  return rc == SQLITE_DONE ? Rc::kOk : fail(rc, "read");
}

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
    column[c] = static_cast<int>(f + 1);
    sql += ", " + fields[f];
  }
  sql += " FROM " + table() + " " + where;
  auto it = std::find_if(narrow_.begin(), narrow_.end(), [&](const auto& e) { return e.first == sql; });
  if (it == narrow_.end()) it = narrow_.insert(narrow_.end(), {sql, Stmt()});
  return stmt(it->second, [&] { return sql; });
}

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
  for (size_t i = 0; i < kBatch; ++i) in += (i ? ", ?" : "?") + std::to_string(i + 1);
  sqlite3_stmt* s = fields_stmt(fields, "WHERE pos IN (" + in + ") ORDER BY pos", column);
  if (!s) return Rc::kError;
  for (size_t from = 0; from < positions.size();) {
    const size_t to = std::min(positions.size(), from + kBatch);
    for (size_t i = 0; i < kBatch; ++i) {
      if (from + i < to) {
        sqlite3_bind_int64(s, static_cast<int>(i + 1), positions[from + i]);
      } else {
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
      for (; !stopped && at < to && positions[at] == pos; ++at) stopped = !each(pos);
    }
    sqlite3_reset(s);
    if (stopped) return Rc::kOk;
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return fail(rc, "read");
    if (at != to) return Rc::kNotFound;
    from = to;
  }
  return Rc::kOk;
}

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
  if (schema_.key_count != 2) {
    error_ = schema_.file + ": a look-up by many values needs a key of two fields";
    return Rc::kError;
  }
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
      if (i >= n) continue;
      if (sqlite3_column_type(s, 1) == SQLITE_NULL) {
        none = true;
      } else {
        out[from + i] = sqlite3_column_int64(s, 1);
      }
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return fail(rc, "read");
    if (none) break;
  }
  return Rc::kOk;
}

Rc RecordFileBase::before_write(const void* rec) {
  if (!db_) return not_open();
  if (const char* bad = field_too_large(rec)) {
    error_ = std::string("Value too large for field ") + bad;
    return Rc::kTooLarge;
  }
  db_->reset_readers();
  if (keep_limit_ > 0) check_kept();
  return Rc::kOk;
}

Rc RecordFileBase::add() {
  if (Rc r = before_write(buffer_ptr()); r != Rc::kOk) return r;
  sqlite3_stmt* s = stmt(insert_, [&] {
    std::string params;
    for (size_t i = 0; i < schema_.columns.size(); ++i) params += (i ? ", ?" : "?");
    return "INSERT INTO " + table() + " (" + schema_.column_list() + ") VALUES (" + params + ")";
  });
  if (!s) return Rc::kError;
  bind_fields(s, buffer_ptr());
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc == SQLITE_CONSTRAINT_UNIQUE) {
    error_ = "Creates duplicate key";
    return Rc::kDuplicate;
  }
  if (rc != SQLITE_DONE) return fail(rc, "add");
  last_pos_ = sqlite3_last_insert_rowid(db_->handle());
  after_write(last_pos_, buffer_ptr(), true);
  return Rc::kOk;
}

Rc RecordFileBase::put() {
  if (last_pos_ == 0) {
    error_ = schema_.file + ": no record was read to rewrite";
    return Rc::kError;
  }
  return put_from(last_pos_, buffer_ptr());
}

Rc RecordFileBase::put(int64_t pos) {
  return put_from(pos, buffer_ptr());
}

void RecordFileBase::reserve_rewrites(size_t rows) {
  if (db_) db_->reserve_cache(name_, static_cast<int64_t>(rows));
}

// Most rewrites keep the key: the rest of the fields are written first, where the record still has rec's key,
// which leaves a key index that holds only the key untouched. Only when no record matched (a new key, or no
// record at pos) is the whole record written.
Rc RecordFileBase::put_from(int64_t pos, const void* rec) {
  if (Rc r = before_write(rec); r != Rc::kOk) return r;
  const int fields = static_cast<int>(schema_.columns.size());
  if (schema_.key_count < fields) {
    sqlite3_stmt* s = stmt(update_rest_, [&] {
      std::string sets, where;
      for (int i = schema_.key_count; i < fields; ++i) {
        sets +=
            (i > schema_.key_count ? ", " : "") + schema_.columns[i].name + " = ?" + std::to_string(i + 1);
      }
      for (int i = 0; i < schema_.key_count; ++i) {
        where += " AND " + schema_.columns[i].name + " = ?" + std::to_string(i + 1);
      }
      return "UPDATE " + table() + " SET " + sets + " WHERE pos = ?" + std::to_string(fields + 1) + where;
    });
    if (!s) return Rc::kError;
    bind_fields(s, rec);
    sqlite3_bind_int64(s, fields + 1, pos);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return fail(rc, "put");
    if (sqlite3_changes(db_->handle()) == 1) {
      after_write(pos, rec, false);
      return Rc::kOk;
    }
  }
  sqlite3_stmt* s = stmt(update_, [&] {
    std::string sets;
    for (size_t i = 0; i < schema_.columns.size(); ++i) {
      sets += (i ? ", " : "") + schema_.columns[i].name + " = ?" + std::to_string(i + 1);
    }
    return "UPDATE " + table() + " SET " + sets + " WHERE pos = ?" +
           std::to_string(schema_.columns.size() + 1);
  });
  if (!s) return Rc::kError;
  bind_fields(s, rec);
  sqlite3_bind_int64(s, static_cast<int>(schema_.columns.size()) + 1, pos);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc == SQLITE_CONSTRAINT_UNIQUE) {
    error_ = "Creates duplicate key";
    return Rc::kDuplicate;
  }
  if (rc != SQLITE_DONE) return fail(rc, "put");
  if (sqlite3_changes(db_->handle()) == 0) {
    error_ = schema_.file + ": the record to rewrite is no longer there";
    return Rc::kError;
  }
  after_write(pos, rec, false);
  return Rc::kOk;
}

Rc RecordFileBase::erase() {
  if (last_pos_ == 0) {
    error_ = schema_.file + ": no record was read to delete";
    return Rc::kError;
  }
  return erase(last_pos_);
}

Rc RecordFileBase::erase(int64_t pos) {
  if (!db_) return not_open();
  db_->reset_readers();
  if (keep_limit_ > 0) check_kept();
  sqlite3_stmt* s = stmt(delete_, [&] { return "DELETE FROM " + table() + " WHERE pos = ?1"; });
  if (!s) return Rc::kError;
  sqlite3_bind_int64(s, 1, pos);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) return fail(rc, "delete");
  if (sqlite3_changes(db_->handle()) == 0) {
    error_ = schema_.file + ": the record to delete is no longer there";
    return Rc::kError;
  }
  after_write(pos, nullptr, false);
  if (pos == last_pos_) last_pos_ = 0;
  return Rc::kOk;
}

Rc RecordFileBase::count(int64_t& n) {
  n = 0;
  if (!db_) return not_open();
  sqlite3_stmt* s = stmt(count_, [&] { return "SELECT count(*) FROM " + table(); });
  if (!s) return Rc::kError;
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
  sqlite3_reset(s);
  return rc == SQLITE_ROW ? Rc::kOk : fail(rc, "count");
}

Rc RecordFileBase::positions(int prefix, std::vector<int64_t>& out) {
  out.clear();
  if (!db_) return not_open();
  if (prefix < 1 || prefix > schema_.key_count) prefix = schema_.key_count;
  if (prefix_.size() < static_cast<size_t>(schema_.key_count)) prefix_.resize(schema_.key_count);
  sqlite3_stmt* s = stmt(prefix_[prefix - 1], [&] {
    std::string where, order;
    for (int i = 0; i < prefix; ++i) {
      where += (i ? " AND " : "") + schema_.columns[i].name + " = ?" + std::to_string(i + 1);
    }
    for (int i = 0; i < schema_.key_count; ++i) order += schema_.columns[i].name + ", ";
    return "SELECT pos FROM " + table() + " WHERE " + where + " ORDER BY " + order + "pos";
  });
  if (!s) return Rc::kError;
  bind_key(s, buffer_key(), 1, prefix);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) out.push_back(sqlite3_column_int64(s, 0));
  sqlite3_reset(s);
  return rc == SQLITE_DONE ? Rc::kOk : fail(rc, "read");
}

}  // namespace quorix
