// One data file: its record buffer and the record operations the program uses, on an SQLite table.
//
// The cursor follows the file's key (the key fields, then the record position, so duplicates come back in the
// order they were added, both ways). set() places it at a key: next() then reads the first record whose key
// is
// >= the buffer's key fields, previous() the last one whose key is <= them. After a record is read, next()
// and previous() read its neighbours in key order; running off either end returns kEnd and leaves the cursor
// past that end. Writes reset every running read statement first; the cursor keeps the key of the record last
// read, so walking a key range while rewriting or deleting its records is safe (a rewritten key is not met
// again).
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/database.h"
#include "data/records.h"
#include "data/schema.h"
#include "data/sqlite_util.h"

namespace quorix {

class Database;

// Results of record operations that callers test; kError carries error() text for the stop prompt.
enum class Rc { kOk, kEnd, kNotFound, kDuplicate, kTooLarge, kError };

// A record read into a value: the buffer and the cursor are left as they were.
template <class R>
struct Found {
  Rc rc = Rc::kNotFound;
  R record{};
  int64_t pos = 0;  // its position
  explicit operator bool() const { return rc == Rc::kOk; }
};

// A key field's value, bound as INTEGER or TEXT.
struct KeyValue {
  bool text = false;
  int64_t i = 0;
  std::string s;
  bool same(const KeyValue& o) const { return text == o.text && (text ? s == o.s : i == o.i); }
};

class RecordFileBase {
 public:
  explicit RecordFileBase(Schema schema);
  virtual ~RecordFileBase();
  RecordFileBase(const RecordFileBase&) = delete;
  RecordFileBase& operator=(const RecordFileBase&) = delete;

  const Schema& schema() const { return schema_; }
  bool is_open() const { return db_ != nullptr; }
  const std::string& error() const { return error_; }
  // The position of the record last read or added (0: none).
  int64_t position() const { return last_pos_; }

  void set();  // at the buffer's key fields
  void set_start();
  void set_end();
  Rc next() { return advance(true); }
  Rc previous() { return advance(false); }
  Rc get_by_key();  // exact match on every key field; the first of duplicates
  Rc get(int64_t pos);
  Rc add();
  Rc put();    // rewrite the record last read
  Rc erase();  // delete the record last read
  Rc erase(int64_t pos);
  Rc count(int64_t& n);
  // Positions of the records whose first `prefix` key fields equal the buffer's, in key order: what a bulk
  // rewrite collects before it writes by position.
  Rc positions(int prefix, std::vector<int64_t>& out);
  // Rewrites the record at `pos` from the buffer, whatever was read last.
  Rc put(int64_t pos);
  // A group is about to rewrite `rows` records of this file: its page cache may keep every page they make
  // dirty until the transaction ends (Database::reserve_cache).
  void reserve_rewrites(size_t rows);
  // The position of the last record in key order whose first key field is rec's and whose key is <= rec's
  // (kNotFound: none), found in the key's index alone; the buffer and the cursor are left alone.
  Rc last_position(const void* rec, int64_t& pos);
  // The same for many values of the last key field at once, on a file whose key is two fields: out[i] is
  // the position for lasts[i] (0: none), each found in the key's index alone. `lasts` in descending order:
  // once one has no record, none after it has one either, and they are not looked for.
  Rc last_positions(const void* rec, const std::vector<int64_t>& lasts, std::vector<int64_t>& out);

  // find() keeps every record it read, by its key, and each write through this file updates what it keeps,
  // for as long as no row changed by any other route and nothing was written or undone otherwise
  // (Database::others_mark): a batch reads its few securities again and again between its writes to them.
  // At most `limit` records (0: only the last look-up is kept). For a file that is the only one on its
  // table in the connection.
  void keep_records(size_t limit) {
    keep_limit_ = limit;
    kept_fresh_ = false;
  }

  // Used by Database: the file joins or leaves the connection under a schema name ("sec", "opn", ...).
  void attach(Database* db, std::string schema_name);
  void detach();
  void reset_reader();

 protected:
  // Each works on a record of the file's layout: the buffer, or a value of the caller's.
  // Fills `key` with rec's key fields, reusing its storage: the cursor takes the key of every record it
  // reads.
  virtual void key_of(const void* rec, std::vector<KeyValue>& key) const = 0;
  virtual void bind_fields(sqlite3_stmt* s, const void* rec) const = 0;  // parameters 1..n in column order
  virtual void read_row(sqlite3_stmt* s, void* rec) const = 0;           // columns 1..n; column 0 is pos
  // Only the fields whose entry in `column` is not 0, each from that column.
  virtual void read_columns(sqlite3_stmt* s, void* rec, const std::vector<int>& column) const = 0;
  virtual const char* field_too_large(const void* rec) const = 0;  // the first field that does not fit
  virtual void* buffer_ptr() const = 0;

  // Reads the record with rec's key (by_key) or at `pos` into rec; the buffer and the cursor stay.
  Rc find_into(void* rec, bool by_key, int64_t& pos);
  // Whether the look-up by rec's key that kept its answer last (keep_found) would read the same again:
  // nothing was written or rolled back since, and the key is the same.
  bool found_still_holds(const void* rec);
  void keep_found(Rc rc);
  // The records kept (keep_records): their key's text for a look-up in them; dropped unless they still
  // hold; a write through the file at `pos` (rec: the record written, or null when it was erased).
  const std::string& kept_key(const void* rec);
  void check_kept();
  virtual void drop_kept() {}
  virtual void kept_written(int64_t pos, const void* rec, bool added) { (void)pos, (void)rec, (void)added; }
  size_t keep_limit_ = 0;
  Rc put_from(int64_t pos, const void* rec);
  // Steps its own statement over every record in key order, reading each into rec; each() false stops.
  Rc scan_into(void* rec, const std::function<bool(int64_t pos)>& each);
  // The same from rec's key: forward over the keys >= it, or backward over the keys <= it.
  Rc walk_into(void* rec, bool forward, const std::function<bool(int64_t pos)>& each);
  // The records that share every key field but the last with rec: up to `from` whose last key field is >=
  // rec's and up to `below` whose is < rec's, the nearest of each side, in no set order; one statement.
  Rc around_into(void* rec, int below, int from, const std::function<void(int64_t pos)>& each);

  // Only the named fields into rec (the rest left as they are): of every record in position order, or of the
  // records at `positions` (sorted), each(pos) after each; kError names an unknown field as well.
  Rc scan_fields_into(void* rec, const std::vector<std::string>& fields,
                      const std::function<bool(int64_t pos)>& each);
  Rc fields_at_into(void* rec, const std::vector<std::string>& fields, const std::vector<int64_t>& positions,
                    const std::function<bool(int64_t pos)>& each);
  // The same of the records whose first key field lies between first's and last's (both included), in key
  // order.
  Rc range_fields_into(void* rec, const void* first, const void* last, const std::vector<std::string>& fields,
                       const std::function<bool(int64_t pos)>& each);

 private:
  enum class Anchor { kStart, kEnd, kKey, kRecord };
  enum Query { kFwdAll, kFwdGe, kFwdSame, kFwdGt, kBwdAll, kBwdLe, kBwdSame, kBwdLt, kQueryCount };

  // The key of rec (of the buffer) in key_, for a statement to bind at once.
  const std::vector<KeyValue>& key_for(const void* rec);
  const std::vector<KeyValue>& buffer_key() { return key_for(buffer_ptr()); }
  sqlite3_stmt* key_stmt();
  sqlite3_stmt* pos_stmt();
  Rc advance(bool forward);
  Rc start(Query q, bool with_pos);
  Rc take_row(sqlite3_stmt* s);
  Rc fail(int rc, const char* what);
  Rc before_write(const void* rec);
  void after_write(int64_t pos, const void* rec, bool added);
  template <class MakeSql>
  sqlite3_stmt* stmt(Stmt& slot, MakeSql&& make_sql);
  Rc not_open();
  std::string table() const;  // "name".table
  sqlite3_stmt* query(Query q);
  void bind_key(sqlite3_stmt* s, const std::vector<KeyValue>& key, int first, int count) const;
  std::string select_sql(const std::string& where, bool forward) const;
  // The statement selecting pos and `fields` with `where`, prepared once for each, and what read_columns
  // takes for it; nullptr after a failure (an unknown field among them).
  sqlite3_stmt* fields_stmt(const std::vector<std::string>& fields, const std::string& where,
                            std::vector<int>& column);

  Schema schema_;
  Database* db_ = nullptr;
  std::string name_;  // schema name in the connection
  std::string error_;
  int64_t last_pos_ = 0;

  Anchor anchor_ = Anchor::kStart;
  std::vector<KeyValue> anchor_key_;
  std::vector<KeyValue> key_;  // what key_for() filled last
  int64_t anchor_pos_ = 0;
  sqlite3_stmt* active_ = nullptr;  // the running read statement, if any
  bool active_forward_ = true;
  bool active_first_phase_ = false;  // same key, higher (lower) position; the rest of the key range follows

  // The key and the files' mark of the answer find() keeps: an entry reads its security several times
  // between two writes.
  bool found_kept_ = false;
  Database::Mark found_mark_;
  std::vector<KeyValue> found_key_, probe_key_;
  bool kept_fresh_ = false;
  // The rows changed on the connection as this file's write began: its own rows and those its triggers
  // wrote (the summary's stale marks) are the file's own changes, which leave kept records standing.
  int64_t changes_before_ = 0;
  Database::Mark kept_mark_;
  std::string kept_key_;

  Stmt queries_[kQueryCount];
  Stmt get_key_, get_pos_, insert_, update_, update_rest_, delete_, count_, scan_, walk_fwd_, walk_bwd_,
      around_;
  std::vector<Stmt> prefix_;
  Stmt last_pos_stmt_, last_pos_batch_;
  std::vector<std::pair<std::string, Stmt>> narrow_;  // by their SQL
};

// The typed file: R is a record layout of records.h; the buffer lives with the caller (the App).
template <class R>
class RecordFile : public RecordFileBase {
 public:
  explicit RecordFile(R& buffer) : RecordFileBase(schema_of<R>()), buf_(buffer) {}
  R& buffer() { return buf_; }

  // The first record with the key fields of `key` (duplicates in the order added), or the record at `pos`,
  // as a value: the buffer, the cursor and position() are left alone.
  Found<R> find(const R& key) {
    if (keep_limit_ > 0) return find_kept(key);
    if (found_still_holds(&key)) {
      if (found_) return found_;
      return Found<R>{found_.rc, key, 0};
    }
    Found<R> f;
    f.record = key;
    f.rc = find_into(&f.record, true, f.pos);
    found_ = f;
    keep_found(f.rc);
    return f;
  }
  Found<R> find_at(int64_t pos) {
    Found<R> f;
    f.pos = pos;
    f.rc = find_into(&f.record, false, f.pos);
    return f;
  }
  // Every record in key order as a value, until each(record, pos) returns false; the buffer and the cursor
  // are left alone. kOk, or kError when a read failed.
  template <class Each>
  Rc scan(Each&& each) {
    R rec{};
    return scan_into(&rec, [&](int64_t pos) { return each(static_cast<const R&>(rec), pos); });
  }
  // The records from the key fields of `from` on, as values: forward over the keys >= them, or backward over
  // the keys <= them (duplicates in the order added, both ways), until each(record, pos) returns false.
  template <class Each>
  Rc walk(const R& from, bool forward, Each&& each) {
    R rec = from;
    return walk_into(&rec, forward, [&](int64_t pos) { return each(static_cast<const R&>(rec), pos); });
  }
  // The nearest records on both sides of `at` among those that share its key fields but the last: up to
  // `from` of them at or after it, up to `below` before it, as values in key order (around_into); the buffer
  // and the cursor are left alone.
  Rc around(const R& at, int below, int from, std::vector<Found<R>>& out) {
    out.clear();
    R rec = at;
    const Rc rc = around_into(&rec, below, from, [&](int64_t pos) {
      out.push_back(Found<R>{Rc::kOk, rec, pos});
    });
    std::vector<KeyValue> a, b;
    std::sort(out.begin(), out.end(), [&](const Found<R>& x, const Found<R>& y) {
      key_of(&x.record, a);
      key_of(&y.record, b);
      const KeyValue &kx = a.back(), &ky = b.back();
      if (!kx.same(ky)) return kx.text ? kx.s < ky.s : kx.i < ky.i;
      return x.pos < y.pos;
    });
    return rc;
  }

  // Only the named fields of every record (the others as in R{}), in position order, until each(record,
  // pos) returns false: a pass over a whole file that needs a few of its fields reads its table alone, where
  // key order would walk the wider key index. The buffer and the cursor are left alone.
  template <class Each>
  Rc scan_fields(const std::vector<std::string>& fields, Each&& each) {
    R rec{};
    return scan_fields_into(&rec, fields, [&](int64_t pos) { return each(static_cast<const R&>(rec), pos); });
  }
  // The named fields of the records at `positions`, read in position order so that each page of the file is
  // met once, until each(record, pos) returns false; kNotFound: a position holds no record.
  template <class Each>
  Rc fields_at(std::vector<int64_t> positions, const std::vector<std::string>& fields, Each&& each) {
    std::sort(positions.begin(), positions.end());
    reserve_rewrites(positions.size());
    R rec{};
    return fields_at_into(&rec, fields, positions,
                          [&](int64_t pos) { return each(static_cast<const R&>(rec), pos); });
  }
  // The named fields of the records whose first key field lies between `first`'s and `last`'s (both
  // included), in key order, until each(record, pos) returns false: one reader's share of a file divided by
  // its key, read from a covering key index alone.
  template <class Each>
  Rc range_fields(const R& first, const R& last, const std::vector<std::string>& fields, Each&& each) {
    R rec{};
    return range_fields_into(&rec, &first, &last, fields,
                             [&](int64_t pos) { return each(static_cast<const R&>(rec), pos); });
  }
  Rc last_position(const R& key, int64_t& pos) { return RecordFileBase::last_position(&key, pos); }
  Rc last_positions(const R& key, const std::vector<int64_t>& lasts, std::vector<int64_t>& out) {
    return RecordFileBase::last_positions(&key, lasts, out);
  }
  // Rewrites the record at `pos` from a value; the buffer is left alone.
  Rc put(int64_t pos, const R& rec) { return put_from(pos, &rec); }
  // The bulk rewrite of the records at `positions` (as positions() collects them): each is read, changed by
  // change(R&) and written back, in position order, so that each page of the file is met once, where key
  // order would return to a page for each of its records. The buffer and the cursor are left alone; the
  // first failure stops it (kNotFound: a position holds no record).
  template <class Change>
  Rc rewrite(std::vector<int64_t> positions, Change&& change) {
    std::sort(positions.begin(), positions.end());
    reserve_rewrites(positions.size());
    R rec{};
    for (int64_t pos : positions) {
      int64_t at = pos;
      if (const Rc rc = find_into(&rec, false, at); rc != Rc::kOk) return rc;
      change(rec);
      if (const Rc rc = put_from(pos, &rec); rc != Rc::kOk) return rc;
    }
    return Rc::kOk;
  }
  using RecordFileBase::put;

 protected:
  void key_of(const void* rec, std::vector<KeyValue>& key) const override {
    size_t n = 0;
    R::visit(*static_cast<const R*>(rec), [&](FieldTag tag, const auto& field) {
      if (!tag.key) return;
      if (key.size() == n) key.emplace_back();
      set_key(key[n++], field);
    });
    key.resize(n);
  }
  void bind_fields(sqlite3_stmt* s, const void* rec) const override {
    int i = 0;
    R::visit(*static_cast<const R*>(rec), [&](FieldTag, const auto& field) { bind(s, ++i, field); });
  }
  void read_row(sqlite3_stmt* s, void* rec) const override {
    int i = 0;
    R::visit(*static_cast<R*>(rec), [&](FieldTag, auto& field) { read(s, ++i, field); });
  }
  void read_columns(sqlite3_stmt* s, void* rec, const std::vector<int>& column) const override {
    size_t i = 0;
    R::visit(*static_cast<R*>(rec), [&](FieldTag, auto& field) {
      if (const int c = column[i++]; c != 0) read(s, c, field);
    });
  }
  const char* field_too_large(const void* rec) const override {
    const char* bad = nullptr;
    R::visit(*static_cast<const R*>(rec), [&](FieldTag tag, const auto& field) {
      if (!bad && !fits(field)) bad = tag.name;
    });
    return bad;
  }
  void* buffer_ptr() const override { return &buf_; }

  void drop_kept() override { kept_.clear(); }
  // The record at `pos` as written: the first of its key when it was already or has the lower position, or
  // when the key had none. Whatever was kept of the record at `pos` under another key is dropped.
  void kept_written(int64_t pos, const void* rec, bool added) override {
    if (rec) {
      const auto it = kept_.find(kept_key(rec));
      if (it != kept_.end() && it->second && it->second.pos == pos) {
        it->second.record = *static_cast<const R*>(rec);
        return;
      }
      if (it != kept_.end() && (!it->second || it->second.pos > pos)) {
        it->second = Found<R>{Rc::kOk, *static_cast<const R*>(rec), pos};
      }
      if (added) return;
    }
    const std::string key = rec ? kept_key(rec) : std::string();
    for (auto it = kept_.begin(); it != kept_.end();) {
      const bool other_key = rec == nullptr || it->first != key;
      it = it->second && it->second.pos == pos && other_key ? kept_.erase(it) : std::next(it);
    }
  }

 private:
  Found<R> find_kept(const R& key) {
    check_kept();
    if (const auto it = kept_.find(kept_key(&key)); it != kept_.end()) {
      if (it->second) return it->second;
      return Found<R>{it->second.rc, key, 0};
    }
    Found<R> f;
    f.record = key;
    f.rc = find_into(&f.record, true, f.pos);
    if (f.rc == Rc::kOk || f.rc == Rc::kNotFound) {
      if (kept_.size() >= keep_limit_) kept_.clear();
      kept_.emplace(kept_key(&key), f);
    }
    return f;
  }

  template <size_t N>
  static void set_key(KeyValue& k, const Str<N>& v) {
    k.text = true;
    k.s = v.str();
  }
  template <class T>
  static void set_key(KeyValue& k, const T& v) {
    k.text = false;
    k.i = int_of(v);
  }
  template <int P, int S>
  static int64_t int_of(const Dec<P, S>& v) {
    return v.units();
  }
  template <class T>
  static int64_t int_of(const T& v) {
    static_assert(std::is_integral_v<T>);
    return v;
  }

  // Not copied: a write binds the record, steps and resets before it returns, and each use of a statement
  // clears the bindings first.
  template <size_t N>
  static void bind(sqlite3_stmt* s, int i, const Str<N>& v) {
    sqlite3_bind_text(s, i, v.c_str(), static_cast<int>(v.str().size()), SQLITE_STATIC);
  }
  template <class T>
  static void bind(sqlite3_stmt* s, int i, const T& v) {
    sqlite3_bind_int64(s, i, int_of(v));
  }

  template <size_t N>
  static void read(sqlite3_stmt* s, int i, Str<N>& v) {
    // By its length: a NUL byte stored inside the text is read back with it, as its key was stored.
    const auto t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    v = Str<N>(t ? std::string_view(t, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string_view());
  }
  template <int P, int S>
  static void read(sqlite3_stmt* s, int i, Dec<P, S>& v) {
    v = Dec<P, S>::from_units(sqlite3_column_int64(s, i));
  }
  template <class T>
  static void read(sqlite3_stmt* s, int i, T& v) {
    v = static_cast<T>(sqlite3_column_int64(s, i));
  }

  template <size_t N>
  static bool fits(const Str<N>& v) {
    return v.fits();
  }
  template <int P, int S>
  static bool fits(const Dec<P, S>& v) {
    return v.fits();
  }
  template <class T>
  static bool fits(const T&) {
    return true;
  }

  R& buf_;
  Found<R> found_;                                  // what find() read last
  std::unordered_map<std::string, Found<R>> kept_;  // by kept_key
};

}  // namespace quorix
