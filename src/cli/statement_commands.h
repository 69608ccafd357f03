// The commands on a broker's statement: its import, and the check of the holdings against its positions.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>

#include "cli/command_line.h"
#include "cli/commands.h"

namespace quorix::cli {

// quorix import FILE.ofx: the file was found to be a statement (by its beginning or its name).
int import_statement_command(const CommandLine& cl, std::ostream& out, std::ostream& err,
                             const std::function<void(size_t, size_t)>& progress, const Clock& clock);

// quorix check --against FILE.ofx
int check_against_command(const CommandLine& cl, std::ostream& out, std::ostream& err, const Clock& clock);

// The name says OFX or QFX, whatever the file holds.
bool named_as_statement(const std::string& path);

}  // namespace quorix::cli
