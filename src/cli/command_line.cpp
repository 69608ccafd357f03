/*
 * Turns the words typed after the program's name into a checked CommandLine, and supplies the
 * steps that commands share after that. Parsing comes first and touches no file: it throws Usage
 * on a wrong line. A command then reads its input or its sale from the options, and holds an
 * OpenedBook for as long as it needs the records. The later steps report on the error stream or in
 * their result instead of throwing Usage, so a caller has to test what it gets back.
 */
#include "cli/command_line.h"

#include <cstring>

#include "book/state/open_files.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "cli/values.h"
#include "data/data_files.h"
#include "data/output_file.h"
#include "data/visible_text.h"

namespace quorix::cli {

namespace fs = std::filesystem;

namespace {

// The options each command takes, and whether each takes a value.
const std::map<std::string, std::map<std::string, bool>> kOptions = {
    {"import",
     {{"--data", true},
      {"--skip-bad", false},
      {"--dry-run", false},
      {"--from", true},
      {"--symbol", true},
      {"--method", true}}},
    {"export", {{"--data", true}, {"--output", true}, {"--year", true}, {"--no-1099b", false}}},
    {"preview-sale",
     {{"--data", true}, {"--date", true}, {"--shares", true}, {"--amount", true}, {"--commission", true}}},
    {"check", {{"--data", true}, {"--against", true}, {"--symbol", true}}},
    {"chart", {{"--data", true}, {"--from", true}, {"--to", true}, {"--width", true}, {"--height", true}}},
    {"report",
     {{"--data", true},
      {"--year", true},
      {"--from", true},
      {"--to", true},
      {"--as-of", true},
      {"--output", true},
      {"--subtotal", false},
      {"--symbols", true},
      {"--date", true},
      {"--shares", true},
      {"--amount", true},
      {"--commission", true},
      {"--no-1099b", false}}},
};
// The fewest and the most arguments of each command (the sell report names its security too).
const std::map<std::string, std::pair<size_t, size_t>> kPositionals = {
    {"import", {1, 1}}, {"export", {1, 1}}, {"preview-sale", {1, 1}},
    {"check", {0, 0}},  {"report", {1, 2}}, {"chart", {1, 1}}};

}  // namespace

// Works in two passes, because whether a word takes the next one as its value depends on the
// command. The first pass finds the command and sets aside what follows it; the second judges
// those words by that command's table. So --data d export prices --output=x.csv gives the command
// export, the argument prices and two options.
CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  std::vector<std::string> rest;
  // --data may come before the command too.
  for (size_t i = 0; i < args.size(); ++i) {
    if (cl.command.empty() && args[i] == "--data") {
      if (i + 1 >= args.size()) throw Usage("--data needs a folder");
      if (cl.has("--data")) throw Usage("--data given twice");
      // Stored in the same map as the later options, so a second --data after the command meets
      // the "given twice" check below.
      cl.options["--data"] = args[++i];
    } else if (cl.command.empty() && !args[i].starts_with("-")) {
      cl.command = args[i];
    } else if (cl.command.empty()) {
      throw Usage("unknown option " + quoted_input(args[i]));
    } else {
      rest.push_back(args[i]);
    }
  }
  if (cl.command.empty()) throw Usage("no command given");
  const auto known = kOptions.find(cl.command);
  if (known == kOptions.end()) throw Usage("unknown command " + quoted_input(cl.command));
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& a = rest[i];
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so an unknown option beside --help is still refused; only the
      // count of arguments is waived.
      cl.help = true;
      continue;
    }
    // A word with a single dash, such as -5, is an argument here, and so is a bare --, which does
    // not end the options.
    if (!a.starts_with("--") || a == "--") {
      cl.positional.push_back(a);
      continue;
    }
    std::string name = a, value;
    // The first equals sign splits the word, so --symbol=ID=SYM gives the name --symbol and the
    // value ID=SYM.
    const size_t eq = a.find('=');
    const bool inline_value = eq != std::string::npos;
    if (inline_value) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    const auto opt = known->second.find(name);
    if (opt == known->second.end()) throw Usage("unknown option " + quoted_input(name));
    if (opt->second && !inline_value) {
      if (i + 1 >= rest.size()) throw Usage(name + " needs a value");
      // The next word is taken whatever it looks like, and skipped by the loop: --amount -5 gives
      // the value -5.
      value = rest[++i];
    } else if (!opt->second && inline_value) {
      throw Usage(name + " takes no value");
    }
    // --symbol may be given once for each security, its values kept one a line.
    if (name == "--symbol" && cl.options.contains(name)) {
      cl.options[name] += "\n" + value;
      continue;
    }
    if (cl.options.contains(name)) throw Usage(name + " given twice");
    cl.options[name] = value;
  }
  // Both tables must hold the same commands: one listed in kOptions alone would make at() throw
  // std::out_of_range, which is not a Usage.
  const auto [fewest, most] = kPositionals.at(cl.command);
  if (!cl.help && (cl.positional.size() < fewest || cl.positional.size() > most)) {
    throw Usage(cl.positional.size() < fewest ? "missing argument" : "too many arguments");
  }
  return cl;
}

// Each refusal writes its reason and returns with book_ still null, so callers must test book()
// before using it. The folder and its files are looked at first, then the guard against a second
// copy, and only then is a Book made.
OpenedBook::OpenedBook(const CommandLine& cl, bool creates, std::ostream& err,
                       const std::function<Date()>& clock) {
  std::error_code ec;
  dir_ = cl.has("--data") ? fs::path(cl.options.at("--data")) : fs::current_path(ec);
  // The first test of ec is for current_path, which sets it when the current folder cannot be had;
  // with --data it is still clear here.
  if (ec || !fs::is_directory(dir_, ec)) {
    err << "quorix: " << dir_.string() << " is not a folder\n";
    return;
  }
  if (!creates && !fs::exists(dir_ / SecRec::kFile, ec)) {
    err << "quorix: there are no QUORIX files in " << dir_.string() << "\n";
    return;
  }
  // A command that only reads may read a folder it cannot write, beside other readers.
  const bool read_only = !creates && !folder_writable(dir_);
  if (folder_in_use(dir_, read_only)) {
    err << "quorix: another copy of QUORIX is using " << dir_.string() << "; only one can use it at a time\n";
    return;
  }
  book_ = std::make_unique<Book>(dir_);
  // Must come after the Book is made, whose buffers it uses, and before open_book, so that the
  // files are opened through the replacement.
  if (read_only) book_->files = std::make_unique<DataFiles>(dir_, book_->buffers(), true);
  if (clock) book_->clock = clock;
  if (const std::string error = open_book(*book_); !error.empty()) {
    err << "quorix: " << error << "\n";
    // Makes book() return null, and keeps the destructor from closing files that did not open.
    book_.reset();
  }
}

OpenedBook::~OpenedBook() {
  if (book_) CLOSE_FILES(*book_);
}

// On a fault text stays unset, and that is what callers test; error then holds the whole message
// but for the command's name.
InputFile read_input(const fs::path& p) {
  InputFile in;
  FileRead r = read_regular_file(p);
  switch (r.fault) {
    case FileRead::kRead:
      in.text = std::move(r.text);
      break;
    case FileRead::kFolder:
      in.error = p.string() + " is a folder, not a file";
      break;
    case FileRead::kNotRegular:
      in.error = p.string() + " is not a regular file";
      break;
    case FileRead::kError:
      in.error = "cannot read " + p.string() + ": " + std::strerror(r.error);
      break;
  }
  return in;
}

std::optional<Sale> sale_options(const CommandLine& cl, const std::string& symbol, std::ostream& err,
                                 int& status) {
  const std::string who = "quorix " + cl.command + ": ";
  // The status is set ahead of each stage, so the early returns need not set it: 2 while an option
  // may be missing, 1 while a value may be bad, 0 once the sale is complete.
  status = kExitBadCommand;
  for (const char* required : {"--date", "--shares", "--amount"}) {
    if (!cl.has(required)) {
      err << who << required << " must be given\n";
      return std::nullopt;
    }
  }
  status = kExitBadData;
  Sale sale;
  sale.symbol = Str<5>(symbol);
  std::string error;
  const DateValue date = parse_cli_date(cl.options.at("--date"));
  const auto shares = parse_amount<Shares>(cl.options.at("--shares"), error);
  if (!date.error.empty() || !shares || shares->is_zero()) {
    err << who
        << (!date.error.empty() ? "--date: " + date.error
                                : "--shares: " + (error.empty() ? std::string("must not be 0") : error))
        << "\n";
    return std::nullopt;
  }
  const auto amount = parse_amount<Money>(cl.options.at("--amount"), error);
  // Without the option the commission is zero; one that is given but cannot be read leaves this
  // empty and is refused below, not taken as zero.
  const auto commission = cl.has("--commission") ? parse_amount<Comm>(cl.options.at("--commission"), error)
                                                 : std::optional<Comm>(Comm{});
  if (!amount || !commission || amount->is_zero()) {
    err << who << (!amount || amount->is_zero() ? "--amount: " : "--commission: ")
        << (error.empty() ? "must not be 0" : error) << "\n";
    return std::nullopt;
  }
  sale.date = date.date;
  sale.shares = *shares;
  sale.amount = *amount;
  sale.commission = Money(*commission);
  // The commission plays no part in the price: 1000 for 40 shares is 25 whatever the commission.
  // Zero shares were refused above, so the division has a divisor.
  sale.price = round4(amount->to_double() / shares->to_double());
  status = kExitOk;
  return sale;
}

}  // namespace quorix::cli
