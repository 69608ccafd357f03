// The report figures: the closed detail report of the whole data set to a file, and of one year, against a
// plain scan of the same closed lots.
#pragma once

#include <filesystem>

namespace quorix::bench {

void bench_reports(const std::filesystem::path& data);

}  // namespace quorix::bench
