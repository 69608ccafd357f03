// The figures of the commands, each the real program run as a child from its start to its end: an import of
// 100,000 trades into an empty folder, and the Schedule D command on the data set's busy year.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quorix::bench {

void bench_commands(const std::filesystem::path& data, int busy_year, int runs);
// The import of 10,000 trades against the plain load of the rows it left (the same tables and indexes, bound
// inserts, one transaction), both measured in the same run.
void bench_import_against_load(const std::filesystem::path& data, int runs);

// The program as a child, its output to /dev/null: the seconds from the start to the end, or -1 when it
// failed.
double run_program(const std::vector<std::string>& args);

}  // namespace quorix::bench
