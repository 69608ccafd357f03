#include "cli/statement_commands.h"

#include <filesystem>
#include <optional>
#include <sstream>

#include "book/state/open_files.h"
#include "cli/import_ofx.h"
#include "cli/reconcile.h"
#include "cli/values.h"
#include "data/data_files.h"
#include "data/folder_files.h"
#include "data/ofx_statement.h"
#include "data/settings.h"

namespace quorix::cli {

namespace {

// The statement read before the folder is opened, or with `meanwhile` and `take` as read_ofx runs them;
// nothing when it cannot be read, with the reason told.
std::optional<OfxStatement> read_statement(const std::string& who, const std::string& path, std::ostream& err,
                                           const std::function<void()>& meanwhile = {},
                                           const OfxPartTaker& take = {}) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    const InputFile input = read_input(path);  // its message for a folder, a device, a missing file
    err << who << (input.error.empty() ? path + " is not a regular file" : input.error) << "\n";
    return std::nullopt;
  }
  OfxRead read = read_ofx(path, meanwhile, take);
  if (!read.statement) {
    err << who << read.error << "\n";
    return std::nullopt;
  }
  return std::move(read.statement);
}

// The files of the folder that are not there yet: those an open would create. Not the lock file, which
// stays once made: removing it could let two copies each lock a file of that name.
std::vector<std::filesystem::path> missing_files(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> missing;
  std::vector<std::string> names{kSettingsFile};
  for (const DataFileInfo& f : kDataFileTable) names.emplace_back(file_name(f.id));
  for (const std::string& name : names) {
    std::error_code ec;
    if (!std::filesystem::exists(dir / name, ec) && !ec) missing.push_back(dir / name);
  }
  return missing;
}

// The statement read and booked as it is read: the folder is opened while the parser works and each part's
// transactions booked as soon as it is in, all in one transaction. What the reading and the opening say is
// told as if the statement had been read first: a statement that cannot be read rolls back what was booked
// and takes away the files the open created, and a folder that cannot be opened is told only once the
// statement is known good.
struct StreamedImport {
  std::optional<OfxStatement> st;
  OfxImportReport report;
  bool opened = false;
};
StreamedImport read_and_import(const CommandLine& cl, const std::string& who, const OfxImportOptions& options,
                               std::ostream& err, const Clock& clock) {
  StreamedImport done;
  std::error_code ec;
  const std::filesystem::path dir =
      cl.has("--data") ? std::filesystem::path(cl.options.at("--data")) : std::filesystem::current_path(ec);
  std::vector<std::filesystem::path> created;
  std::ostringstream held;
  std::optional<OpenedBook> book;
  std::optional<OfxImportRun> run;
  auto open = [&] {
    created = missing_files(dir);
    book.emplace(cl, true, held, clock);
    if (book->book()) run.emplace(*book->book(), options);
  };
  auto take = [&](const OfxStatement& so_far, size_t first) {
    if (run) run->take(so_far, first);
  };
  done.st = read_statement(who, cl.positional.at(0), err, open, take);
  if (!done.st) {
    const bool had_book = book && book->book();
    run.reset();  // rolls back what was booked
    // While the folder is still held, so that no other copy can have opened what goes.
    for (const std::filesystem::path& p : had_book ? created : std::vector<std::filesystem::path>{}) {
      std::filesystem::remove(p, ec);
    }
    book.reset();
    return done;
  }
  if (!book) open();  // the statement named no account: nothing was taken
  if (!book->book()) {
    err << held.str();
    return done;
  }
  done.opened = true;
  done.report = run->finish(*done.st);
  return done;
}

bool symbol_options(const CommandLine& cl, std::map<std::string, std::string>& symbols,
                    const std::string& who, std::ostream& err) {
  const auto it = cl.options.find("--symbol");
  if (it == cl.options.end()) return true;
  // Repeated, the values are kept one a line.
  size_t at = 0;
  while (at <= it->second.size()) {
    size_t end = it->second.find('\n', at);
    if (end == std::string::npos) end = it->second.size();
    if (std::string error = parse_symbol_option(it->second.substr(at, end - at), symbols); !error.empty()) {
      err << who << error << "\n";
      return false;
    }
    at = end + 1;
  }
  return true;
}

void print_reconciled(const std::vector<Reconciled>& rows, std::ostream& out) {
  out << "Positions against the statement:\n";
  for (const std::string& line : reconcile_lines(rows)) out << "  " << line << "\n";
}

}  // namespace

bool named_as_statement(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".ofx" || ext == ".qfx";
}

int import_statement_command(const CommandLine& cl, std::ostream& out, std::ostream& err,
                             const std::function<void(size_t, size_t)>& progress, const Clock& clock) {
  const std::string who = "quorix import: ";
  OfxImportOptions options;
  options.skip_bad = cl.has("--skip-bad");
  options.dry_run = cl.has("--dry-run");
  if (!symbol_options(cl, options.symbols, who, err)) return kExitBadCommand;
  if (cl.has("--method")) options.method = cl.options.at("--method");
  if (cl.has("--from")) {
    const DateValue from = parse_cli_date(cl.options.at("--from"));
    if (!from.error.empty()) {
      err << who << "--from: " << from.error << "\n";
      return kExitBadCommand;
    }
    options.from = from.date;
  }
  // A dry run looks up the records like each event before anything is booked, and a progress bar needs
  // the count of events: both take the statement whole.
  std::optional<OfxStatement> st;
  OfxImportReport r;
  if (options.dry_run || progress) {
    st = read_statement(who, cl.positional.at(0), err);
    if (!st) return kExitBadData;
    OpenedBook opened(cl, true, err, clock);
    if (!opened.book()) return kExitBadData;
    options.progress = progress;
    r = import_ofx(*opened.book(), *st, options);
  } else {
    StreamedImport streamed = read_and_import(cl, who, options, err, clock);
    if (!streamed.st || !streamed.opened) return kExitBadData;
    st = std::move(streamed.st);
    r = std::move(streamed.report);
  }
  const ImportSummary& s = r.summary;
  for (const BadLine& bad : s.bad) err << who << describe(bad) << "\n";
  if (!s.failure.empty()) err << who << s.failure << "\n";
  if (!s.ok) {
    err << who << "nothing was written\n";
    return kExitBadData;
  }
  if (options.dry_run) {
    out << "Dry run: nothing is written. Would book:\n";
    for (const std::string& line : r.planned) out << "  " << line << "\n";
  }
  for (const std::string& note : s.notes) out << note << "\n";
  for (const std::string& note : r.notes) out << note << "\n";
  if (!r.skipped.empty()) out << "Not booked:\n";
  for (const std::string& line : r.skipped) out << "  " << line << "\n";
  out << "Transactions: " << st->transactions.size() << "\n";
  if (r.booked_before > 0) out << "Booked before: " << r.booked_before << "\n";
  if (r.before_from > 0) out << "Before " << iso_date(options.from) << ": " << r.before_from << "\n";
  out << (options.dry_run ? "Would write:  " : "Written:      ") << s.written;
  std::string kinds;
  for (const auto& [kind, n] : s.written_by_kind)
    kinds += (kinds.empty() ? "" : ", ") + kind + " " + std::to_string(n);
  if (!kinds.empty()) out << " (" << kinds << ")";
  out << "\nRefused:      " << s.bad.size() << "\n";
  if (!r.reconciled.empty()) print_reconciled(r.reconciled, out);
  return s.bad.empty() ? kExitOk : kExitBadData;
}

int check_against_command(const CommandLine& cl, std::ostream& out, std::ostream& err, const Clock& clock) {
  const std::string who = "quorix check: ";
  std::map<std::string, std::string> symbols;
  if (!symbol_options(cl, symbols, who, err)) return kExitBadCommand;
  const std::optional<OfxStatement> st = read_statement(who, cl.options.at("--against"), err);
  if (!st) return kExitBadData;
  if (st->positions.empty()) {
    err << who << "the statement holds no positions to check the holdings against\n";
    return kExitBadData;
  }
  OpenedBook opened(cl, false, err, clock);
  if (!opened.book()) return kExitBadData;
  const std::vector<Reconciled> rows = reconcile(*opened.book(), *st, symbols);
  print_reconciled(rows, out);
  int differ = 0;
  for (const Reconciled& row : rows) differ += row.differs;
  out << (differ == 0 ? std::string("The holdings agree with the statement.\n")
                      : std::to_string(differ) + " security(ies) differ.\n");
  return differ == 0 ? kExitOk : kExitBadData;
}

}  // namespace quorix::cli
