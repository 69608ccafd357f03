// Looking at windows from tests: a virtual terminal that keeps what was shown each time a key was read (so a
// test can look at a window after it closed), and the expected rows built from texts at their columns.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/utf8.h"
#include "ui/virtual_terminal.h"

namespace quorix::test {

class ShotTerminal : public VirtualTerminal {
 public:
  Key read_key() override {
    shots.push_back(static_cast<const VirtualTerminal&>(*this));
    return VirtualTerminal::read_key();
  }
  // shots[i]: the terminal as it stood when key i of the script was read.
  std::vector<VirtualTerminal> shots;
};

// A row as VirtualTerminal::row_text() gives it: each text put at its column (1-based) over blanks.
inline std::string row_with(std::initializer_list<std::pair<int, std::string_view>> parts) {
  std::u32string row;
  for (const auto& [col, text] : parts) {
    const std::u32string t = from_utf8(text);
    const size_t at = static_cast<size_t>(col - 1);
    if (row.size() < at + t.size()) row.resize(at + t.size(), U' ');
    row.replace(at, t.size(), t);
  }
  row.erase(row.find_last_not_of(U' ') + 1);
  return to_utf8(row);
}

// A line `cols` characters wide: the left end, the middle repeated, the right end ("╔", "═", "╗").
inline std::string frame_line(int cols, std::string_view left, std::string_view middle,
                              std::string_view right) {
  std::string out(left);
  for (int i = 2; i < cols; ++i) out += middle;
  return out + std::string(right);
}

// `width` cells of a row from `col`, as text.
inline std::string text_at(const VirtualTerminal& t, int row, int col, int width) {
  std::u32string out;
  for (int c = col; c < col + width; ++c) out.push_back(t.cell(row, c).ch);
  return to_utf8(out);
}

}  // namespace quorix::test
