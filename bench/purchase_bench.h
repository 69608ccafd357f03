// The purchase figures: the purchase form opened and accepted on a security with many lots, and the accept
// step alone as a batch import runs it.
#pragma once

#include <filesystem>

namespace quorix::bench {

void bench_purchases(const std::filesystem::path& data, int runs);

}  // namespace quorix::bench
