/*
 * Runs one command from its words to its exit status. The words are parsed first, and help, the
 * version and a wrong command line are answered without opening the data folder. Otherwise the
 * command's name picks a function, which checks its options, opens the book, hands it to the code
 * that does the work, and turns the result into messages and a status. Results go to one stream
 * and errors to the other, both given by the caller. An exception from a command is caught at the
 * outer level and becomes a message and a status too.
 */
#include "cli/commands.h"

#include <csignal>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <sstream>

#include "book/state/open_files.h"
#include "book/trades/sales.h"
#include "cli/chart.h"
#include "cli/check.h"
#include "cli/command_line.h"
#include "cli/export.h"
#include "cli/import.h"
#include "cli/output.h"
#include "cli/preview.h"
#include "cli/report.h"
#include "cli/session.h"
#include "cli/statement_commands.h"
#include "cli/values.h"
#include "data/data_files.h"
#include "data/ofx_statement.h"
#include "data/visible_text.h"

namespace quorix::cli {

namespace {

namespace fs = std::filesystem;

// Shown for --help alone. The parser does not read this text, so a new command or option has to be
// added here as well as to the tables it checks against.
constexpr const char* kUsage =
    "Usage: quorix                      the full-screen program, on the current folder\n"
    "       quorix COMMAND [options]    a command, without a terminal\n"
    "\n"
    "Commands:\n"
    "  import FILE.csv [--skip-bad] [--dry-run]\n"
    "                                   record the events of a CSV file\n"
    "  import FILE.ofx [--skip-bad] [--dry-run] [--from DATE]\n"
    "                  [--symbol ID=SYM]... [--method M]\n"
    "                                   book a broker's statement (OFX or QFX)\n"
    "  export KIND [--output FILE]      write records as CSV (securities, brokers, open-lots,\n"
    "                                   closed-lots, distributions, prices)\n"
    "  export form-8949|txf --year Y [--no-1099b]\n"
    "                                   a tax year's sales, wash sales adjusted, as CSV or TXF\n"
    "  preview-sale SYMBOL --date DATE --shares N --amount A [--commission C]\n"
    "                                   the sale under every sell method; nothing is written\n"
    "  check                            the files readable, the totals equal to their lots\n"
    "  check --against FILE.ofx         the open shares against a statement's positions\n"
    "  report NAME [options]            a report, as the Reports menu prints it to a file (portfolio,\n"
    "                                   broker, allocation, schedule-b, schedule-d, form-8949,\n"
    "                                   summary,\n"
    "                                   open-detail, closed-detail, distribution-detail,\n"
    "                                   price-history, sell)\n"
    "  chart SYMBOL | portfolio [--from DATE --to DATE] [--width N] [--height N]\n"
    "                                   the price chart of a security, or the portfolio value\n"
    "                                   month by month, as text\n"
    "\n"
    "Every command takes --data DIR (the data folder; the current folder by default).\n"
    "quorix COMMAND --help tells more; quorix --version the version.\n"
    "Exit status: 0 done, 1 bad input or data, 2 a wrong command line.\n";

// Needs an entry for every command the parser accepts, since --help looks its text up with at().
// The keys also serve to find the command in a line that could not be parsed.
const std::map<std::string, std::string> kCommandHelp = {
    {"import",
     "Usage: quorix import FILE.csv [--skip-bad] [--dry-run] [--data DIR]\n"
     "Records each line of the file in order, with the checks of its form. The first line names the\n"
     "columns; the column kind says what a line is: security, broker, buy, sell, distribution, price,\n"
     "split. Dates are yyyy-mm-dd or mm/dd/yyyy; decimals have a point.\n"
     "A bad line stops the import with its line, column and reason, and nothing is written.\n"
     "  --skip-bad   list the bad lines and write the good ones (exit status 1 when any was bad)\n"
     "  --dry-run    every check, and what would be written; nothing is written\n"
     "\n"
     "Usage: quorix import FILE.ofx [--skip-bad] [--dry-run] [--from DATE] [--symbol ID=SYM]...\n"
     "                              [--method M] [--data DIR]\n"
     "Books a broker's statement (OFX version 1 or 2, also named .qfx; found by its content): buys,\n"
     "sells under the security's method, dividends and capital gain distributions (reinvested or not),\n"
     "splits; commissions and fees go to the entry's commission. Securities and the broker it names\n"
     "are added when missing. Transfers, options, debt, margin interest, journal entries, return of\n"
     "capital and interest income are listed as not booked. Each transaction is booked once: the\n"
     "statement's transaction ids are kept, so a statement imported again books nothing new. When\n"
     "the statement holds positions, the open shares as of its date are shown beside them.\n"
     "  --dry-run        what would be booked and not booked, with the records on file that have the\n"
     "                   same security, date, shares and amount; nothing is written\n"
     "  --from DATE      only the transactions on or after DATE\n"
     "  --symbol ID=SYM  file the security with the id ID (a CUSIP) under SYM; repeatable\n"
     "  --method M       the sell method of a security the statement adds (FIFO without it)\n"},
    {"export",
     "Usage: quorix export KIND [--year Y] [--no-1099b] [--output FILE] [--data DIR]\n"
     "Writes one kind of record as CSV with a header row: securities (with the brokers they name),\n"
     "brokers, open-lots, closed-lots, distributions, prices. All but closed-lots are in the import's\n"
     "columns and can be imported again.\n"
     "  --output FILE   write to FILE instead of standard output\n"
     "  form-8949 --year Y [--no-1099b]   the year's sales as the rows of Form 8949, wash sales\n"
     "                  adjusted: symbol, description, date_acquired, date_sold, proceeds, cost, code,\n"
     "                  adjustment, gain, term, box\n"
     "  txf --year Y [--no-1099b]         the same rows as a TXF file (version 042) for tax software\n"
     "  --no-1099b      no Form 1099-B came: every sale in box C or F\n"},
    {"preview-sale",
     "Usage: quorix preview-sale SYMBOL --date DATE --shares N --amount A [--commission C] [--data DIR]\n"
     "Matches the sale to the security's open lots under every sell method it may take and prints the\n"
     "cost and gain of each. Nothing is written.\n"},
    {"report",
     "Usage: quorix report NAME [options] [--output FILE] [--data DIR]\n"
     "Prints a report as the Reports menu prints it to a file (lines ended by CR LF, pages by form\n"
     "feeds), to standard output or to FILE. The settings of the folder apply (lines per page, line\n"
     "drawing characters). Nothing is written to the folder.\n"
     "  portfolio [--as-of DATE] [--subtotal]      every security held; --subtotal: by broker\n"
     "  broker | allocation                        every broker with its securities; the value by type\n"
     "  schedule-b | schedule-d [--year Y]         a tax year's worksheet (last year without --year)\n"
     "  form-8949 [--year Y] [--no-1099b]          the year's sales box by box, wash sales adjusted;\n"
     "                                             --no-1099b: every sale in box C or F\n"
     "  summary | open-detail | closed-detail | distribution-detail | price-history\n"
     "      [--from DATE --to DATE] [--symbols S1,S2,...]\n"
     "                                             the securities named (all without --symbols),\n"
     "                                             over the date range (all dates without it)\n"
     "  sell SYMBOL --date DATE --shares N --amount A [--commission C]\n"
     "                                             the lots a sale would take under the security's\n"
     "                                             sell method; nothing is written\n"},
    {"chart",
     "Usage: quorix chart SYMBOL | portfolio [--from DATE --to DATE] [--width N] [--height N] [--data DIR]\n"
     "Draws as text what the full-screen program charts. SYMBOL: the security's prices over the dates\n"
     "(all without --from and --to), its high and low (H, L), each lot bought (B) and sold (S, X for\n"
     "both on one day) and the average cost of its open shares as a level. portfolio: the value of the\n"
     "open holdings at the end of each month beside their cost.\n"
     "  --width N    the widest line, labels included (20 to 1000; 80 by default)\n"
     "  --height N   the rows of the plot (2 to 100; 15 by default)\n"
     "Eighth blocks and line characters when the folder's \"Line Draw Chars\" is Y and the locale is\n"
     "UTF-8, plain ASCII otherwise; colours only on a terminal. Nothing is written.\n"},
    {"check",
     "Usage: quorix check [--data DIR]\n"
     "       quorix check --against FILE.ofx [--symbol ID=SYM]... [--data DIR]\n"
     "Reads every file, compares each security's open totals with the sums over its open lots,\n"
     "looks for lots and splits whose security is missing and for texts that no form could have typed\n"
     "(control characters, bytes that are not UTF-8). Exit status 1 when anything is off. Nothing is\n"
     "written.\n"
     "  --against FILE.ofx   instead: each security of the statement's positions, its open shares on\n"
     "                       file as of the statement's date beside the broker's units; exit status 1\n"
     "                       when any differ\n"},
};

// Redrawn in place about a hundred times over a large file.
std::function<void(size_t, size_t)> progress_bar(std::ostream& err) {
  // The function returned keeps its own last percentage, which starts at -1 so that the first call
  // draws even at 0. It holds a reference to the stream, which must outlive it.
  return [&err, last = -1](size_t done, size_t total) mutable {
    // A total of 0 is divided as 1, which avoids a division by zero. Rounding down keeps 199 of
    // 200 at 99, so for a larger total 100 is first reached when all is done, and the early return
    // below cannot swallow the newline that ends the bar.
    const int percent = static_cast<int>(done * 100 / (total == 0 ? 1 : total));
    if (percent == last) return;
    last = percent;
    std::string bar = "\rImporting [";
    // The bar is 40 cells wide: 50 of 200 is 25 percent, which fills 25 * 40 / 100 = 10 of them.
    // The carriage return in front makes each drawing cover the one before.
    for (int i = 0; i < 40; ++i) bar += i < percent * 40 / 100 ? '#' : ' ';
    bar += "] ";
    bar += std::to_string(percent);
    bar += '%';
    // Only the finished bar ends its line. One that stops early leaves the cursor on it, which
    // import_command makes good before it prints messages.
    if (done == total) bar += '\n';
    err << bar << std::flush;
  };
}

// Reads the input, then decides between a broker's statement and a CSV file; the statement goes to
// its own command with the same progress function. For a CSV file the options are checked before
// the folder is opened, and the import's summary decides what is printed. Status 0 means that no
// line was bad.
int import_command(const CommandLine& cl, std::ostream& out, std::ostream& err, bool progress,
                   const Clock& clock) {
  // Read whole before the folder is opened, so that a slow or endless input never holds the folder.
  const InputFile input = read_input(cl.positional.at(0));
  if (!input.text) {
    err << "quorix import: " << input.error << "\n";
    return kExitBadData;
  }
  const std::string& text = *input.text;
  // A bar only where someone watches it, and only when the wait is long enough to want one.
  constexpr size_t kLargeFile = 1 << 20;
  bool halfway = false;  // a bar drawn and not finished: the messages begin on a line of their own
  std::function<void(size_t, size_t)> bar;
  if (progress && text.size() >= kLargeFile) {
    // Wraps the drawing to record whether the bar is still unfinished. It refers to the local
    // variable halfway, so it must not be kept beyond this call. For a smaller input, or without
    // progress, bar stays an empty std::function, which throws when called, so whoever receives it
    // has to test it first.
    bar = [bar = progress_bar(err), &halfway](size_t done, size_t total) mutable {
      halfway = done < total;
      bar(done, total);
    };
  }
  // Either the content or the name is enough: a file named as a statement goes this way even when
  // its content does not look like one, and is not tried as CSV.
  if (looks_like_ofx(text) || named_as_statement(cl.positional.at(0))) {
    const int status = import_statement_command(cl, out, err, bar, clock);
    if (halfway) err << "\n";
    return status;
  }
  // The parser has one option table for both forms of import and lets these through; only here is
  // it known that the file is CSV. Refusing them keeps a --from date from being silently ignored.
  for (const char* only : {"--from", "--symbol", "--method"}) {
    if (cl.has(only)) {
      err << "quorix import: " << only << " is only for a broker's statement (OFX)\n";
      return kExitBadCommand;
    }
  }
  // The true says that this command may create the files, so a folder without any is accepted, and
  // the folder is not opened read-only.
  OpenedBook opened(cl, true, err, clock);
  if (!opened.book()) return kExitBadData;
  ImportOptions options;
  options.skip_bad = cl.options.contains("--skip-bad");
  options.dry_run = cl.options.contains("--dry-run");
  options.progress = bar;
  const ImportSummary s = import_csv(*opened.book(), text, options);
  if (halfway) err << "\n";
  // Told before the result is judged, because bad lines can come with a failed import and also,
  // under --skip-bad, with one that went through.
  for (const BadLine& bad : s.bad) err << "quorix import: " << describe(bad) << "\n";
  if (!s.failure.empty()) err << "quorix import: " << s.failure << "\n";
  // A failed import ends here, so the counts below are printed only for one that succeeded.
  if (!s.ok) {
    err << "quorix import: nothing was written\n";
    return kExitBadData;
  }
  for (const std::string& note : s.notes) out << note << "\n";
  out << "Lines read: " << s.read << "\nWritten:    " << s.written;
  std::string kinds;
  // Builds the part in brackets, as in "Written:    12 (buy 10, sell 2)"; with no kinds the
  // brackets are left out.
  for (const auto& [kind, n] : s.written_by_kind) {
    if (!kinds.empty()) kinds += ", ";
    kinds += kind;
    kinds += ' ';
    kinds += std::to_string(n);
  }
  if (!kinds.empty()) out << " (" << kinds << ")";
  out << "\nSkipped:    " << s.bad.size() << "\n";
  if (options.dry_run) out << "Dry run: nothing was written.\n";
  // Skipped lines give status 1 even though the good ones were written, so a script can tell a
  // partial import from a full one.
  return s.bad.empty() ? kExitOk : kExitBadData;
}

// Settles the kind, the options and the output before opening the book, then has the whole export
// made in memory and passes it on only when it succeeded. Tax exports and plain ones differ in
// their options and in the function called, and share the rest.
int export_command(const CommandLine& cl, std::ostream& out, std::ostream& err, const Clock& clock,
                   bool out_is_terminal) {
  const std::string& kind = cl.positional.at(0);
  bool known = false, tax = false;
  // The kinds come from the exporters' own lists, so a new one is accepted here without a change;
  // the names in the message below are written by hand and must be kept in step.
  for (const std::string& k : export_kinds()) known = known || k == kind;
  for (const std::string& k : tax_export_kinds()) tax = tax || k == kind;
  const std::string who = "quorix export: ";
  if (!known && !tax) {
    err << who << "unknown kind " << quoted_input(kind)
        << " (securities, brokers, open-lots, closed-lots, distributions, prices, form-8949, txf)\n";
    return kExitBadCommand;
  }
  TaxExport options;
  if (tax) {
    // The parser takes --year as optional for every kind, so the need for it is checked here. A
    // missing year is a wrong command line, status 2, while one that cannot be used is bad data,
    // status 1.
    if (!cl.has("--year")) {
      err << who << kind << " needs --year\n";
      return kExitBadCommand;
    }
    options.year = tax_year_value(cl.options.at("--year"));
    // Zero is the mark of a year that was not accepted, so it can never stand for a real one.
    if (options.year == 0) {
      err << who << kTaxYearError << "\n";
      return kExitBadData;
    }
    // The option's presence is all that counts, since the parser stores a flag with an empty
    // value.
    options.no_1099b = cl.has("--no-1099b");
  } else if (cl.has("--year") || cl.has("--no-1099b")) {
    err << who << "only form-8949 and txf take --year and --no-1099b\n";
    return kExitBadCommand;
  }
  if (output_refused(cl, who, err)) return kExitBadData;
  OpenedBook opened(cl, false, err, clock);
  if (!opened.book()) return kExitBadData;
  // Collected in memory so that an export failing part way prints none of its rows and never
  // reaches write_output.
  std::ostringstream text;
  // With --output the text goes to a file, so it is made as for a file even when the command was
  // started from a terminal.
  const bool terminal = out_is_terminal && !cl.options.contains("--output");
  const std::string error = tax ? export_tax(*opened.book(), kind, options, text, terminal)
                                : export_csv(*opened.book(), kind, text, terminal);
  if (!error.empty()) {
    err << who << error << "\n";
    return kExitBadData;
  }
  return write_output(cl, who, text.str(), out, err);
}

// The sale is read from the options first, so a wrong command line is told without opening the
// folder. The status then comes from sale_options: 2 when a required option is missing, 1 when a
// value is bad.
int preview_command(const CommandLine& cl, std::ostream& out, std::ostream& err, const Clock& clock) {
  int status = kExitOk;
  const std::optional<Sale> sale = sale_options(cl, cl.positional.at(0), err, status);
  if (!sale) return status;
  OpenedBook opened(cl, false, err, clock);
  if (!opened.book()) return kExitBadData;
  // print_preview returns the reason of a refusal, and an empty text means that the preview was
  // printed.
  if (const std::string refused = print_preview(*opened.book(), *sale, out); !refused.empty()) {
    err << "quorix preview-sale: " << refused << "\n";
    return kExitBadData;
  }
  return kExitOk;
}

// Two checks share the name: with --against the open shares are compared with a statement and the
// folder's own check is not run. Without it, --symbol has nothing to apply to and is refused.
int check_command(const CommandLine& cl, std::ostream& out, std::ostream& err, const Clock& clock) {
  if (cl.has("--against")) return check_against_command(cl, out, err, clock);
  if (cl.has("--symbol")) {
    err << "quorix check: --symbol goes with --against\n";
    return kExitBadCommand;
  }
  OpenedBook opened(cl, false, err, clock);
  if (!opened.book()) return kExitBadData;
  const CheckReport report = check_book(*opened.book());
  for (const std::string& line : report.lines) out << "checked " << line << "\n";
  // Problems are the result asked for, so they go to the output with the checked lines and not to
  // the error stream; the exit status tells a script that there were some.
  for (const std::string& p : report.problems) out << "PROBLEM: " << p << "\n";
  out << (report.problems.empty() ? "All is well.\n"
                                  : std::to_string(report.problems.size()) + " problem(s) found.\n");
  return report.problems.empty() ? kExitOk : kExitBadData;
}

// The last line needs no test because the parser lets six names through and the five others are
// handled above it. A command added to the parser but not here would run the check instead.
int run(const CommandLine& cl, std::ostream& out, std::ostream& err, bool progress_on_err, const Clock& clock,
        bool out_is_terminal) {
  if (cl.command == "import") return import_command(cl, out, err, progress_on_err, clock);
  if (cl.command == "export") return export_command(cl, out, err, clock, out_is_terminal);
  if (cl.command == "preview-sale") return preview_command(cl, out, err, clock);
  if (cl.command == "report") return report_command(cl, out, err, clock, out_is_terminal);
  if (cl.command == "chart") return chart_command(cl, out, err, clock, out_is_terminal);
  return check_command(cl, out, err, clock);
}

}  // namespace

// The steps go from the cheapest to the one that needs data: the general help and the version, the
// parse, the command's own help, then the command itself. Only the last can open the data folder,
// so all help works in any folder.
int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool progress_on_err, const Clock& clock, bool out_is_terminal) {
  // Only a lone word counts here. With a command beside it, --help goes through the parser and
  // gives that command's text.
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
    cl = parse_command_line(args);
  } catch (const Usage& u) {
    // The parse threw before cl was assigned, so the command is looked for again among the raw
    // words. For export --bogus the hint names export; when no word is a command it points to the
    // general help.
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
  // Tested before anything uses the arguments, because with --help the parser lets their count be
  // wrong, and a command reading its first one would find none.
  if (cl.help) {
    out << kCommandHelp.at(cl.command);
    return kExitOk;
  }
  // A write past the file-size limit (ulimit -f) then fails with EFBIG and is told, instead of the signal
  // ending the command without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // Every command ends with a message and a status, never by an exception; the files are closed on the way.
  const std::string who = "quorix " + cl.command + ": ";
  try {
    // A command holds its OpenedBook as a local object, so an exception caught here has already
    // run the destructor that closes the files. Left uncaught, it might end the program without
    // doing so.
    return run(cl, out, err, progress_on_err, clock, out_is_terminal);
  } catch (const std::bad_alloc&) {
    // Must stand before the handler for std::exception, from which bad_alloc derives; after it,
    // this message would never be used.
    err << who << "not enough memory\n";
  } catch (const std::exception& e) {
    err << who << e.what() << "\n";
  } catch (...) {
    err << who << "stopped by an unexpected error\n";
  }
  // Reached only from the handlers above, so any exception ends as status 1; status 2 is kept for
  // a wrong command line.
  return kExitBadData;
}

}  // namespace quorix::cli
