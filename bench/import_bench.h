// The figures of the commands, each the real program run as a child from its start to its end: an import of
// 100,000 trades into an empty folder, and the Schedule D command on the data set's busy year.
#pragma once

#include <filesystem>

namespace quorix::bench {

void bench_commands(const std::filesystem::path& data, int busy_year, int runs);

}  // namespace quorix::bench
