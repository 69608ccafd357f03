// What every command shares: its command line read into options, the data folder opened with the guard
// that keeps a second copy out, and the sale a command is told of.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "book/state/book.h"
#include "book/trades/sales.h"

namespace quorix::cli {

struct CommandLine {
  std::string command;
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // "--data" -> "DIR"; flags map to ""
  bool help = false;

  bool has(const char* option) const { return options.contains(option); }
};

// A command line that cannot be run, with what is wrong with it.
class Usage {
 public:
  explicit Usage(std::string text) : text(std::move(text)) {}
  std::string text;
};

// The command and its options; throws Usage for an unknown command or option, a missing value, a missing
// or extra argument.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The folder of --data (the current folder without it) opened, or nothing with the reason told on `err`: not
// a folder, no QUORIX files there (unless the command `creates` them), another copy using it, files that
// cannot be opened. A command that does not create them only reads: a folder it may not write is opened
// read-only. The files are closed again at the end.
class OpenedBook {
 public:
  OpenedBook(const CommandLine& cl, bool creates, std::ostream& err, const std::function<Date()>& clock);
  ~OpenedBook();
  OpenedBook(const OpenedBook&) = delete;
  OpenedBook& operator=(const OpenedBook&) = delete;

  Book* book() { return book_.get(); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Book> book_;
};

// The whole of an input file, or why it cannot be read: only a regular file is read, so that a FIFO, a
// device or a folder named by mistake never blocks or floods the command.
struct InputFile {
  std::optional<std::string> text;
  std::string error;  // "FILE is a folder", "cannot read FILE: No such file or directory"
};
InputFile read_input(const std::filesystem::path& p);

// The sale of --date, --shares, --amount and --commission for `symbol`, the price its amount over its
// shares; nothing with the reason told on `err` and the exit status in `status`.
std::optional<Sale> sale_options(const CommandLine& cl, const std::string& symbol, std::ostream& err,
                                 int& status);

}  // namespace quorix::cli
