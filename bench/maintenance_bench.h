// The maintenance figures: a split of a security with 1,000 lots and its prices, and the fix-up of every
// security's totals, on a scratch copy of the set (the split writes for good).
#pragma once

#include <filesystem>

namespace quorix::bench {

void bench_maintenance(const std::filesystem::path& data);

}  // namespace quorix::bench
