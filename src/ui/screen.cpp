/*
 * Drawing changes only the cells_ grid in memory; flush() compares it with sent_, the copy of what
 * went out last, and sends at most one run of cells per row. Rectangles go through clip() first,
 * so callers may pass coordinates partly or wholly off the screen. Text and clear() also record
 * area_, which draw(), fill() and restore() leave alone.
 */
#include "ui/screen.h"

#include <algorithm>

#include "data/utf8.h"

namespace quorix {
namespace {

// A rectangle wholly outside comes back inverted: columns 85 to 90 become 85 to 80, which empty()
// detects and row and column loops pass over.
Rect clip(Rect r) {
  return Rect{std::max(r.top, 1), std::max(r.left, 1), std::min(r.bottom, kScreenRows),
              std::min(r.right, kScreenCols)};
}

bool empty(const Rect& r) {
  return r.top > r.bottom || r.left > r.right;
}

}  // namespace

std::u32string centre_text(std::u32string_view text, int width) {
  if (width <= 0) return {};
  const size_t first = text.find_first_not_of(U' ');
  text = first == std::u32string_view::npos ? std::u32string_view{} : text.substr(first);
  // For an empty or all-blank text the search gives npos, and npos + 1 wraps to 0, leaving
  // nothing.
  text = text.substr(0, text.find_last_not_of(U' ') + 1);
  text = text.substr(0, static_cast<size_t>(width));
  // "ABCD" in width 7 gets 3 / 2 = 1 blank on the left; the resize below adds the other 2.
  const size_t left = (static_cast<size_t>(width) - text.size()) / 2;
  std::u32string out(left, U' ');
  out += text;
  out.resize(static_cast<size_t>(width), U' ');
  return out;
}

// A character that would take other than one terminal cell (a wide or a combining one) would move every
// column after it; it is shown as U+FFFD, and the text it came from stays as it is.
char32_t Screen::one_cell(char32_t c) {
  return c < 0x7F || cell_width(c) == 1 ? c : U'\uFFFD';
}

void Screen::put_text(int row, int col, std::string_view utf8) {
  put_text(row, col, from_utf8(utf8));
}

void Screen::put_text(int row, int col, std::u32string_view text) {
  const int last = col + static_cast<int>(text.size()) - 1;
  const Rect r = clip(Rect{row, col, row, last});
  if (empty(r)) return;
  // Indexing from the unclipped col drops what lies left of the screen: with col -1, column 1
  // shows text[2].
  for (int c = r.left; c <= r.right; ++c) at(row, c) = Cell{one_cell(text[c - col]), colour_.fg, colour_.bg};
  area_ = Area{row, r.left, r.right};
}

void Screen::put_centred(int row, int col, int width, std::string_view utf8) {
  put_text(row, col, centre_text(from_utf8(utf8), width));
}

void Screen::clear(Rect r) {
  r = clip(r);
  if (empty(r)) return;
  fill(r, U' ');
  area_ = Area{r.top, r.left, r.right};
}

void Screen::draw(int row, int col, char32_t ch) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  at(row, col) = Cell{ch, colour_.fg, colour_.bg};
}

void Screen::fill(Rect r, char32_t ch) {
  r = clip(r);
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) at(row, col) = Cell{ch, colour_.fg, colour_.bg};
}

std::vector<Cell> Screen::save(Rect r) const {
  r = clip(r);
  std::vector<Cell> saved;
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) saved.push_back(cell(row, col));
  return saved;
}

// Needs the rectangle given to save(), as the cells carry no position; if saved runs short, the
// remaining cells stay unchanged.
void Screen::restore(Rect r, const std::vector<Cell>& saved) {
  r = clip(r);
  size_t i = 0;
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right && i < saved.size(); ++col) at(row, col) = saved[i++];
}

void Screen::move_cursor(int row, int col) {
  cursor_row_ = std::clamp(row, 1, kScreenRows);
  cursor_col_ = std::clamp(col, 1, kScreenCols);
}

void Screen::flush(Terminal& terminal) {
  for (int row = 0; row < kScreenRows; ++row) {
    const auto& now = cells_[row];
    const auto& was = sent_[row];
    int first = 0;
    int last = kScreenCols - 1;
    if (sent_valid_) {
      while (first < kScreenCols && now[first] == was[first]) ++first;
      while (last >= first && now[last] == was[last]) --last;
    }
    // Changes in columns 5 and 70 send all 66 cells between them; an unchanged row ends with first
    // 80 and last 79, so nothing is sent.
    if (first <= last) {
      terminal.put_cells(row + 1, first + 1, std::span<const Cell>(now.data() + first, last - first + 1));
    }
  }
  sent_ = cells_;
  sent_valid_ = true;
  terminal.move_cursor(cursor_row_, cursor_col_);
  terminal.show_cursor(cursor_visible_);
  terminal.flush();
}

}  // namespace quorix
