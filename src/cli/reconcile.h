// A statement's positions beside the books: for each security the broker holds, the open shares on file as
// of the statement's date and the broker's units.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "book/state/book.h"
#include "data/ofx_statement.h"

namespace quorix::cli {

struct Reconciled {
  std::string symbol;  // or the security's id when it has no symbol
  Date as_of = 0;
  std::string program;  // open shares on file as of the date
  std::string broker;   // the statement's units
  std::string difference;
  bool differs = false;
};

// The security id's symbol: --symbol's, else the listed ticker in capitals; empty when it has none.
std::string symbol_for(const OfxStatement& st, const std::string& id,
                       const std::map<std::string, std::string>& symbols);

// One row per security with a position, summed over the statement's accounts; empty without positions.
std::vector<Reconciled> reconcile(Book& book, const OfxStatement& st,
                                  const std::map<std::string, std::string>& symbols);

// The rows as printed: "ACME  as of 2024-06-30  on file 120.0000  broker 120.0000  difference 0.0000".
std::vector<std::string> reconcile_lines(const std::vector<Reconciled>& rows);

}  // namespace quorix::cli
