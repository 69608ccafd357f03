// The transaction log. A logged transaction is one SQLite transaction across the six files; "QUORIX.TX" marks
// it on disk from its beginning to its end, so that a run that ended in the middle is known at the next
// start. The before-images live in SQLite's rollback journals, which the next open of each file plays back by
// itself (a hot journal is rolled back at its file's first read); the marker is then removed by the start-up
// rollback. The commit point is SQLite's: a run killed after it keeps the committed changes in every file.
#pragma once

#include <filesystem>
#include <string>

#include "data/data_files.h"

namespace quorix {

inline constexpr const char* kTxLogFile = "QUORIX.TX";

struct TxResult {
  bool ok = true;
  std::string error;  // for the stop prompt
};

// Begins a transaction across every open file and writes the marker; fails when one is open already or the
// marker cannot be written (nothing is begun then).
TxResult begin_logged_tx(DataFiles& files);
// Commits and removes the marker. A commit that fails is rolled back and reported, never taken for saved.
TxResult commit_logged_tx(DataFiles& files);
// The same transaction without the marker, for a batch of writes that stands or falls as a whole with logging
// off. A failed commit is rolled back and reported; so is a commit when no transaction is open any more
// (SQLite rolls it back by itself after a disk error).
TxResult begin_tx(DataFiles& files);
TxResult commit_tx(DataFiles& files);
// Rolls back the open transaction, or finishes the one an interrupted run left, and removes the marker.
TxResult rollback_logged_tx(DataFiles& files);
// Removes a stale marker without touching any record (logging switched on after a period without it).
TxResult discard_stale_tx_log(const std::filesystem::path& dir);

bool tx_log_exists(const std::filesystem::path& dir);

}  // namespace quorix
