// The check of a data folder from its records alone: every file readable, each security's open shares and
// commission equal to the sums over its open lots, and its open amount too where the lots tell it (not for
// an average-cost fund after its first sale), and no lot whose security is missing. Nothing is written.
#pragma once

#include <string>
#include <vector>

#include "book/state/book.h"

namespace quorix::cli {

struct CheckReport {
  std::vector<std::string> lines;     // what was checked, one line per file and total
  std::vector<std::string> problems;  // empty when all is well
};

// On a book whose files opened.
CheckReport check_book(Book& book);

}  // namespace quorix::cli
