// Screens compared with what a user sees: the whole screen with its golden file, or a block of rows with a
// literal. A golden file is tests/<folder>/screens/<name>.screen, the 25 rows as plain UTF-8 text, trailing
// blanks trimmed. With QUORIX_BLESS=1 in the environment the golden file is written from the screen instead
// of compared (review what changed with git before keeping it).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/golden_compare.h"
#include "ui/virtual_terminal.h"

#ifndef QUORIX_SCREENS_DIR
#error "QUORIX_SCREENS_DIR names the folder of the test program's golden screens (tests/CMakeLists.txt)"
#endif

namespace quorix::test {

namespace golden_detail {

inline std::vector<std::string> rows_of(const VirtualTerminal& t, int first, size_t count) {
  std::vector<std::string> rows;
  for (int r = first; r < first + static_cast<int>(count) && r <= kScreenRows; ++r)
    rows.push_back(t.row_text(r));
  return rows;
}

}  // namespace golden_detail

// The lines of a block of rows written as a literal. A newline right after the opening quote of a raw string
// is not a line, so the literal can start on the line below.
inline std::vector<std::string> text_lines(std::string_view block) {
  if (block.starts_with('\n')) block.remove_prefix(1);
  return golden_detail::lines_of(block);
}

// The rows from `first` on show the lines of `expected` (as text_lines() reads them), one a row.
inline ::testing::AssertionResult shows_rows(const VirtualTerminal& t, int first, std::string_view expected) {
  const std::vector<std::string> want = text_lines(expected);
  return golden_detail::compare(want, golden_detail::rows_of(t, first, want.size()), first,
                                "rows from " + std::to_string(first) + " differ (- expected, + shown)");
}

// The whole screen shows the golden file screens/<name>.screen of the test's folder.
inline ::testing::AssertionResult shows_screen(const VirtualTerminal& t, std::string_view name) {
  const std::filesystem::path file =
      std::filesystem::path(QUORIX_SCREENS_DIR) / (std::string(name) + ".screen");
  const char* bless = std::getenv("QUORIX_BLESS");
  if (bless && std::string_view(bless) == "1") {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << t.dump();
    std::printf("[ BLESSED  ] %s\n", file.c_str());
    ::testing::Test::RecordProperty("blessed", file.string());
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return ::testing::AssertionFailure() << "no golden screen " << file << " (QUORIX_BLESS=1 writes it)";
  }
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  return golden_detail::compare(golden_detail::lines_of(text), golden_detail::rows_of(t, 1, kScreenRows), 1,
                                "the screen differs from " + file.string() +
                                    " (- expected, + shown; QUORIX_BLESS=1 rewrites the file)");
}

}  // namespace quorix::test
