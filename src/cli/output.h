// The --output of the commands that print (export, report). It is checked before the data folder is opened,
// so that a FIFO or a device never keeps a command waiting with the folder locked and no file of the folder's
// own is ever written; the text then replaces the file whole, written beside it and renamed over it.
#pragma once

#include <ostream>
#include <string>

#include "cli/command_line.h"

namespace quorix::cli {

// True when --output is given and may not be written, the reason told on `err` (`who` names the command):
// one of the data folder's own files ("quorix: FILE is one of the data folder's own files"), a folder, a
// FIFO or a device, a file or folder that may not be written, a missing folder.
bool output_refused(const CommandLine& cl, const std::string& who, std::ostream& err);

// `text` into --output, or onto `out` without it. The exit status: kExitOk, or kExitBadData with the reason
// (the system's) told on `err` and the file as it was.
int write_output(const CommandLine& cl, const std::string& who, const std::string& text, std::ostream& out,
                 std::ostream& err);

}  // namespace quorix::cli
