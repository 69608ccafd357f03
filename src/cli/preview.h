// The sale preview as a table on standard output.
#pragma once

#include <ostream>
#include <string>

#include "book/trades/sales.h"

namespace quorix::cli {

// The sale under every method the security may take; empty on success, else the reason.
std::string print_preview(Book& book, Sale sale, std::ostream& out);

}  // namespace quorix::cli
