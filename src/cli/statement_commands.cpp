#include "cli/statement_commands.h"

#include <filesystem>

#include "cli/import_ofx.h"
#include "cli/reconcile.h"
#include "cli/values.h"
#include "data/ofx_statement.h"

namespace quorix::cli {

namespace {

// The statement read before the folder is opened; nothing when it cannot be, with the reason told.
std::optional<OfxStatement> read_statement(const std::string& who, const std::string& path,
                                           std::ostream& err) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    const InputFile input = read_input(path);  // its message for a folder, a device, a missing file
    err << who << (input.error.empty() ? path + " is not a regular file" : input.error) << "\n";
    return std::nullopt;
  }
  OfxRead read = read_ofx(path);
  if (!read.statement) {
    err << who << read.error << "\n";
    return std::nullopt;
  }
  return std::move(read.statement);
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
  const std::optional<OfxStatement> st = read_statement(who, cl.positional.at(0), err);
  if (!st) return kExitBadData;
  OpenedBook opened(cl, true, err, clock);
  if (!opened.book()) return kExitBadData;
  options.progress = progress;
  const OfxImportReport r = import_ofx(*opened.book(), *st, options);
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
