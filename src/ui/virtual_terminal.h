// A terminal in memory for tests: the grid as it would be seen, a script of keys to read, and a record of the
// bell and the cursor. Reading past the script's end throws ScriptExhausted, so a test never waits for input.
#pragma once

#include <array>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/terminal.h"

namespace quorix {

class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

class VirtualTerminal : public Terminal {
 public:
  void put_cells(int row, int col, std::span<const Cell> cells) override;
  void move_cursor(int row, int col) override;
  void show_cursor(bool visible) override { cursor_visible_ = visible; }
  void beep() override { ++beeps_; }
  void flush() override { ++flushes_; }
  Key read_key() override;
  std::optional<Key> poll_key() override;
  void suspend() override;
  void resume() override;
  bool shows_block_eighths() const override { return block_eighths_; }
  void set_block_eighths(bool shown) { block_eighths_ = shown; }

  // The script.
  void push(Key key) { script_.push_back(key); }
  void push(std::initializer_list<Key> keys) { script_.insert(script_.end(), keys); }
  void type(std::string_view utf8);  // one character key per character
  size_t keys_left() const { return script_.size(); }
  // Keys typed while the program works without asking for one (read only by poll_key, in this order).
  void type_ahead(Key key) { waiting_.push_back(key); }
  size_t keys_waiting() const { return waiting_.size(); }

  // What a user would see. Rows and columns are 1-based.
  const Cell& cell(int row, int col) const { return grid_[row - 1][col - 1]; }
  Colour colour_at(int row, int col) const { return cell(row, col).colour(); }
  // One row as UTF-8 text without its trailing blanks.
  std::string row_text(int row) const;
  // All 25 rows, each as row_text() ends it, each followed by '\n'.
  std::string dump() const;

  int beeps() const { return beeps_; }
  int flushes() const { return flushes_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }
  // The hand-overs to a child program: how many, and whether the terminal is with a child now.
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }
  bool suspended() const { return suspends_ > resumes_; }

 private:
  std::array<std::array<Cell, kScreenCols>, kScreenRows> grid_{};
  std::deque<Key> script_;
  std::deque<Key> waiting_;
  int beeps_ = 0;
  int suspends_ = 0;
  int resumes_ = 0;
  int flushes_ = 0;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = true;
  bool block_eighths_ = true;
};

}  // namespace quorix
