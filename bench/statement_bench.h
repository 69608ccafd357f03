// The figure of the statement import: the same 10,000 trades as a broker's statement and as CSV, each
// imported by the real program into an empty folder.
#pragma once

#include <filesystem>

namespace quorix::bench {

void bench_statement(const std::filesystem::path& data, int runs);

}  // namespace quorix::bench
