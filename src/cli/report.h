// quorix report NAME: any of the eleven reports, as the Reports menu prints it to a file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"

namespace quorix::cli {

// The names the command knows the reports by, in the order of the report codes.
const std::vector<std::string>& report_names();

// `out_is_terminal`: the report shows its control characters as escapes, but for its own line ends and the
// form feeds that begin its pages and end it.
int report_command(const CommandLine& cl, std::ostream& out, std::ostream& err, const Clock& clock,
                   bool out_is_terminal = false);

}  // namespace quorix::cli
