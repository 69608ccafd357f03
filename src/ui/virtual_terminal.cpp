/*
 * Keeps the screen as a grid of cells that row_text() and dump() turn back into text, and serves
 * keys from two separate queues: read_key() takes from the script, poll_key() from the keys typed
 * ahead. Counting suspend() against resume() tells whether a child has the terminal; while one
 * does, read_key() throws.
 */
#include "ui/virtual_terminal.h"

#include "data/utf8.h"

namespace quorix {

void VirtualTerminal::put_cells(int row, int col, std::span<const Cell> cells) {
  if (row < 1 || row > kScreenRows || col < 1) return;
  auto& line = grid_[row - 1];
  // Cells past the right edge are dropped, not wrapped: of three cells put at column 79 of 80, two
  // are stored.
  for (size_t i = 0; i < cells.size() && col - 1 + i < line.size(); ++i) line[col - 1 + i] = cells[i];
}

void VirtualTerminal::move_cursor(int row, int col) {
  cursor_row_ = row;
  cursor_col_ = col;
}

// A key read or a second hand-over while a child has the terminal is the program's fault, never the user's.
void VirtualTerminal::suspend() {
  if (suspended()) throw std::logic_error("the terminal was handed over twice");
  ++suspends_;
}

void VirtualTerminal::resume() {
  if (!suspended()) throw std::logic_error("the terminal was taken back without being handed over");
  ++resumes_;
}

Key VirtualTerminal::read_key() {
  if (suspended()) throw std::logic_error("a key was read while a child has the terminal");
  if (script_.empty()) throw ScriptExhausted();
  Key k = script_.front();
  script_.pop_front();
  return k;
}

std::optional<Key> VirtualTerminal::poll_key() {
  if (waiting_.empty()) return std::nullopt;
  Key k = waiting_.front();
  waiting_.pop_front();
  return k;
}

void VirtualTerminal::type(std::string_view utf8) {
  for (char32_t c : from_utf8(utf8)) script_.push_back(Key::character(c));
}

std::string VirtualTerminal::row_text(int row) const {
  std::u32string text;
  for (const Cell& c : grid_[row - 1]) text.push_back(c.ch);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text goes.
  text.erase(text.find_last_not_of(U' ') + 1);
  return to_utf8(text);
}

std::string VirtualTerminal::dump() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) out += row_text(r) + '\n';
  return out;
}

}  // namespace quorix
