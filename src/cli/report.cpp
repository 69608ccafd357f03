/*
 * Prints one report, chosen by name, to a file or to standard output. The name, the options it
 * takes, the sale's values and the output file are checked before the data folder is opened;
 * dates, year and securities are read after it. From there on a helper that cannot go on throws
 * Refused, which report_command turns into a message and an exit status. ReportJob carries the
 * choices to the report code, ReportState what one print leaves for the next and the sale being
 * listed. The text is built whole in memory first, so a refused report writes nothing.
 */
#include "cli/report.h"

#include <array>
#include <optional>
#include <set>

#include "book/reports/report_jobs.h"
#include "book/state/sell_methods.h"
#include "book/state/tags.h"
#include "book/trades/sales.h"
#include "book/trades/securities.h"
#include "cli/output.h"
#include "cli/values.h"
#include "data/visible_text.h"

namespace quorix::cli {

namespace {

// What a report takes besides --output and --data.
enum Takes : unsigned {
  // Each value is a bit of its own, so that a report's needs combine with | and are tested with &:
  // form-8949 takes 1 | 32 = 33.
  kNothing = 0,
  kYear = 1,       // --year: the tax year
  kRange = 2,      // --from and --to: the report date range
  kAsOf = 4,       // --as-of and --subtotal
  kSelection = 8,  // --symbols: the securities it covers (all without)
  kSale = 16,      // SYMBOL --date --shares --amount [--commission]
  kNo1099b = 32,   // --no-1099b: Form 8949 without Form 1099-B
};

struct ReportName {
  const char* name;
  int code;
  unsigned takes;
};

// The names are listed to the user in this order. The size is written out and must follow the
// rows: one too large leaves an entry with a null name, which find_name would compare against.
constexpr std::array<ReportName, 12> kNames{{
    {"broker", Report::kBroker, kNothing},
    {"summary", Report::kSummary, kRange | kSelection},
    {"portfolio", Report::kPortfolio, kAsOf},
    {"price-history", Report::kPriceHistory, kRange | kSelection},
    {"sell", Report::kSell, kSale},
    {"allocation", Report::kAllocation, kNothing},
    {"schedule-b", Report::kScheduleB, kYear},
    {"schedule-d", Report::kScheduleD, kYear},
    {"open-detail", Report::kOpenDetail, kRange | kSelection},
    {"closed-detail", Report::kClosedDetail, kRange | kSelection},
    {"distribution-detail", Report::kDistrDetail, kRange | kSelection},
    {"form-8949", Report::kForm8949, kYear | kNo1099b},
}};

// The match is exact, capitals included; null for an unknown name, else a pointer into the
// constant table.
const ReportName* find_name(const std::string& name) {
  for (const ReportName& n : kNames) {
    if (name == n.name) return &n;
  }
  return nullptr;
}

// The options of the command line that the report does not take, as one text ("" when none).
std::string unwanted(const CommandLine& cl, unsigned takes) {
  // An option missing from this list is never refused, so a new one that only some reports take
  // has to be added here.
  const std::pair<const char*, unsigned> options[] = {
      {"--year", kYear},     {"--from", kRange},        {"--to", kRange},        {"--as-of", kAsOf},
      {"--subtotal", kAsOf}, {"--symbols", kSelection}, {"--date", kSale},       {"--shares", kSale},
      {"--amount", kSale},   {"--commission", kSale},   {"--no-1099b", kNo1099b}};
  std::string out;
  for (const auto& [option, needs] : options) {
    // With the broker report and --year, 0 & 1 is 0 and the option is named; with schedule-b, 1 &
    // 1 lets it pass.
    if (cl.has(option) && (takes & needs) == 0) {
      if (!out.empty()) out += ", ";
      out += option;
    }
  }
  return out;
}

// Thrown by the helpers below and caught in report_command, which puts the command's name before
// the text. A helper called outside that try block would let it escape.
class Refused {
 public:
  Refused(int status, std::string text) : status(status), text(std::move(text)) {}
  int status;
  std::string text;
};

// The option must have been given: callers test for it first, as at() throws on a missing one.
Date date_option(const CommandLine& cl, const char* option) {
  const DateValue v = parse_cli_date(cl.options.at(option));
  if (!v.error.empty()) {
    std::string m = option;
    m += ": ";
    m += v.error;
    throw Refused(kExitBadData, m);
  }
  return v.date;
}

int year_option(const CommandLine& cl, Date today) {
  if (!cl.has("--year")) return to_ymd(today).year - 1;  // last year, as the tax-year dialog proposes
  const int year = tax_year_value(cl.options.at("--year"));
  // Zero stands for a text that is not an accepted tax year.
  if (year == 0) throw Refused(kExitBadData, kTaxYearError);
  return year;
}

// The report date range; both ends or neither, stored in order.
void range_options(const CommandLine& cl, ReportJob& job) {
  if (cl.has("--from") != cl.has("--to")) throw Refused(kExitBadCommand, "--from and --to go together");
  if (!cl.has("--from")) return;
  job.from = date_option(cl, "--from");
  job.to = date_option(cl, "--to");
  if (job.to < job.from) std::swap(job.from, job.to);
}

// Tags the securities of --symbols (every one without it); a symbol not on file is refused.
void select(Book& book, const CommandLine& cl) {
  // Old tags go first, so that the report covers just the securities chosen now.
  CLEAR_TAGS(book);
  if (!cl.has("--symbols")) {
    TAG_ALL(book);
    return;
  }
  // A set, so that a symbol named twice is looked up once: "AC, ACME,,AC" gives AC and ACME, the
  // blanks trimmed and the empty part dropped.
  std::set<std::string> wanted;
  std::string_view list = cl.options.at("--symbols");
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view one = trim(list.substr(0, comma));
    if (!one.empty()) wanted.emplace(one);
    // Past the last comma the whole rest is removed, which ends the loop.
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
  }
  if (wanted.empty()) throw Refused(kExitBadCommand, "--symbols names no security");
  for (const std::string& symbol : wanted) {
    SecRec key;
    key.SYMBOL = Str<5>(symbol);
    const Found<SecRec> f = book.data().sec.find(key);
    // The key holds five characters, so the record found is compared with the whole text typed: a
    // longer name must not pass for another security.
    if (!f || f.record.SYMBOL.str() != symbol) {
      std::string m = "--symbols: no security ";
      m += quoted_input(symbol);
      throw Refused(kExitBadData, m);
    }
    TAG_IT(book, f.pos);
  }
}

// The sale the sell report lists, matched to the lots under the security's own method.
struct SaleInProgress {
  Sale sale;
  SaleList list;
};
SaleInProgress matched_sale(Book& book, Sale sale) {
  SecRec key;
  key.SYMBOL = sale.symbol;
  const Found<SecRec> filed = book.data().sec.find(key);
  if (!filed || filed.record.SYMBOL != sale.symbol) {
    throw Refused(kExitBadData, no_security_text(std::string_view(quoted_input(sale.symbol.str()))));
  }
  // Set from the record whatever the sale held before, since the report lists the sale under the
  // security's own method.
  sale.method = filed.record.SELL_METHOD;
  if (is_method(sale.method, SellMethodKind::kId)) {
    throw Refused(kExitBadData,
                  "the security is sold by picked lots (ID), which only the sale form can pick");
  }
  book.SEC = filed.record;
  if (const Verdict refused = check_sale(book, sale, BackDatedDcat::kTold, SaleField::kShares))
    throw Refused(kExitBadData, refused->message);
  // Cleared so that the reason given when the match fails is this match's own.
  book.last_stop.clear();
  std::optional<SaleList> list = match_sale(book, sale);
  if (!list)
    throw Refused(kExitBadData, book.last_stop.empty() ? "the sale cannot be matched" : book.last_stop);
  return {sale, std::move(*list)};
}

// The report as a terminal shows it: lines end in CR LF, and a page begins with a form feed, as the closing
// line ends with one; any other control character came with a record and shows as an escape.
std::string for_terminal(std::string_view text) {
  if (shows_as_is(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const size_t end = text.find("\r\n");
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    // Only a form feed at either end of a line is kept; one in the middle is escaped with the
    // rest. A line that is a single form feed counts as opening, is then empty, and so is written
    // once, not twice.
    const bool opens = !line.empty() && line.front() == '\f';
    if (opens) line.remove_prefix(1);
    const bool closes = !line.empty() && line.back() == '\f';
    if (closes) line.remove_suffix(1);
    if (opens) out += '\f';
    out += visible_text(line);
    if (closes) out += '\f';
    // A last part without a line end gets none added.
    if (end != std::string_view::npos) out += "\r\n";
  }
  return out;
}

std::string print(Book& book, const ReportJob& job, ReportState& state) {
  std::string text;
  const ReportOutcome outcome = report_text(book, job, state, text);
  if (outcome.kind != ReportOutcome::Kind::kPrinted) throw Refused(kExitBadData, outcome.message);
  // A report may come back as printed and still have met a stop on the way; its text is then
  // dropped too.
  if (!book.last_stop.empty()) throw Refused(kExitBadData, book.last_stop);
  return text;
}

}  // namespace

const std::vector<std::string>& report_names() {
  // Built once, on the first call, from the same table find_name searches.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const ReportName& n : kNames) v.emplace_back(n.name);
    return v;
  }();
  return names;
}

int report_command(const CommandLine& cl, std::ostream& out, std::ostream& err, const Clock& clock,
                   bool out_is_terminal) {
  const std::string who = "quorix report: ";
  const ReportName* name = find_name(cl.positional.at(0));
  if (!name) {
    std::string all;
    for (const std::string& n : report_names()) {
      if (!all.empty()) all += ", ";
      all += n;
    }
    err << who << "unknown report " << quoted_input(cl.positional.at(0)) << " (" << all << ")\n";
    return kExitBadCommand;
  }
  if (const std::string extra = unwanted(cl, name->takes); !extra.empty()) {
    err << who << "the " << name->name << " report takes no " << extra << "\n";
    return kExitBadCommand;
  }
  // A second word must be there exactly when the report takes a sale: "sell" alone and "broker
  // ACME" are both refused.
  if ((cl.positional.size() == 2) != ((name->takes & kSale) != 0)) {
    err << who
        << (cl.positional.size() == 2 ? "only the sell report names a security"
                                      : "the sell report names the security sold")
        << "\n";
    return kExitBadCommand;
  }
  std::optional<Sale> sale;
  if (name->takes & kSale) {
    int status = kExitOk;
    // A failed reading has told its reason on `err` already, so only its status is passed on.
    sale = sale_options(cl, cl.positional.at(1), err, status);
    if (!sale) return status;
  }
  if (output_refused(cl, who, err)) return kExitBadData;
  OpenedBook opened(cl, false, err, clock);
  Book* book = opened.book();
  if (!book) return kExitBadData;

  std::string text;
  try {
    ReportJob job;
    job.device = kFileDevice;
    job.code = name->code;
    ReportState state;
    if (name->takes & kRange) range_options(cl, job);
    if (name->takes & kSelection) select(*book, cl);
    if (name->takes & kAsOf) {
      job.date = cl.has("--as-of") ? date_option(cl, "--as-of") : book->today();
      job.subtotal = cl.has("--subtotal");
    }
    // Needs no test of the report: unwanted() has already refused the option for those that do not
    // take it.
    job.no_1099b = cl.has("--no-1099b");
    if (name->takes & kYear) {
      // For the tax-year reports `date` holds the bare year, such as 2023, and not a day.
      job.date = year_option(cl, book->today());
      // Schedule D prints the capital-gain distributions that Schedule B adds up.
      if (name->code == Report::kScheduleD) {
        // The same job under another code. Its text is thrown away; what counts is what it leaves
        // in `state`, so it must run before the print below and share that state.
        ReportJob b = job;
        b.code = Report::kScheduleB;
        print(*book, b, state);
      }
    }
    // Declared out here because `state` keeps pointers into it, which must stay valid until the
    // last print is done.
    SaleInProgress in_progress;
    if (sale) {
      in_progress = matched_sale(*book, *sale);
      job.date = in_progress.sale.date;
      job.price = in_progress.sale.price.to_double();
      state.sale = &in_progress.sale;
      state.sale_list = &in_progress.list;
    }
    text = print(*book, job, state);
  } catch (const Refused& r) {
    err << who << r.text << "\n";
    return r.status;
  }
  // Only a terminal gets the escapes; a file or a pipe receives the report's bytes unchanged.
  if (!cl.has("--output") && out_is_terminal) text = for_terminal(text);
  return write_output(cl, who, text, out, err);
}

}  // namespace quorix::cli
