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

// The year's capital gains as tax software takes them: "form-8949" (CSV, one row per Form 8949 row) and
// "txf" (a TXF file).
const std::vector<std::string>& tax_export_kinds();
struct TaxExport {
  int year = 0;
  bool no_1099b = false;  // every lot in box C or F
};
// Writes the kind to `out`; empty on success, else the reason (a failed read).
std::string export_tax(Book& book, const std::string& kind, const TaxExport& options, std::ostream& out,
                       bool terminal = false);

}  // namespace quorix::cli
