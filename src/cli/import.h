// The import: events (securities, brokers, purchases, sales, distributions, prices, splits), each taken
// through the same accept steps and checks as its form, in file order. A CSV file gives them as its lines;
// a broker's statement is mapped to the same events, named by the same columns.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "book/state/book.h"

namespace quorix::cli {

// One event: its cells by column, and where its file has it.
struct ImportEvent {
  int line = 0;       // the line of a CSV file ...
  std::string where;  // ... or the place in another file: "transaction 7 (FITID 1234)"
  std::vector<std::string> fields;
  // Refused before any check of the import: what the file says cannot be made an event (the column, the
  // reason).
  std::string refused_column;
  std::string refused;
};

struct ImportOptions {
  bool skip_bad = false;  // write the good lines and list the bad ones; else a bad line stops everything
  bool dry_run = false;   // every check and write, then everything rolled back
  std::function<void(size_t done, size_t total)> progress;  // after each line
  // Run in the event's own group after its entry was written (the statement's id of a transaction filed
  // with it): a reason refuses the event, and nothing of it stays.
  std::function<std::string(size_t index)> with_each;
  // Once every event is in, before the commit (or the dry run's rollback): the files as the import leaves
  // them.
  std::function<void()> at_end;
};

struct BadLine {
  int line = 0;
  std::string column;  // empty when the line as a whole is refused
  std::string reason;
  std::string where;  // instead of the line, for an event of another file
};
std::string describe(const BadLine& bad);  // "line 7, column shares: ..."

struct ImportSummary {
  bool ok = false;  // something written or nothing bad; false: nothing was written
  int read = 0;     // event lines read (the header not counted)
  int written = 0;
  std::map<std::string, int> written_by_kind;
  std::vector<BadLine> bad;
  std::vector<std::string> notes;  // lines written with a remark (a price the interval rule left out)
  // The files failed (a disk error, a full disk, a transaction that could not begin or commit): why, and the
  // line it happened at. Never a bad line: nothing was written.
  std::string failure;
};

// Every line of `text` into the open book: all of it as one group (nothing kept after a bad line), or with
// `skip_bad` each good line kept. A header problem or a failure of the files writes nothing either way.
ImportSummary import_csv(Book& book, std::string_view text, const ImportOptions& options = {});

// The events, their fields in the order of import_columns(), as import_csv takes its lines.
ImportSummary import_events(Book& book, const std::vector<ImportEvent>& events,
                            const ImportOptions& options = {});

// import_events for events that come in parts: each part taken as soon as it is there, all of them in the
// one transaction, committed (or rolled back, for a dry run) by finish() and rolled back when the run ends
// unfinished.
class EventRun {
 public:
  EventRun(Book& book, const ImportOptions& options);  // fields in the order of import_columns()
  EventRun(Book& book, const std::map<std::string, size_t>& columns, const ImportOptions& options);
  ~EventRun();
  EventRun(const EventRun&) = delete;
  EventRun& operator=(const EventRun&) = delete;

  // The events from `first` on; false once the import has stopped (a bad event without skip_bad, a failure
  // of the files), when the rest are not taken.
  bool take(const std::vector<ImportEvent>& events, size_t first);
  ImportSummary finish();

 private:
  class Transaction;
  void stop();
  Book& book_;
  std::map<std::string, size_t> columns_;
  ImportOptions options_;
  std::vector<size_t> at_;
  ImportSummary summary_;
  std::unique_ptr<Transaction> all_;
  bool stopped_ = false;
};

// An event of the given cells (column, text); the other columns blank.
ImportEvent make_event(std::string where, const std::vector<std::pair<std::string, std::string>>& cells);

// The column names the import knows, in the order an export writes them.
const std::vector<std::string>& import_columns();

}  // namespace quorix::cli
