// A long statement in pieces. The parser's time grows with the square of a statement's transactions, and
// each run of it first reads the format's definition (several ms), so a long statement is parsed as pieces
// side by side, a few processes taking them in turn: every piece is the whole statement with only its share
// of the transaction list. The values of a piece travel back from the process that parsed it as plain bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ofx_statement.h"

namespace quorix {

// Where the pieces of `text` part, in order: at most `most` of them, each with an even share of its
// transactions and no fewer than `fewest`. Piece i is the text before bounds[0] (the head), then
// text[bounds[i], bounds[i + 1]), then the text from bounds.back() on (the tail). Empty when that is one
// piece, or when the text is not one transaction list of aggregates the splitter can tell apart (it is then
// parsed whole).
std::vector<size_t> cut_statement(std::string_view text, size_t most, size_t fewest);
std::string piece_of(std::string_view text, const std::vector<size_t>& bounds, size_t i);

// The pieces themselves.
std::vector<std::string> split_statement(std::string_view text, size_t most, size_t fewest);

// text.find(what, from), through the C library's faster search for a long text.
size_t find_text(std::string_view text, std::string_view what, size_t from = 0);

std::string to_bytes(const OfxStatement& st);
std::optional<OfxStatement> from_bytes(std::string_view bytes);
// The transactions of a piece's bytes appended to `into`; false, and `into` as it was, when they are damaged.
bool append_transactions(std::string_view bytes, std::vector<OfxTransaction>& into);

}  // namespace quorix
