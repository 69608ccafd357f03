// Running another program with the data closed: the DOS shell and the backup command. While it runs no data
// file is open, so their contents are complete on disk and the program may copy, replace or restore them;
// afterwards the files are opened and the settings loaded again as at start-up.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "book/state/book.h"
#include "book/state/outside.h"

namespace quorix {

// Runs argv[0] (looked up in PATH when it has no '/') with argv in the folder `dir` and waits for it.
// Keyboard signals go to the child only: this program ignores them while it waits, the child gets their
// default actions.
CommandResult run_program(const std::vector<std::string>& argv, const std::filesystem::path& dir);

// The user's backup command exactly as typed, through /bin/sh -c, in the data folder.
CommandResult run_shell_command(const std::string& command, const std::filesystem::path& dir);

// The user's interactive shell: $SHELL, or /bin/sh without one.
std::string user_shell();

// What went wrong, for the user, short enough for the error window: "The Backup Command was not found (exit
// status 127)", "Cannot start the shell zsh: No such file or directory"; empty when it ended with status 0.
// `what` names the program within a sentence ("the Backup Command").
std::string command_failure(const CommandResult& r, const std::string& what);

// The code tables emptied (their memory goes to the other program), every data file closed, body() run, then
// the files opened and the settings loaded again (open_data). Returns the settings version open_data found.
std::string with_files_closed(Book& book, const std::function<void()>& body, const StatusLine& status = {});

}  // namespace quorix
