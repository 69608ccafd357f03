// The figures of the commands, each the real program run as a child from its start to its end: an import of
// 100,000 trades into an empty folder, and the Schedule D command on the data set's busy year.
#pragma once

#include <filesystem>

namespace quorix::bench {

void bench_commands(const std::filesystem::path& data, int busy_year, int runs);
// The import of 10,000 trades against the plain load of the rows it left (the same tables and indexes, bound
// inserts, one transaction), both measured in the same run.
void bench_import_against_load(const std::filesystem::path& data, int runs);

}  // namespace quorix::bench
