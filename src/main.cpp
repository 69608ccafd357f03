// Without arguments: builds the App with the real terminal on the current folder and runs the program; with
// arguments: runs the command they name.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <iostream>
#include <string>
#include <vector>

#include "app/quorix.h"
#include "book/state/open_files.h"
#include "cli/commands.h"
#include "data/data_files.h"
#include "shell/app.h"
#include "ui/ncurses_terminal.h"

int main(int argc, char** argv) {
  using namespace quorix;
  // Any argument makes it a command, which never needs a terminal.
  if (argc > 1) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return cli::run_command(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1, {},
                            isatty(STDOUT_FILENO) == 1);
  }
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
  // A terminal that cannot place the cursor would get the screen as lines of text and then wait for a key.
  if (const std::string why = terminal_unusable(); !why.empty()) {
    std::fprintf(stderr,
                 "QUORIX is a full-screen program: %s. Run it in a terminal that can place the cursor, "
                 "with TERM naming it.\n",
                 why.c_str());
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
