// The price-history list of a security with 1,000 prices, on an App with a virtual terminal.
#pragma once

#include <filesystem>

namespace quorix::bench {

void bench_price_list(const std::filesystem::path& data, int runs);

}  // namespace quorix::bench
