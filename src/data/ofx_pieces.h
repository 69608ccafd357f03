// A long statement in pieces. The parser's time grows with the square of a statement's transactions, and
// each run of it first reads the format's definition (about 20 ms), so a long statement is parsed as a few
// pieces side by side, one per process: every piece is the whole statement with only its share of the
// transaction list. The values of a piece travel back from the process that parsed it as plain bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ofx_statement.h"

namespace quorix {

// The pieces of `text`, in order: at most `most` of them, each with an even share of its transactions and
// no fewer than `fewest`. Empty when that is one piece, or when the text is not one transaction list of
// aggregates the splitter can tell apart (it is then parsed whole).
std::vector<std::string> split_statement(std::string_view text, size_t most, size_t fewest);

std::string to_bytes(const OfxStatement& st);
std::optional<OfxStatement> from_bytes(std::string_view bytes);

}  // namespace quorix
