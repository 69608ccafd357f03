// What the program needs of a terminal: an 80 x 25 grid of coloured cells, a cursor, a bell and keys. The
// screen buffer (screen.h) is the only drawer; it sends the cells that changed and then flushes.
#pragma once

#include <optional>
#include <span>

#include "ui/cell.h"
#include "ui/key.h"

namespace quorix {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Rows 1..25, columns 1..80; the run stays on its row (the caller never passes more than fits).
  virtual void put_cells(int row, int col, std::span<const Cell> cells) = 0;
  virtual void move_cursor(int row, int col) = 0;
  virtual void show_cursor(bool visible) = 0;
  virtual void beep() = 0;
  // Makes everything put so far visible.
  virtual void flush() = 0;
  // Waits for the next key. A change of the terminal's size is handled inside (it redraws what it was given).
  virtual Key read_key() = 0;
  // A key that has already been typed, without waiting for one; none when nothing is waiting.
  virtual std::optional<Key> poll_key() { return std::nullopt; }
  // Hands the terminal to a child program in the state the program found it (cooked input, the normal
  // screen), and takes it back afterwards, redrawing everything it was given.
  virtual void suspend() {}
  virtual void resume() {}
  // Whether the terminal's font has the eighth blocks (U+2581 to U+2589 and U+258A to U+258F) that charts
  // draw beside the code page 437 glyphs; without them charts draw in plain ASCII.
  virtual bool shows_block_eighths() const { return true; }
};

}  // namespace quorix
