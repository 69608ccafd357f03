// The export: one kind of record as CSV with a header row, in the import's columns where the records can be
// imported again (securities with their brokers, brokers, open lots as buys, distributions, prices).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "book/state/book.h"

namespace quorix::cli {

const std::vector<std::string>& export_kinds();

// Writes the kind to `out`; empty on success, else the reason (an unknown kind, a failed read). For a
// terminal each field shows its control characters as escapes.
std::string export_csv(Book& book, const std::string& kind, std::ostream& out, bool terminal = false);

}  // namespace quorix::cli
