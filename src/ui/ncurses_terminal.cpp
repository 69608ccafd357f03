#include "ui/ncurses_terminal.h"

#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "data/utf8.h"
#include "ui/glyphs.h"
#include "ui/ui.h"

namespace quorix {
namespace {

// modifyOtherKeys level 1 and kitty's "disambiguate" flag, so that CTRL-ENTER and CTRL-ESC can be told apart.
constexpr std::string_view kRequestKeys = "\033[>4;1m\033[>1u";
constexpr std::string_view kUndoKeys = "\033[<u\033[>4;0m";
// Every signal whose default action ends the program; the real-time ones are added at run time.
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGTERM, SIGHUP,  SIGBUS,    SIGFPE,  SIGINT,  SIGQUIT,
                                 SIGILL,  SIGTRAP, SIGSYS,  SIGUSR1, SIGUSR2,   SIGALRM, SIGPIPE, SIGVTALRM,
                                 SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGSTKFLT, SIGPWR};
constexpr int kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What a fatal-signal handler or exit() needs to give the terminal back. A signal handler can reach no
// object, so this one record lives at file scope. It holds bytes prepared in advance, and the emergency path
// uses only write(2) and tcsetattr(3), which are safe inside a signal handler.
struct RestoreState {
  volatile sig_atomic_t active = 0;
  char bytes[512] = {};
  size_t len = 0;
  termios shell_mode{};
  bool have_shell_mode = false;
  bool at_exit_registered = false;
  struct sigaction previous[NSIG] = {};  // by signal number
  bool handled[NSIG] = {};
};
RestoreState restore_state;

void add_restore_bytes(const char* s) {
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return;  // capability absent
  const size_t n = std::strlen(s);
  if (restore_state.len + n > sizeof restore_state.bytes) return;
  std::memcpy(restore_state.bytes + restore_state.len, s, n);
  restore_state.len += n;
}

void write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void emergency_restore() {
  if (!restore_state.active) return;
  restore_state.active = 0;
  write_all(std::string_view(restore_state.bytes, restore_state.len));
  if (restore_state.have_shell_mode) tcsetattr(STDIN_FILENO, TCSADRAIN, &restore_state.shell_mode);
}

// Installed with SA_RESETHAND: the raised signal takes its default action once the handler returns.
void on_fatal_signal(int sig) {
  emergency_restore();
  raise(sig);
}

void at_exit() {
  emergency_restore();
}

// A blocking read came back empty: unless a signal broke it, the input has ended (a closed terminal or
// pipe) and no key will ever come, so the program ends the way ESC at the stop prompt ends it.
void end_program_if_input_ended() {
  if (errno != EINTR && errno != EAGAIN) throw EndProgram{};
}

bool extended_keys_wanted() {
  const char* term = std::getenv("TERM");
  return term == nullptr || std::strcmp(term, "linux") != 0;  // the Linux console has no such keys
}

}  // namespace

NcursesTerminal::NcursesTerminal() {
  const char* term = std::getenv("TERM");
  block_eighths_ = term == nullptr || std::strncmp(term, "linux", 5) != 0;
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_ALL, "C.UTF-8");
  restore_state.have_shell_mode = tcgetattr(STDIN_FILENO, &restore_state.shell_mode) == 0;

  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  if (has_colors()) {
    start_color();
    has_colours_ = true;
    bright_colours_ = COLORS >= 16;
  }

  const bool extended = extended_keys_wanted();
  restore_state.len = 0;
  if (extended) add_restore_bytes(kUndoKeys.data());
  add_restore_bytes(tigetstr("sgr0"));
  add_restore_bytes(tigetstr("cnorm"));
  add_restore_bytes(tigetstr("rmcup"));

  // The first refresh switches to the alternate screen; kitty keeps its key flags per screen, so ask after
  // it.
  wrefresh(stdscr);
  if (extended) write_all(kRequestKeys);

  struct sigaction sa {};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  auto take = [&](int sig) {
    if (sig <= 0 || sig >= NSIG || sigaction(sig, &sa, &restore_state.previous[sig]) != 0) return;
    restore_state.handled[sig] = true;
    // A signal the parent had ignored (nohup) stays ignored.
    if (restore_state.previous[sig].sa_handler == SIG_IGN)
      sigaction(sig, &restore_state.previous[sig], nullptr);
  };
  for (int sig : kFatalSignals) take(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) take(sig);
  if (!restore_state.at_exit_registered) restore_state.at_exit_registered = std::atexit(at_exit) == 0;
  restore_state.active = 1;
}

NcursesTerminal::~NcursesTerminal() {
  restore_state.active = 0;
  if (extended_keys_wanted()) write_all(kUndoKeys);
  endwin();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (restore_state.handled[sig]) sigaction(sig, &restore_state.previous[sig], nullptr);
    restore_state.handled[sig] = false;
  }
}

// endwin() puts back the modes the program started in and leaves the alternate screen; the key protocols
// are undone first, or the child would receive their escape sequences.
void NcursesTerminal::suspend() {
  if (extended_keys_wanted()) write_all(kUndoKeys);
  endwin();
  restore_state.active = 0;  // nothing of ours to give back while the child has the terminal
}

// The first refresh after endwin() restores raw mode and the alternate screen; the key flags are asked for
// again after it, as at the start.
void NcursesTerminal::resume() {
  wrefresh(stdscr);
  if (extended_keys_wanted()) write_all(kRequestKeys);
  restore_state.active = 1;
  decoder_ = KeyDecoder();
  redraw();
}

bool NcursesTerminal::too_small() const {
  return LINES < kScreenRows || COLS < kScreenCols;
}

void NcursesTerminal::show_too_small() {
  const std::string text = "QUORIX needs a terminal of at least 80 x 25; this one is " +
                           std::to_string(COLS) + "x" + std::to_string(LINES) + ". Please enlarge it.";
  werase(stdscr);
  mvwaddstr(stdscr, 0, 0, text.c_str());
  curs_set(0);
  wrefresh(stdscr);
}

void NcursesTerminal::wait_until_large_enough() {
  while (too_small()) {
    show_too_small();
    wtimeout(stdscr, -1);
    wint_t ignored;
    errno = 0;
    // Keys typed meanwhile are dropped; a resize updates LINES and COLS.
    if (wget_wch(stdscr, &ignored) == ERR) end_program_if_input_ended();
  }
  redraw();
}

void NcursesTerminal::redraw() {
  werase(stdscr);
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) draw_cell(r, c, frame_[r - 1][c - 1]);
  clearok(curscr, TRUE);
  flush();
}

short NcursesTerminal::pair_for(int fg, int bg) {
  short& pair = pairs_[fg * 8 + bg];
  if (pair == 0 && next_pair_ < COLOR_PAIRS) {
    const int curses_fg = kPcToCurses[fg & 7] + (fg >= 8 ? 8 : 0);
    if (init_pair(next_pair_, static_cast<short>(curses_fg), static_cast<short>(kPcToCurses[bg])) == OK) {
      pair = next_pair_++;
    }
  }
  return pair;  // 0 (the terminal's own colours) when the pairs ran out
}

void NcursesTerminal::draw_cell(int row, int col, const Cell& cell) {
  char32_t ch = cell.ch;
  if (ch < 0x20 || ch == 0x7F) ch = cp437_to_unicode(static_cast<uint8_t>(ch));  // never a control character
  const wchar_t text[2] = {static_cast<wchar_t>(ch), L'\0'};
  int fg = cell.fg & 15;
  const int bg = cell.bg & 7;
  attr_t attr = A_NORMAL;
  if (fg >= 8 && !bright_colours_) {
    attr |= A_BOLD;
    fg &= 7;
  }
  const short pair = has_colours_ ? pair_for(fg, bg) : 0;
  cchar_t cc;
  setcchar(&cc, text, attr, pair, nullptr);
  mvwadd_wch(stdscr, row - 1, col - 1, &cc);  // ERR on the bottom-right cell, which is drawn all the same
}

void NcursesTerminal::place_cursor() {
  wmove(stdscr, cursor_row_ - 1, cursor_col_ - 1);
}

void NcursesTerminal::put_cells(int row, int col, std::span<const Cell> cells) {
  if (row < 1 || row > kScreenRows || col < 1) return;
  for (size_t i = 0; i < cells.size() && col + static_cast<int>(i) <= kScreenCols; ++i) {
    frame_[row - 1][col - 1 + i] = cells[i];
    if (!too_small()) draw_cell(row, col + static_cast<int>(i), cells[i]);
  }
  if (!too_small()) place_cursor();
}

void NcursesTerminal::move_cursor(int row, int col) {
  cursor_row_ = row;
  cursor_col_ = col;
}

void NcursesTerminal::show_cursor(bool visible) {
  cursor_visible_ = visible;
}

void NcursesTerminal::beep() {
  ::beep();
}

void NcursesTerminal::flush() {
  if (too_small()) {
    show_too_small();
    return;
  }
  place_cursor();
  curs_set(cursor_visible_ ? 1 : 0);
  wrefresh(stdscr);
}

std::string NcursesTerminal::read_bytes(int timeout_ms) {
  std::string out;
  if (too_small()) {
    wait_until_large_enough();
    resized_ = true;
    return out;
  }
  wtimeout(stdscr, timeout_ms < 0 ? -1 : timeout_ms);
  for (;;) {
    wint_t ch;
    errno = 0;
    const int r = wget_wch(stdscr, &ch);
    if (r == ERR) {
      if (timeout_ms < 0 && out.empty()) end_program_if_input_ended();
      break;
    }
    if (r == KEY_CODE_YES) {
      if (ch != KEY_RESIZE) continue;  // keypad is off: no other function keys come
      resized_ = true;
      if (too_small()) {
        wait_until_large_enough();
      } else {
        redraw();
      }
      break;
    }
    const char32_t c = static_cast<char32_t>(ch);
    out += to_utf8(std::u32string_view(&c, 1));
    wtimeout(stdscr, 0);  // then whatever else has already arrived
  }
  return out;
}

bool NcursesTerminal::take_resize() {
  const bool was = resized_;
  resized_ = false;
  return was;
}

Key NcursesTerminal::read_key() {
  return decode_next();
}

// Only what has arrived: a begun sequence is completed as read_key() would (a lone ESC after its short wait).
std::optional<Key> NcursesTerminal::poll_key() {
  for (;;) {
    if (std::optional<Key> k = decoder_.next(false)) {
      if (!k->is(KeyCode::kNone)) return k;
      continue;
    }
    if (decoder_.pending()) return decode_next();
    std::string bytes = read_bytes(0);
    if (bytes.empty()) return std::nullopt;
    decoder_.feed(bytes);
  }
}

// Bytes to keys: a lone ESC waits kEscWaitMs for what may follow, a begun sequence longer; swallowed input
// (kNone) is skipped.
Key NcursesTerminal::decode_next() {
  for (;;) {
    if (std::optional<Key> k = decoder_.next(false)) {
      if (!k->is(KeyCode::kNone)) return *k;
      continue;
    }
    const int wait = decoder_.pending() ? decoder_.wait_ms() : -1;
    std::string bytes = read_bytes(wait);
    if (!bytes.empty()) {
      decoder_.feed(bytes);
    } else if (wait >= 0) {
      if (std::optional<Key> k = decoder_.next(true); k && !k->is(KeyCode::kNone)) return *k;
    }
  }
}

}  // namespace quorix
