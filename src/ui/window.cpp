#include "ui/window.h"

#include <algorithm>

#include "ui/glyphs.h"

namespace quorix {
namespace {

// One dimension of the placement rule: `size` is the window's extent, `screen` the screen's, `after` where
// the window starts when it fits after the area, `end_before` where it ends when it fits before the area
// instead.
int place(int size, int screen, std::optional<int> fixed, int after, int end_before) {
  if (size >= screen) return 1;
  if (fixed) return std::clamp(*fixed, 1, screen - size + 1);
  if (after + size - 1 <= screen) return after;
  if (end_before - size + 1 >= 1) return end_before - size + 1;
  return (screen - size) / 2 + 1;
}

int rows_of(const WindowShape& shape) {
  return std::clamp(shape.rows, 2, kScreenRows);
}
int cols_of(const WindowShape& shape) {
  return std::clamp(shape.cols, 2, kScreenCols);
}

}  // namespace

Position place_window(const WindowShape& shape, const Area& last) {
  // Vertically the window goes below the area's row, or ends on the row before it; horizontally it starts
  // after the area's last column, or ends at the area's first column.
  return Position{place(rows_of(shape), kScreenRows, shape.top, last.row + 1, last.row - 1),
                  place(cols_of(shape), kScreenCols, shape.left, last.last_col + 1, last.first_col)};
}

Window::Window(Screen& screen, WindowShape shape, Colour colour) : screen_(screen), colour_(colour) {
  const Position p = place_window(shape, screen.area_last_written());
  rect_ = Rect{p.top, p.left, p.top + rows_of(shape) - 1, p.left + cols_of(shape) - 1};
  saved_ = screen_.save(rect_);
  screen_.set_colour(colour_);
  screen_.fill(rect_, U' ');
  if (shape.framed) draw_frame();
}

Window::~Window() {
  screen_.restore(rect_, saved_);
  screen_.set_default_colour();
}

void Window::draw_frame() {
  using namespace glyph;
  const int r1 = rect_.top, r2 = rect_.bottom, c1 = rect_.left, c2 = rect_.right;
  for (int c = c1 + 1; c < c2; ++c) {
    screen_.draw(r1, c, kDoubleHorizontal);
    screen_.draw(r2, c, kDoubleHorizontal);
  }
  for (int r = r1 + 1; r < r2; ++r) {
    screen_.draw(r, c1, kDoubleVertical);
    screen_.draw(r, c2, kDoubleVertical);
  }
  screen_.draw(r1, c1, kDoubleTopLeft);
  screen_.draw(r1, c2, kDoubleTopRight);
  screen_.draw(r2, c1, kDoubleBottomLeft);
  screen_.draw(r2, c2, kDoubleBottomRight);
}

void Window::put_text(int row, int col, std::string_view utf8) {
  screen_.put_text(screen_row(row), screen_col(col), utf8);
}

void Window::put_centred(int row, int col, int width, std::string_view utf8) {
  screen_.put_centred(screen_row(row), screen_col(col), width, utf8);
}

void Window::clear(int top, int left, int bottom, int right) {
  screen_.clear(Rect{screen_row(top), screen_col(left), screen_row(bottom), screen_col(right)});
}

void Window::move_cursor(int row, int col) {
  screen_.move_cursor(screen_row(row), screen_col(col));
}

void Window::single_separator(int row) {
  separator(row, glyph::kSingleOnDoubleRight, glyph::kSingleHorizontal, glyph::kSingleOnDoubleLeft);
}

void Window::double_separator(int row) {
  separator(row, glyph::kDoubleTeeRight, glyph::kDoubleHorizontal, glyph::kDoubleTeeLeft);
}

void Window::separator(int row, char32_t left, char32_t line, char32_t right) {
  const int r = screen_row(row);
  const Colour current = screen_.colour();
  screen_.set_colour(colour_);
  screen_.draw(r, rect_.left, left);
  for (int c = rect_.left + 1; c < rect_.right; ++c) screen_.draw(r, c, line);
  screen_.draw(r, rect_.right, right);
  screen_.set_colour(current);
}

}  // namespace quorix
