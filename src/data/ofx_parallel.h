// A long statement parsed side by side: this process and a few children take its pieces (ofx_pieces.h) in
// turn from a queue they share, each piece through the parser of one file it is given, and the pieces' values
// come back merged into one statement.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ofx_statement.h"

namespace quorix {

// One file through the parser: its values, or the parser's complaint.
struct OfxParsed {
  std::optional<OfxStatement> statement;
  std::string error;
};

using OfxFileParser = OfxParsed (*)(const std::filesystem::path& file);

// The statement so far, once another piece is in: its transactions from `first` on are that piece's.
using OfxPieceTaker = std::function<void(OfxStatement& so_far, size_t first)>;

// The pieces parsed side by side by `workers` processes: this one and its children, each taking the next
// piece until none is left, so that a process slowed by the machine's other work parses fewer. A piece goes
// to `parse_file` as a file of a private temporary folder, written and removed by the process that parses it;
// a child leaves its values in an unnamed temporary file of the piece's. A piece a child took and did not
// finish is parsed here after all, as is a piece nobody took yet when its turn comes. This process runs
// `meanwhile` before it takes its first piece, then merges the pieces in order, each as soon as it is
// parsed, and hands the statement so far to `take` after each, so that its transactions can be used while
// the later pieces are still parsed. The statement is the first piece's with every piece's transactions in
// order; `take` is not called again once a piece cannot be read.
OfxParsed parse_pieces(std::string_view text, const std::vector<size_t>& bounds, size_t workers,
                       OfxFileParser parse_file, const std::function<void()>& meanwhile,
                       const OfxPieceTaker& take = {});

}  // namespace quorix
