// The import: a CSV file of events (securities, brokers, purchases, sales, distributions, prices, splits),
// each line taken through the same accept steps and checks as its form, in file order.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "book/state/book.h"

namespace quorix::cli {

struct ImportOptions {
  bool skip_bad = false;  // write the good lines and list the bad ones; else a bad line stops everything
  std::function<void(size_t done, size_t total)> progress;  // after each line
};

struct BadLine {
  int line = 0;
  std::string column;  // empty when the line as a whole is refused
  std::string reason;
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

// The column names the import knows, in the order an export writes them.
const std::vector<std::string>& import_columns();

}  // namespace quorix::cli
