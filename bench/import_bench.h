// The figures of the commands, each the real program run as a child from its start to its end: an import of
// 100,000 trades into an empty folder, and the Schedule D command on the data set's busy year.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quorix::bench {

void bench_commands(const std::filesystem::path& data, int busy_year, int runs);

// The program as a child, its output to /dev/null: the seconds from the start to the end, or -1 when it
// failed.
double run_program(const std::vector<std::string>& args);

}  // namespace quorix::bench
