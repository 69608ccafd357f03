// The import of a broker's statement: each transaction the program can book becomes the import's own event
// (the columns a CSV line has) and goes through the same checks and writes; the securities and the broker it
// names are added first where they are missing. The transaction ids booked are kept, so each is booked
// once however often its statement, or one overlapping it, is imported.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "book/state/book.h"
#include "cli/import.h"
#include "cli/reconcile.h"
#include "data/ofx_statement.h"

namespace quorix::cli {

struct OfxImportOptions {
  bool skip_bad = false;
  bool dry_run = false;         // what would be booked and skipped, and the records like them on file
  Date from = 0;                // only the transactions on or after it
  std::string method = "FIFO";  // of a security the statement adds
  std::map<std::string, std::string> symbols;  // security id -> symbol (--symbol ID=SYM)
  std::function<void(size_t done, size_t total)> progress;
};

struct OfxImportReport {
  ImportSummary summary;
  std::vector<std::string> skipped;  // "transaction 9 (FITID M1): margin interest is not booked"
  int booked_before = 0;             // transactions found booked already
  int before_from = 0;               // left out by --from
  std::vector<std::string> notes;    // names cut to their field, one security held in two accounts
  std::vector<std::string> planned;  // dry run: each event, with the records like it already on file
  std::vector<Reconciled> reconciled;
};

OfxImportReport import_ofx(Book& book, const OfxStatement& st, const OfxImportOptions& options);

// import_ofx fed as the statement is read: the transactions of each part mapped and booked as soon as the
// part is in, all in the one transaction that finish() commits; rolled back when the run ends unfinished.
// A dry run's records like each event are looked up as its part is taken, so a dry run takes the statement
// whole.
class OfxImportRun {
 public:
  OfxImportRun(Book& book, const OfxImportOptions& options);
  ~OfxImportRun();
  OfxImportRun(const OfxImportRun&) = delete;
  OfxImportRun& operator=(const OfxImportRun&) = delete;

  // The statement so far; its transactions from `first` on are new.
  void take(const OfxStatement& so_far, size_t first);
  OfxImportReport finish(const OfxStatement& st);  // the whole statement

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// "ACME=AC" into the map; an error text when it is not ID=SYM.
std::string parse_symbol_option(const std::string& value, std::map<std::string, std::string>& symbols);

}  // namespace quorix::cli
