// Apart from the terminal itself: term.h defines a macro for every capability name.
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ui/ncurses_terminal.h"

namespace quorix {

std::string terminal_unusable() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set, so the kind of terminal is unknown";
  const std::string name = term;
  int err = 0;
  // Given somewhere to store err, setupterm() returns on failure instead of printing a message and
  // exiting; err 1 means a known but hardcopy terminal.
  if (setupterm(term, STDOUT_FILENO, &err) != OK) {
    return err == 1 ? "the terminal TERM=" + name + " cannot place the cursor"
                    : "the terminal TERM=" + name + " is not in the terminal database";
  }
  // tigetstr() gives null for an absent capability and -1 for a name that is no string capability.
  const char* cup = tigetstr("cup");
  const bool places = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  // Frees what setupterm() allocated; cup may point into it, so places is worked out beforehand.
  del_curterm(cur_term);
  if (!places) return "the terminal TERM=" + name + " cannot place the cursor";
  return {};
}

}  // namespace quorix
