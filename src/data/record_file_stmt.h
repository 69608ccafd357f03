// What the record file's sources share: the statement each prepares once, and the run through its rows.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>

#include "data/record_file.h"

namespace quorix {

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

// Steps s, reading each row into rec, until each() says stop.
inline int step_all(sqlite3_stmt* s, const std::function<void(sqlite3_stmt*)>& read,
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

}  // namespace quorix
