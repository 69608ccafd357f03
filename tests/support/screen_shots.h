// Looking at windows from tests: a virtual terminal that keeps what was shown each time a key was read (so a
// test can look at a window after it closed), and the text of a few cells.
#pragma once

#include <string>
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
  void flush() override {
    VirtualTerminal::flush();
    if (keep_flushes) flushed.push_back(static_cast<const VirtualTerminal&>(*this));
  }
  // shots[i]: the terminal as it stood when key i of the script was read.
  std::vector<VirtualTerminal> shots;
  // With keep_flushes, the terminal at every flush too (windows shown while the program works, without
  // waiting for a key).
  bool keep_flushes = false;
  std::vector<VirtualTerminal> flushed;
};

// `width` cells of a row from `col`, as text.
inline std::string text_at(const VirtualTerminal& t, int row, int col, int width) {
  std::u32string out;
  for (int c = col; c < col + width; ++c) out.push_back(t.cell(row, c).ch);
  return to_utf8(out);
}

}  // namespace quorix::test
