// Report texts compared with golden text files: tests/<folder>/reports/<name>.txt holds the text with each
// CR LF as a newline and each form feed shown as "<FF>" (a lone CR as "<CR>"), so that a diff reads well.
// With QUORIX_BLESS=1 the file is written from the text instead of compared (review it before keeping it).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "support/golden_compare.h"

#ifndef QUORIX_REPORTS_DIR
#error "QUORIX_REPORTS_DIR names the folder of the test program's golden report texts (tests/CMakeLists.txt)"
#endif

namespace quorix::test {

// A file's text (lines ended by CR LF) in the golden form.
inline std::string golden_form(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += '\n';
      ++i;
    } else if (text[i] == '\r') {
      out += "<CR>";
    } else if (text[i] == '\f') {
      out += "<FF>";
    } else {
      out += text[i];
    }
  }
  return out;
}

// The first line of a report text (lines ended by CR LF) that is wider than a print line's 80 columns, as
// "line N: W columns"; "" when none is. Each character takes one column, a form feed too.
inline std::string line_past_80_columns(std::string_view text) {
  int line = 1;
  int cols = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++line;
      cols = 0;
      ++i;
      continue;
    }
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++cols > 80) {
      return "line " + std::to_string(line) + " is wider than 80 columns";
    }
  }
  return "";
}

// The text equals the golden file, and no line of it is wider than 80 columns.
inline ::testing::AssertionResult matches_golden_file(std::string_view text,
                                                      const std::filesystem::path& file) {
  if (const std::string wide = line_past_80_columns(text); !wide.empty()) {
    return ::testing::AssertionFailure() << "the text for " << file << ": " << wide;
  }
  const std::string got = golden_form(text);
  const char* bless = std::getenv("QUORIX_BLESS");
  if (bless && std::string_view(bless) == "1") {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << got;
    std::printf("[ BLESSED  ] %s\n", file.c_str());
    ::testing::Test::RecordProperty("blessed", file.string());
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no golden text " << file << " (QUORIX_BLESS=1 writes it)";
  const std::string want{std::istreambuf_iterator<char>(in), {}};
  if (want == got) return ::testing::AssertionSuccess();
  return golden_detail::compare(golden_detail::lines_of(want), golden_detail::lines_of(got), 1,
                                "the text differs from " + file.string() +
                                    " (- expected, + printed; QUORIX_BLESS=1 rewrites the file)");
}

// The text equals the golden file reports/<name>.txt of the test's folder.
inline ::testing::AssertionResult matches_golden_text(std::string_view text, std::string_view name) {
  return matches_golden_file(text, std::filesystem::path(QUORIX_REPORTS_DIR) / (std::string(name) + ".txt"));
}

}  // namespace quorix::test
