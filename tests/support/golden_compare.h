// The comparison behind the golden screens and texts: lines without trailing blanks, and a listing of
// where two runs of lines differ.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::test {

namespace golden_detail {

// The lines of a text, each without its trailing blanks; a newline ends a line rather than starting one.
inline std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string line(text.substr(0, end));
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// Every row from `first` on: "  " where both agree, "- " what was expected and "+ " what is shown where they
// differ, each after its row number and a bar.
inline ::testing::AssertionResult compare(const std::vector<std::string>& want,
                                          const std::vector<std::string>& got, int first,
                                          const std::string& heading) {
  if (want == got) return ::testing::AssertionSuccess();
  ::testing::AssertionResult out = ::testing::AssertionFailure();
  out << heading << '\n';
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string number = std::to_string(first + static_cast<int>(i));
    std::string row(number.size() < 2 ? 1 : 0, ' ');
    row += number;
    row += '|';
    if (i < want.size() && i < got.size() && want[i] == got[i]) {
      out << "  " << row << got[i] << '\n';
      continue;
    }
    if (i < want.size()) out << "- " << row << want[i] << '\n';
    if (i < got.size()) out << "+ " << row << got[i] << '\n';
  }
  return out;
}

}  // namespace golden_detail

}  // namespace quorix::test
