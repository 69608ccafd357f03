// Builds the App with the real terminal on the current folder and runs the program.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/quorix.h"
#include "book/open_files.h"
#include "data/data_files.h"
#include "shell/app.h"
#include "ui/ncurses_terminal.h"

int main() {
  using namespace quorix;
  // The folder may have been removed (or made unreadable) after the shell entered it.
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) {
    std::fprintf(stderr, "QUORIX cannot use the current folder: it is gone or cannot be read (%s).\n",
                 ec.message().c_str());
    return 1;
  }
  // Without a terminal no key can come and the folder would stay locked; nothing is opened then.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr,
                 "QUORIX is a full-screen program: run it in a terminal, with its input and output "
                 "on the terminal.\n");
    return 1;
  }
  if (folder_in_use(dir)) {
    std::fprintf(stderr,
                 "QUORIX is already running in this folder (%s); only one copy can use it at a time.\n",
                 dir.c_str());
    return 1;
  }
  NcursesTerminal terminal;
  App app(dir, terminal);
  try {
    QUORIX(app);
  } catch (const EndProgram&) {
    // The user ended the program at the stop prompt, or the input ended.
  }
  CLOSE_FILES(app);
  return 0;
}
