// The other programs the book hands work to: the user's shell, the backup command and the print spooler. A
// book starts with the real ones (external.h, report_printer.h); a run that must reach nothing outside (the
// random walks of the tests) puts stand-ins here that record the call.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorix {

// How a program ended.
struct CommandResult {
  int start_error = 0;  // errno when it could not be started at all, else 0
  bool exited = false;  // ended by itself; `status` is its exit status
  int status = 0;
  int signal = 0;  // the signal that ended it, when it did not exit
};

struct Outside {
  // argv run in the folder, waited for (the shell).
  std::function<CommandResult(const std::vector<std::string>& argv, const std::filesystem::path& dir)>
      program;
  // A command line through /bin/sh -c in the folder, waited for (the backup command).
  std::function<CommandResult(const std::string& command, const std::filesystem::path& dir)> shell_command;
  // The text of a report handed to the spooler: "" when it took it, else the message.
  std::function<std::string(const std::string& text)> spool;
};

// run_program, run_shell_command and spool_text.
Outside real_outside();

}  // namespace quorix
