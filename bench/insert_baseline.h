// SQLite's own bound-statement insert of a set of price records: the yardstick of the bulk rewrites.
#pragma once

#include <filesystem>
#include <vector>

#include "data/records.h"

namespace quorix::bench {

// Seconds of each run: one INSERT prepared once, bound, stepped and reset over `rows` in one transaction,
// committed, on a fresh scratch file beside `data` with the price file's table, index and pragmas.
std::vector<double> time_bound_inserts(const std::filesystem::path& data, const std::vector<PrcRec>& rows,
                                       int runs);

}  // namespace quorix::bench
