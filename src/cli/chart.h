// quorix chart SYMBOL | portfolio: the price chart of a security or the portfolio value month by month, as
// the full-screen program draws them, in plain text.
#pragma once

#include <ostream>

#include "cli/command_line.h"
#include "cli/commands.h"

namespace quorix::cli {

// `out_is_terminal`: the chart's lines and marks in colour. The eighth blocks and line characters are drawn
// when "Line Draw Chars" is "Y" and the locale's character set is UTF-8, else plain ASCII.
int chart_command(const CommandLine& cl, std::ostream& out, std::ostream& err, const Clock& clock,
                  bool out_is_terminal = false);

}  // namespace quorix::cli
