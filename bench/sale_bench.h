// The sale figures: a sale that closes 500 of a security's 1,000 lots under FIFO and MAX, matched (what the
// sale display waits for) and written through a committed logged transaction, on a scratch copy of the set.
#pragma once

#include <filesystem>

namespace quorix::bench {

void bench_sales(const std::filesystem::path& data, int runs);

}  // namespace quorix::bench
