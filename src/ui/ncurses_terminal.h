// The real terminal, through ncursesw. Output: each cell drawn as its Unicode character in real colours (16
// foregrounds when the terminal has them, else the base colour in bold). Input: raw bytes, no ncurses key
// matching, no signals from the keyboard (Ctrl-C, Ctrl-S, Ctrl-Z arrive as bytes).
//
// One object per run. Constructing it takes over the terminal; the destructor, exit() and every signal that
// ends the program by default (restored first, then the signal goes on) give it back.
// When the input ends (a closed terminal), reading a key throws EndProgram.
// The program draws on the top-left 80 x 25 cells; a smaller terminal shows a request to enlarge it, and
// input waits until it is large enough. A resize redraws everything from the cells this object was given.
#pragma once

#include <array>
#include <string>

#include "ui/key_decoder.h"
#include "ui/terminal.h"

namespace quorix {

// Why the terminal named by TERM cannot show the program, or "" when it can: it must be known to terminfo
// and able to put the cursor anywhere (a dumb terminal would print the screen as lines and wait). Asked
// before anything is opened, as is whether there is a terminal at all.
std::string terminal_unusable();

class NcursesTerminal : public Terminal {
 public:
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void put_cells(int row, int col, std::span<const Cell> cells) override;
  void move_cursor(int row, int col) override;
  void show_cursor(bool visible) override;
  void beep() override;
  void flush() override;
  Key read_key() override;
  std::optional<Key> poll_key() override;
  void suspend() override;
  void resume() override;
  // Not on the Linux console, whose fonts hold the code page's blocks but not the eighths.
  bool shows_block_eighths() const override { return block_eighths_; }

  // The bytes that arrived within timeout_ms (negative: wait for the first), UTF-8 as sent; empty on a
  // timeout or after a resize.
  std::string read_bytes(int timeout_ms);
  // Whether the terminal was resized (and redrawn) since the last call.
  bool take_resize();

 private:
  Key decode_next();
  bool too_small() const;
  void show_too_small();
  void wait_until_large_enough();
  void redraw();
  void draw_cell(int row, int col, const Cell& cell);
  void place_cursor();
  short pair_for(int fg, int bg);

  std::array<std::array<Cell, kScreenCols>, kScreenRows> frame_{};
  std::array<short, 16 * 8> pairs_{};  // colour pair per (fg, bg); 0 = not yet allocated
  short next_pair_ = 1;
  bool bright_colours_ = false;  // 16 foregrounds available
  bool has_colours_ = false;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = true;
  bool resized_ = false;
  bool block_eighths_ = true;
  KeyDecoder decoder_;  // bytes read but not yet decoded
};

}  // namespace quorix
