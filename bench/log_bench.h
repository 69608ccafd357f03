// The log figure: the open-shares log of a security with 1,000 lots opened and paged.
#pragma once

#include <filesystem>

namespace quorix::bench {

void bench_log_page(const std::filesystem::path& data, int runs);

}  // namespace quorix::bench
