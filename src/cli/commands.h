// The command line: quorix COMMAND [options]. Never needs a terminal; errors go to `err`.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "data/date.h"

namespace quorix::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadData = 1;     // bad input or data, a folder in use
inline constexpr int kExitBadCommand = 2;  // a wrong command line

// Today's date for the books a command opens; none: the system's.
using Clock = std::function<Date()>;

// `args` without the program's name. `progress_on_err`: a progress bar may be drawn on `err`.
// `out_is_terminal`: what a command prints from the records shows its control characters as escapes (a file
// written with --output keeps them).
int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool progress_on_err = false, const Clock& clock = {}, bool out_is_terminal = false);

}  // namespace quorix::cli
