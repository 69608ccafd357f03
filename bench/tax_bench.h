// The figures of the reports over the whole portfolio: Schedule D of the busy year against a plain walk over
// the same closed lots, and the portfolio report of every security.
#pragma once

#include <filesystem>

namespace quorix::bench {

void bench_tax_and_portfolio(const std::filesystem::path& data, int busy_year, int runs);

}  // namespace quorix::bench
