// One character cell of the 80 x 25 text screen, and the colours it is drawn in.
#pragma once

#include <cstdint>

namespace quorix {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

// Colour numbers of the PC text palette: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7
// white, 8 to 15 the bright variants. Foregrounds use all 16, backgrounds 0 to 7.
struct Colour {
  uint8_t fg = 7;
  uint8_t bg = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// What "restore the default colours" goes back to: white on black.
constexpr Colour kDefaultColour{7, 0};

struct Cell {
  char32_t ch = U' ';
  uint8_t fg = kDefaultColour.fg;
  uint8_t bg = kDefaultColour.bg;

  Colour colour() const { return Colour{fg, bg}; }
  friend bool operator==(const Cell&, const Cell&) = default;
};

}  // namespace quorix
