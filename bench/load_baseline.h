// The plain load of a folder's records: the yardstick of the import.
#pragma once

#include <filesystem>
#include <vector>

namespace quorix::bench {

// Seconds of each run: the rows of every table of the six data files in `folder` (read beforehand) loaded
// into fresh files in `scratch` with the same tables and indexes and the program's settings (rollback
// journals, full syncs, exclusive locks), all attached to one connection, one bound INSERT prepared per
// table, in one transaction across the files, committed. Empty when a file cannot be read or written.
std::vector<double> time_plain_load(const std::filesystem::path& folder, const std::filesystem::path& scratch,
                                    int runs);

}  // namespace quorix::bench
