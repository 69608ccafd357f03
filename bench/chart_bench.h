// The charts: the price chart of a security with 1,000 prices and the portfolio value of the whole data set.
#pragma once

#include <filesystem>

namespace quorix::bench {

void bench_charts(const std::filesystem::path& data, int runs);

}  // namespace quorix::bench
