// Framed windows drawn over the screen. Opening one saves the cells it covers and fills it in its colours;
// closing it (the destructor) puts those cells back and restores the default colours. Windows close in the
// reverse order of opening, as scopes do.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ui/screen.h"

namespace quorix {

struct WindowShape {
  int rows = 3;                            // 2..25, frame included
  int cols = 80;                           // 2..80, frame included
  std::optional<int> top = std::nullopt;   // a fixed screen row for the frame's top; else placed
  std::optional<int> left = std::nullopt;  // a fixed screen column for the frame's left side; else placed
  bool framed = true;                      // double-line frame; without it the window is a blank rectangle
};

struct Position {
  int top = 1;
  int left = 1;
  friend bool operator==(const Position&, const Position&) = default;
};

// Where a window of this shape opens when the area last written is `last`. A dimension of 25 rows or 80
// columns fills the screen; a fixed top or left is kept (moved in only as far as needed to stay on the
// screen); otherwise, vertically: the row after the area's row, else ending on the row before it, else
// centred; horizontally: the column after the area's last column, else ending at its first column, else
// centred.
Position place_window(const WindowShape& shape, const Area& last);

class Window {
 public:
  // Opens at place_window(shape, screen.area_last_written()) in `colour`, which becomes the current colour.
  // Opening neither uses nor changes the area last written.
  Window(Screen& screen, WindowShape shape, Colour colour);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int top() const { return rect_.top; }
  int left() const { return rect_.left; }
  int rows() const { return rect_.bottom - rect_.top + 1; }
  int cols() const { return rect_.right - rect_.left + 1; }
  Colour colour() const { return colour_; }
  Screen& screen() { return screen_; }

  // Window coordinates: row 1 and column 1 are the frame's top-left corner.
  int screen_row(int row) const { return rect_.top + row - 1; }
  int screen_col(int col) const { return rect_.left + col - 1; }

  void put_text(int row, int col, std::string_view utf8);
  void put_centred(int row, int col, int width, std::string_view utf8);
  void clear(int top, int left, int bottom, int right);
  void move_cursor(int row, int col);

  // A line across the inside of the window on `row`, joined to the double frame: ╟──╢ or ╠══╣.
  void single_separator(int row);
  void double_separator(int row);

 private:
  void separator(int row, char32_t left, char32_t line, char32_t right);
  void draw_frame();

  Screen& screen_;
  Rect rect_;
  Colour colour_;
  std::vector<Cell> saved_;
};

}  // namespace quorix
