// The 80 x 25 screen the program draws into. Windows, forms, menus and lists write here only; flush() sends
// the cells that changed to the terminal.
//
// Rows are 1..25 and columns 1..80; whatever falls outside is dropped (texts are cut at column 80, never
// wrapped). A text takes one cell per code point.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "ui/cell.h"
#include "ui/terminal.h"

namespace quorix {

// The screen area last written: the last text shown, field displayed or area blanked. Windows without a fixed
// position open next to it.
struct Area {
  int row = 1;
  int first_col = 1;
  int last_col = 1;
  friend bool operator==(const Area&, const Area&) = default;
};

// A rectangle of 1-based screen coordinates, both corners inclusive.
struct Rect {
  int top = 1;
  int left = 1;
  int bottom = kScreenRows;
  int right = kScreenCols;
};

// Text centred in width characters: blanks around it are dropped, a longer text is cut to width, and the odd
// blank goes to the right. The result is exactly width characters.
std::u32string centre_text(std::u32string_view text, int width);

class Screen {
 public:
  const Cell& cell(int row, int col) const { return cells_[row - 1][col - 1]; }

  Colour colour() const { return colour_; }
  void set_colour(Colour c) { colour_ = c; }
  void set_default_colour() { colour_ = kDefaultColour; }

  // Shown in the current colour, one character a cell (one that would take two cells or none shows as
  // U+FFFD); each becomes the area last written (an empty text changes nothing).
  void put_text(int row, int col, std::string_view utf8);
  void put_text(int row, int col, std::u32string_view text);
  void put_centred(int row, int col, int width, std::string_view utf8);  // the whole width is written
  void clear(Rect r);                                                    // blanks in the current colour
  void clear() { clear(Rect{}); }

  Area area_last_written() const { return area_; }
  void set_area_last_written(Area a) { area_ = a; }

  // Drawing that is not "written" in the sense above: frames, fills and restored cells.
  void draw(int row, int col, char32_t ch);  // in the current colour
  void fill(Rect r, char32_t ch);            // in the current colour
  std::vector<Cell> save(Rect r) const;      // row by row
  void restore(Rect r, const std::vector<Cell>& saved);

  void move_cursor(int row, int col);
  void show_cursor(bool visible) { cursor_visible_ = visible; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }

  // Sends every cell that differs from what the terminal was last sent (everything after invalidate()), then
  // the cursor, then flushes the terminal.
  void flush(Terminal& terminal);
  void invalidate() { sent_valid_ = false; }

 private:
  static char32_t one_cell(char32_t c);
  using Grid = std::array<std::array<Cell, kScreenCols>, kScreenRows>;
  Cell& at(int row, int col) { return cells_[row - 1][col - 1]; }

  Grid cells_{};
  Grid sent_{};
  bool sent_valid_ = false;
  Colour colour_ = kDefaultColour;
  Area area_;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = true;
};

}  // namespace quorix
