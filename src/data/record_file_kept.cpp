// The answers a record file keeps between writes (its last look-up by key, its kept records) and their end.
#include <string>

#include "data/database.h"
#include "data/record_file.h"

namespace quorix {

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

// The rows the write changed, with those of the triggers it fired, are counted, so that only other routes
// move the files' others_mark.
void RecordFileBase::after_write(int64_t pos, const void* rec, bool added) {
  db_->count_file_changes(sqlite3_total_changes64(db_->handle()) - changes_before_);
  if (keep_limit_ > 0) kept_written(pos, rec, added);
}

}  // namespace quorix
