/*
 * Runs a cursor, look-ups and writes on one SQLite table, building the SQL from the schema and
 * keeping the prepared statements for reuse. The cursor is saved state rather than an open query:
 * take_row stores the key and position of the record it reads as the anchor, and advance starts a
 * new statement from the anchor when none is running. That lets a write reset the running read
 * without losing the place. Look-ups into a caller's record use other statements and leave the
 * anchor alone. A write checks first, runs its statement and then calls after_write. A read or
 * write on a file that is not attached returns kError.
 */
#include "data/record_file.h"

#include <functional>

#include "data/database.h"
#include "data/record_file_stmt.h"

namespace quorix {

RecordFileBase::RecordFileBase(Schema schema) : schema_(std::move(schema)) {}

RecordFileBase::~RecordFileBase() = default;

void RecordFileBase::attach(Database* db, std::string schema_name) {
  detach();
  db_ = db;
  name_ = std::move(schema_name);
  db_->add_file(this);
  // No record of a former connection stays current: with last_pos_ at 0, put() and erase() refuse
  // until a record is read or added.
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

// pos is selected first, which puts the schema's columns at 1..n, where read_row expects them.
// Backward order reverses every key field and pos, so it is the exact opposite of forward order,
// duplicates included.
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
  // For a key of two fields a and b, keys is "(a, b)", params "(?1, ?2)", same "a = ?1 AND b = ?2
  // AND " and pos_param "?3". The numbers match what start() binds: the key fields from 1, the
  // position after them.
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
      // SQLite copies the text (SQLITE_TRANSIENT): start() binds anchor_key_, which take_row
      // refills at each row while the statement is still running.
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
  // An extended code carries the primary one in its low byte: SQLITE_CORRUPT_INDEX is 779, and 779
  // & 0xff is 11, SQLITE_CORRUPT.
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

// The key is taken now, so later changes to the buffer do not move the cursor. last_pos_ stays as
// it was: put() and erase() still mean the record last read or added.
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
  // The two positions are equal here but can part later: add() and erase() change last_pos_ alone,
  // and the cursor keeps its place.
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
  // Relies on the order of Query: the forward queries stand before kBwdAll.
  active_forward_ = q < kBwdAll;
  active_first_phase_ = q == kFwdSame || q == kBwdSame;
  return Rc::kOk;
}

// Goes on with the running statement, or chooses one by the anchor. With keys 5, 5, 7 at positions
// 1, 2, 3 and the cursor on position 1, next() runs kFwdSame and reads position 2. The call after
// it finds no more of key 5, goes over to kFwdGt and reads position 3, and the one after that
// returns kEnd.
Rc RecordFileBase::advance(bool forward) {
  if (!db_) return not_open();
  // Turning round drops the statement. The anchor is then the record last read, so the new
  // statement begins with its neighbour on the other side.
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
  // last_pos_ is not touched, so put() and erase() still have their record. Turning round from
  // here reads the record at this end of the file.
  anchor_ = forward ? Anchor::kEnd : Anchor::kStart;
  return Rc::kEnd;
}

sqlite3_stmt* RecordFileBase::key_stmt() {
  return stmt(get_key_, [&] {
    std::string where;
    for (int i = 0; i < schema_.key_count; ++i) {
      where += (i ? " AND " : "") + schema_.columns[i].name + " = ?" + std::to_string(i + 1);
    }
    // Equal keys are ordered by pos, so LIMIT 1 takes the duplicate with the lowest position.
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
  // take_row is about to move the anchor, and a statement left running would go on from the old
  // place instead. When no record matches, the anchor stays and next() goes on from there.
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
  // Without a match, rec and pos stay as the caller passed them.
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

// each() must not scan the same file again: both passes would step the one statement in scan_.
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
  // rec is both the starting key and the place for the rows, so the key is bound before the first
  // row overwrites it.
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
    // Each half needs its own ORDER BY and LIMIT, which SQLite accepts in a UNION ALL only inside
    // a subquery. With last key values 10, 20, 30 and 40, rec's being 30, from 1 and below 2, the
    // first half gives 30 and the second 20 and 10.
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

Rc RecordFileBase::before_write(const void* rec) {
  if (!db_) return not_open();
  // Tested before the readers are reset, so a refused record leaves running reads as they are.
  if (const char* bad = field_too_large(rec)) {
    error_ = std::string("Value too large for field ") + bad;
    return Rc::kTooLarge;
  }
  db_->reset_readers();
  if (keep_limit_ > 0) check_kept();
  changes_before_ = sqlite3_total_changes64(db_->handle());
  return Rc::kOk;
}

// Every write is of one row and is checked before it changes anything, so a refusal undoes nothing; "OR
// FAIL" says so to SQLite, which otherwise keeps a journal of every statement that fires a trigger (the
// chart's stale marks) inside the transaction, at the cost of the pages it touches.
Rc RecordFileBase::add() {
  if (Rc r = before_write(buffer_ptr()); r != Rc::kOk) return r;
  sqlite3_stmt* s = stmt(insert_, [&] {
    std::string params;
    for (size_t i = 0; i < schema_.columns.size(); ++i) params += (i ? ", ?" : "?");
    return "INSERT OR FAIL INTO " + table() + " (" + schema_.column_list() + ") VALUES (" + params + ")";
  });
  if (!s) return Rc::kError;
  bind_fields(s, buffer_ptr());
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  // A duplicate is a result for the caller to test, so it does not pass through fail() and the
  // database is told of no fault.
  if (rc == SQLITE_CONSTRAINT_UNIQUE) {
    error_ = "Creates duplicate key";
    return Rc::kDuplicate;
  }
  if (rc != SQLITE_DONE) return fail(rc, "add");
  // pos is the table's rowid. The anchor stays, so next() goes on from the record last read, while
  // put() and erase() now mean the new one.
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
  // A file whose columns all belong to the key has nothing to set here and goes straight to the
  // full update.
  if (schema_.key_count < fields) {
    sqlite3_stmt* s = stmt(update_rest_, [&] {
      // With columns a, b, c and a key of a and b, this gives SET c = ?3 WHERE pos = ?4 AND a = ?1
      // AND b = ?2. Numbering by column lets bind_fields serve both clauses in one pass.
      std::string sets, where;
      for (int i = schema_.key_count; i < fields; ++i) {
        sets +=
            (i > schema_.key_count ? ", " : "") + schema_.columns[i].name + " = ?" + std::to_string(i + 1);
      }
      for (int i = 0; i < schema_.key_count; ++i) {
        where += " AND " + schema_.columns[i].name + " = ?" + std::to_string(i + 1);
      }
      return "UPDATE OR FAIL " + table() + " SET " + sets + " WHERE pos = ?" + std::to_string(fields + 1) +
             where;
    });
    if (!s) return Rc::kError;
    bind_fields(s, rec);
    sqlite3_bind_int64(s, fields + 1, pos);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return fail(rc, "put");
    // sqlite3_changes leaves out rows changed by triggers, so 1 means that the record at pos still
    // had rec's key.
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
    return "UPDATE OR FAIL " + table() + " SET " + sets + " WHERE pos = ?" +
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
  // An UPDATE that matches nothing still ends in SQLITE_DONE. The key is not in this WHERE, so no
  // change means that there is no record at pos.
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

// When the record under the cursor is deleted, the anchor keeps its key and position, so next()
// reads the one that followed it.
Rc RecordFileBase::erase(int64_t pos) {
  if (!db_) return not_open();
  db_->reset_readers();
  if (keep_limit_ > 0) check_kept();
  changes_before_ = sqlite3_total_changes64(db_->handle());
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
  // put() and erase() then refuse until another record is read or added.
  if (pos == last_pos_) last_pos_ = 0;
  return Rc::kOk;
}

Rc RecordFileBase::count(int64_t& n) {
  n = 0;
  if (!db_) return not_open();
  sqlite3_stmt* s = stmt(count_, [&] { return "SELECT count(*) FROM " + table(); });
  if (!s) return Rc::kError;
  int rc = sqlite3_step(s);
  // count(*) gives one row even for an empty table, so a result other than SQLITE_ROW is a
  // failure.
  if (rc == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
  sqlite3_reset(s);
  return rc == SQLITE_ROW ? Rc::kOk : fail(rc, "count");
}

Rc RecordFileBase::positions(int prefix, std::vector<int64_t>& out) {
  out.clear();
  if (!db_) return not_open();
  // A prefix out of range means the whole key: with three key fields, 0 or 4 becomes 3 and uses
  // the slot prefix_[2].
  if (prefix < 1 || prefix > schema_.key_count) prefix = schema_.key_count;
  if (prefix_.size() < static_cast<size_t>(schema_.key_count)) prefix_.resize(schema_.key_count);
  sqlite3_stmt* s = stmt(prefix_[prefix - 1], [&] {
    std::string where, order;
    for (int i = 0; i < prefix; ++i) {
      where += (i ? " AND " : "") + schema_.columns[i].name + " = ?" + std::to_string(i + 1);
    }
    // Sorted by the full key and pos even when the WHERE names fewer fields, which is the order in
    // which the cursor walks forward.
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
