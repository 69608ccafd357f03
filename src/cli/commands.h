// The command line: quorix COMMAND [options]. Never needs a terminal; errors go to `err`.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorix::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadData = 1;     // bad input or data, a folder in use
inline constexpr int kExitBadCommand = 2;  // a wrong command line

// `args` without the program's name. `progress_on_err`: a progress bar may be drawn on `err`.
int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool progress_on_err = false);

}  // namespace quorix::cli
