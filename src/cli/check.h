// The check of a data folder: every file readable, each security's open totals equal to the sums over its
// open lots, and no lot whose security is missing. Nothing is written.
#pragma once

#include <string>
#include <vector>

#include "book/book.h"

namespace quorix::cli {

struct CheckReport {
  std::vector<std::string> lines;     // what was checked, one line per file and total
  std::vector<std::string> problems;  // empty when all is well
};

// On a book whose files opened.
CheckReport check_book(Book& book);

}  // namespace quorix::cli
