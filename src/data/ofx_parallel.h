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

// The pieces parsed side by side by `workers` processes: this one and its children, each taking the next
// piece until none is left, so that a process slowed by the machine's other work parses fewer. A piece goes
// to `parse_file` as a file of a private temporary folder, written and removed by the process that parses it;
// a child leaves its values in an unnamed temporary file of the piece's. A piece a child took and did not
// finish is parsed here after all. This process runs `meanwhile` before it takes its first piece. The
// statement is the first piece's with every piece's transactions in order.
OfxParsed parse_pieces(std::string_view text, const std::vector<size_t>& bounds, size_t workers,
                       OfxFileParser parse_file, const std::function<void()>& meanwhile);

}  // namespace quorix
