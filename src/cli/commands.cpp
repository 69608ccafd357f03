#include "cli/commands.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "book/open_files.h"
#include "book/sales.h"
#include "cli/check.h"
#include "cli/export.h"
#include "cli/import.h"
#include "cli/preview.h"
#include "cli/session.h"
#include "cli/values.h"
#include "data/data_files.h"

namespace quorix::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: quorix                      the full-screen program, on the current folder\n"
    "       quorix COMMAND [options]    a command, without a terminal\n"
    "\n"
    "Commands:\n"
    "  import FILE.csv [--skip-bad]     record the events of a CSV file\n"
    "  export KIND [--output FILE]      write records as CSV (securities, brokers, open-lots,\n"
    "                                   closed-lots, distributions, prices)\n"
    "  preview-sale SYMBOL --date DATE --shares N --amount A [--commission C]\n"
    "                                   the sale under every sell method; nothing is written\n"
    "  check                            the files readable, the totals equal to their lots\n"
    "\n"
    "Every command takes --data DIR (the data folder; the current folder by default).\n"
    "quorix COMMAND --help tells more; quorix --version the version.\n"
    "Exit status: 0 done, 1 bad input or data, 2 a wrong command line.\n";

const std::map<std::string, std::string> kCommandHelp = {
    {"import",
     "Usage: quorix import FILE.csv [--skip-bad] [--data DIR]\n"
     "Records each line of the file in order, with the checks of its form. The first line names the\n"
     "columns; the column kind says what a line is: security, broker, buy, sell, distribution, price,\n"
     "split. Dates are yyyy-mm-dd or mm/dd/yyyy; decimals have a point.\n"
     "A bad line stops the import with its line, column and reason, and nothing is written.\n"
     "  --skip-bad   list the bad lines and write the good ones (exit status 1 when any was bad)\n"},
    {"export",
     "Usage: quorix export KIND [--output FILE] [--data DIR]\n"
     "Writes one kind of record as CSV with a header row: securities (with the brokers they name),\n"
     "brokers, open-lots, closed-lots, distributions, prices. All but closed-lots are in the import's\n"
     "columns and can be imported again.\n"
     "  --output FILE   write to FILE instead of standard output\n"},
    {"preview-sale",
     "Usage: quorix preview-sale SYMBOL --date DATE --shares N --amount A [--commission C] [--data DIR]\n"
     "Matches the sale to the security's open lots under every sell method it may take and prints the\n"
     "cost and gain of each. Nothing is written.\n"},
    {"check",
     "Usage: quorix check [--data DIR]\n"
     "Reads every file, compares each security's open totals with the sums over its open lots and\n"
     "looks for lots whose security is missing. Exit status 1 when anything is off. Nothing is written.\n"},
};

struct CommandLine {
  std::string command;
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // "--data" -> "DIR"; flags map to ""
  bool help = false;
};

// The options each command takes, and whether each takes a value.
const std::map<std::string, std::map<std::string, bool>> kOptions = {
    {"import", {{"--data", true}, {"--skip-bad", false}}},
    {"export", {{"--data", true}, {"--output", true}}},
    {"preview-sale",
     {{"--data", true}, {"--date", true}, {"--shares", true}, {"--amount", true}, {"--commission", true}}},
    {"check", {{"--data", true}}},
};
const std::map<std::string, size_t> kPositionals = {
    {"import", 1}, {"export", 1}, {"preview-sale", 1}, {"check", 0}};

class Usage {
 public:
  explicit Usage(std::string text) : text(std::move(text)) {}
  std::string text;
};

CommandLine parse(const std::vector<std::string>& args) {
  CommandLine cl;
  std::vector<std::string> rest;
  // --data may come before the command too.
  for (size_t i = 0; i < args.size(); ++i) {
    if (cl.command.empty() && args[i] == "--data") {
      if (i + 1 >= args.size()) throw Usage("--data needs a folder");
      cl.options["--data"] = args[++i];
    } else if (cl.command.empty() && !args[i].starts_with("-")) {
      cl.command = args[i];
    } else if (cl.command.empty()) {
      throw Usage("unknown option " + args[i]);
    } else {
      rest.push_back(args[i]);
    }
  }
  if (cl.command.empty()) throw Usage("no command given");
  const auto known = kOptions.find(cl.command);
  if (known == kOptions.end()) throw Usage("unknown command " + cl.command);
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& a = rest[i];
    if (a == "--help" || a == "-h") {
      cl.help = true;
      continue;
    }
    if (!a.starts_with("--") || a == "--") {
      cl.positional.push_back(a);
      continue;
    }
    std::string name = a, value;
    const size_t eq = a.find('=');
    const bool inline_value = eq != std::string::npos;
    if (inline_value) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    const auto opt = known->second.find(name);
    if (opt == known->second.end()) throw Usage("unknown option " + name);
    if (opt->second && !inline_value) {
      if (i + 1 >= rest.size()) throw Usage(name + " needs a value");
      value = rest[++i];
    } else if (!opt->second && inline_value) {
      throw Usage(name + " takes no value");
    }
    if (cl.options.contains(name) && name != "--data") throw Usage(name + " given twice");
    cl.options[name] = value;
  }
  if (!cl.help && cl.positional.size() != kPositionals.at(cl.command)) {
    throw Usage(cl.positional.size() < kPositionals.at(cl.command) ? "missing argument"
                                                                   : "too many arguments");
  }
  return cl;
}

// The folder opened, with the guard that keeps a second copy out; nullopt (the reason told) when it cannot
// be used.
class OpenedBook {
 public:
  OpenedBook(const CommandLine& cl, bool creates, std::ostream& err) {
    std::error_code ec;
    dir_ = cl.options.contains("--data") ? fs::path(cl.options.at("--data")) : fs::current_path(ec);
    if (ec || !fs::is_directory(dir_, ec)) {
      err << "quorix: " << dir_.string() << " is not a folder\n";
      return;
    }
    if (!creates && !fs::exists(dir_ / SecRec::kFile, ec)) {
      err << "quorix: there are no QUORIX files in " << dir_.string() << "\n";
      return;
    }
    if (folder_in_use(dir_)) {
      err << "quorix: another copy of QUORIX is using " << dir_.string()
          << "; only one can use it at a time\n";
      return;
    }
    book_ = std::make_unique<Book>(dir_);
    if (const std::string error = open_book(*book_); !error.empty()) {
      err << "quorix: " << error << "\n";
      book_.reset();
    }
  }
  ~OpenedBook() {
    if (book_) CLOSE_FILES(*book_);
  }
  OpenedBook(const OpenedBook&) = delete;
  OpenedBook& operator=(const OpenedBook&) = delete;

  Book* book() { return book_.get(); }

 private:
  fs::path dir_;
  std::unique_ptr<Book> book_;
};

std::optional<std::string> read_whole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// Redrawn in place about a hundred times over a large file.
std::function<void(size_t, size_t)> progress_bar(std::ostream& err) {
  return [&err, last = -1](size_t done, size_t total) mutable {
    const int percent = static_cast<int>(done * 100 / (total == 0 ? 1 : total));
    if (percent == last) return;
    last = percent;
    std::string bar = "\rImporting [";
    for (int i = 0; i < 40; ++i) bar += i < percent * 40 / 100 ? '#' : ' ';
    bar += "] ";
    bar += std::to_string(percent);
    bar += '%';
    if (done == total) bar += '\n';
    err << bar << std::flush;
  };
}

int import_command(const CommandLine& cl, std::ostream& out, std::ostream& err, bool progress) {
  const fs::path file = cl.positional.at(0);
  const std::optional<std::string> text = read_whole(file);
  if (!text) {
    err << "quorix import: cannot read " << file.string() << "\n";
    return kExitBadData;
  }
  OpenedBook opened(cl, true, err);
  if (!opened.book()) return kExitBadData;
  ImportOptions options;
  options.skip_bad = cl.options.contains("--skip-bad");
  // A bar only where someone watches it, and only when the wait is long enough to want one.
  constexpr size_t kLargeFile = 1 << 20;
  if (progress && text->size() >= kLargeFile) options.progress = progress_bar(err);
  const ImportSummary s = import_csv(*opened.book(), *text, options);
  for (const BadLine& bad : s.bad) err << "quorix import: " << describe(bad) << "\n";
  if (!s.ok) {
    err << "quorix import: nothing was written\n";
    return kExitBadData;
  }
  for (const std::string& note : s.notes) out << note << "\n";
  out << "Lines read: " << s.read << "\nWritten:    " << s.written;
  std::string kinds;
  for (const auto& [kind, n] : s.written_by_kind) {
    if (!kinds.empty()) kinds += ", ";
    kinds += kind;
    kinds += ' ';
    kinds += std::to_string(n);
  }
  if (!kinds.empty()) out << " (" << kinds << ")";
  out << "\nSkipped:    " << s.bad.size() << "\n";
  return s.bad.empty() ? kExitOk : kExitBadData;
}

int export_command(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  const std::string& kind = cl.positional.at(0);
  bool known = false;
  for (const std::string& k : export_kinds()) known = known || k == kind;
  if (!known) {
    err << "quorix export: unknown kind " << kind
        << " (securities, brokers, open-lots, closed-lots, distributions, prices)\n";
    return kExitBadCommand;
  }
  OpenedBook opened(cl, false, err);
  if (!opened.book()) return kExitBadData;
  std::ostringstream csv;
  if (const std::string error = export_csv(*opened.book(), kind, csv); !error.empty()) {
    err << "quorix export: " << error << "\n";
    return kExitBadData;
  }
  if (!cl.options.contains("--output")) {
    out << csv.str();
    return kExitOk;
  }
  const fs::path to = cl.options.at("--output");
  std::ofstream file(to, std::ios::binary | std::ios::trunc);
  file << csv.str();
  file.close();
  if (!file) {
    err << "quorix export: cannot write " << to.string() << "\n";
    return kExitBadData;
  }
  return kExitOk;
}

int preview_command(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  for (const char* required : {"--date", "--shares", "--amount"}) {
    if (!cl.options.contains(required)) {
      err << "quorix preview-sale: " << required << " must be given\n";
      return kExitBadCommand;
    }
  }
  Sale sale;
  sale.symbol = Str<5>(cl.positional.at(0));
  std::string error;
  const DateValue date = parse_cli_date(cl.options.at("--date"));
  const auto shares = parse_amount<Shares>(cl.options.at("--shares"), error);
  if (!date.error.empty() || !shares || shares->is_zero()) {
    err << "quorix preview-sale: "
        << (!date.error.empty() ? "--date: " + date.error
                                : "--shares: " + (error.empty() ? std::string("must not be 0") : error))
        << "\n";
    return kExitBadData;
  }
  const auto amount = parse_amount<Money>(cl.options.at("--amount"), error);
  const auto commission = cl.options.contains("--commission")
                              ? parse_amount<Comm>(cl.options.at("--commission"), error)
                              : std::optional<Comm>(Comm{});
  if (!amount || !commission || amount->is_zero()) {
    err << "quorix preview-sale: " << (!amount || amount->is_zero() ? "--amount: " : "--commission: ")
        << (error.empty() ? "must not be 0" : error) << "\n";
    return kExitBadData;
  }
  sale.date = date.date;
  sale.shares = *shares;
  sale.amount = *amount;
  sale.commission = Money(*commission);
  sale.price = round4(amount->to_double() / shares->to_double());
  OpenedBook opened(cl, false, err);
  if (!opened.book()) return kExitBadData;
  if (const std::string refused = print_preview(*opened.book(), sale, out); !refused.empty()) {
    err << "quorix preview-sale: " << refused << "\n";
    return kExitBadData;
  }
  return kExitOk;
}

int check_command(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  OpenedBook opened(cl, false, err);
  if (!opened.book()) return kExitBadData;
  const CheckReport report = check_book(*opened.book());
  for (const std::string& line : report.lines) out << "checked " << line << "\n";
  for (const std::string& p : report.problems) out << "PROBLEM: " << p << "\n";
  out << (report.problems.empty() ? "All is well.\n"
                                  : std::to_string(report.problems.size()) + " problem(s) found.\n");
  return report.problems.empty() ? kExitOk : kExitBadData;
}

}  // namespace

int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool progress_on_err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return kExitOk;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "QUORIX version" << kProgramVersion << "\n";
    return kExitOk;
  }
  CommandLine cl;
  try {
    cl = parse(args);
  } catch (const Usage& u) {
    std::string command;
    for (const std::string& a : args) {
      if (kCommandHelp.contains(a)) {
        command = a;
        break;
      }
    }
    err << "quorix: " << u.text << "\n";
    err << (command.empty() ? std::string("Try quorix --help.\n") : "Try quorix " + command + " --help.\n");
    return kExitBadCommand;
  }
  if (cl.help) {
    out << kCommandHelp.at(cl.command);
    return kExitOk;
  }
  if (cl.command == "import") return import_command(cl, out, err, progress_on_err);
  if (cl.command == "export") return export_command(cl, out, err);
  if (cl.command == "preview-sale") return preview_command(cl, out, err);
  return check_command(cl, out, err);
}

}  // namespace quorix::cli
