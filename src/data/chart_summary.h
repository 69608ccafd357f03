// The monthly summary the portfolio value chart reads instead of the lots and the price history, kept in
// SECURITY.DAT (one row of packed months per security symbol), and what keeps it from going stale unseen:
// each file it is worked out from (SECURITY.DAT, PRC_HST.DAT, OPEN.DAT, CLOSE.DAT) holds a table of stale
// symbols that triggers on its records fill with the symbol of every row added, changed or deleted, by
// whatever writes it (this program's every route, raw SQL, another connection), in the writer's own
// transaction, so that an undone write takes its mark with it. A symbol marked in any file, or without a
// row, is worked out again from the records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/database.h"

namespace quorix {

// The version from which the files hold the stale marks and SECURITY.DAT the summary.
inline constexpr int kChartSummaryVersion = 4;

// Whether file `id` holds stale marks.
bool holds_chart_marks(FileId id);

// Checks file `id`'s stale table and triggers (in SECURITY.DAT also the summary table), in the connection
// under schema_name(id), against the program's own. When one is missing or altered and the file may be
// written, all of them are made again, the summary emptied (every security stale) and the file's version
// raised, in one transaction. `intact` tells whether the marks may be trusted after it: never when they
// could not be made (read-only). A failure is given as its SQLite code, with `error` its text.
int keep_chart_marks(sqlite3* db, FileId id, bool read_only, bool& intact, std::string& error);

// One security's row: `basis` tells what else its months were worked out with (0: nothing), `first` the
// day of its first change of shares, `months` the packed months.
struct ChartSummaryRow {
  std::string symbol;
  int64_t basis = 0;
  Date first = 0;
  std::string months;
};

// A symbol marked stale, with the files (bits of 1 << FileId) that mark it.
struct StaleMark {
  std::string symbol;
  unsigned files = 0;
};

// Every stale mark, in symbol order. False after a failed read, with `error` its text.
bool read_stale_marks(Database& db, std::vector<StaleMark>& out, std::string& error);

// The rows of the symbols `wanted` (ascending; empty: none), each given to `each` in symbol order. False
// after a failed read, with `error` its text.
bool read_chart_summary(Database& db, const std::vector<std::string>& wanted,
                        const std::function<void(ChartSummaryRow&)>& each, std::string& error);

// Stores `rows` (each replacing the symbol's row), deletes the rows of the symbols `gone` and clears the
// marks `cleared`, in one transaction of its own; false when that could not be done, and then nothing was
// written. Only outside a transaction.
bool store_chart_summary(Database& db, const std::vector<ChartSummaryRow>& rows,
                         const std::vector<std::string>& gone, const std::vector<StaleMark>& cleared);

}  // namespace quorix
