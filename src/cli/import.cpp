#include "cli/import.h"

#include <optional>

#include "book/prices/price_entry.h"
#include "book/prices/prices.h"
#include "book/state/checks.h"
#include "book/state/sell_methods.h"
#include "book/state/transactions.h"
#include "book/state/types.h"
#include "book/trades/brokers.h"
#include "book/trades/categories.h"
#include "book/trades/category_migration.h"
#include "book/trades/distributions.h"
#include "book/trades/purchases.h"
#include "book/trades/sales.h"
#include "book/trades/securities.h"
#include "book/trades/splits.h"
#include "cli/csv.h"
#include "cli/session.h"
#include "cli/values.h"
#include "data/database.h"
#include "data/entry_text.h"
#include "data/transaction.h"
#include "data/visible_text.h"

namespace quorix::cli {

namespace {

constexpr const char* kImportStop = "Import : ";

const std::vector<std::string> kColumns = {"kind",         "symbol",
                                           "date",         "shares",
                                           "price",        "amount",
                                           "commission",   "notes",
                                           "name",         "type",
                                           "method",       "broker",
                                           "account",      "ira",
                                           "div_per_year", "distribution_type",
                                           "per_share",    "reinvest_price",
                                           "old_shares",   "new_shares",
                                           "lots",         "short_term_first",
                                           "address1",     "address2",
                                           "city",         "state",
                                           "zip",          "phone"};

struct KindColumns {
  const char* kind;
  std::vector<std::string> used;
};
const KindColumns kKinds[] = {
    {"security",
     {"symbol", "name", "broker", "account", "type", "div_per_year", "method", "ira", "date", "price"}},
    {"broker", {"name", "address1", "address2", "city", "state", "zip", "phone"}},
    {"buy", {"symbol", "date", "shares", "price", "amount", "commission", "notes"}},
    {"sell",
     {"symbol", "date", "method", "shares", "price", "amount", "commission", "notes", "lots",
      "short_term_first"}},
    {"distribution",
     {"symbol", "date", "distribution_type", "amount", "per_share", "notes", "reinvest_price"}},
    {"price", {"symbol", "date", "price"}},
    {"split", {"symbol", "date", "old_shares", "new_shares"}},
};

// The columns whose form fields turn letters into capitals as they are typed.
bool capitals(const std::string& column) {
  return column == "symbol" || column == "type" || column == "method" || column == "distribution_type";
}

// A line refused: the column at fault (none for the line as a whole) and why.
struct Refused {
  std::string column;
  std::string reason;
};

[[noreturn]] void refuse(const std::string& column, const std::string& reason) {
  throw Refused{column, reason};
}

// Where each of kColumns stands among a line's fields (npos: not in the header).
std::vector<size_t> fields_of(const std::map<std::string, size_t>& columns) {
  std::vector<size_t> at(kColumns.size(), std::string::npos);
  for (size_t i = 0; i < kColumns.size(); ++i) {
    if (const auto it = columns.find(kColumns[i]); it != columns.end()) at[i] = it->second;
  }
  return at;
}

// A cell the line needs is blank.
[[noreturn]] void refuse_blank(const std::string& column) {
  refuse(column, "must be given");
}

// One event line, read through its header.
class Line {
 public:
  Line(Book& book, const std::vector<std::string>& fields, const std::map<std::string, size_t>& columns,
       const std::vector<size_t>& at)
      : book_(book), fields_(fields), columns_(columns), at_(at) {}

  std::string cell(const std::string& column) const { return std::string(view(column)); }
  bool given(const std::string& column) const { return !view(column).empty(); }
  // The cell of kColumns[i], without a copy.
  bool given_at(size_t i) const { return at_[i] < fields_.size() && !trim(fields_[at_[i]]).empty(); }
  std::string_view view(const std::string& column) const {
    const auto it = columns_.find(column);
    if (it == columns_.end() || it->second >= fields_.size()) return {};
    return trim(fields_[it->second]);
  }

  // As the form's field would hold it: its capitals made, then refused unless the field could take it.
  template <size_t N>
  Str<N> text(const std::string& column, bool required = false) const {
    const std::string t = capitals(column) ? entry_capitals(cell(column)) : cell(column);
    if (const Verdict v = check_entry_text(column, t, N)) refuse(v->field, v->message);
    const Str<N> s(t);
    if (required && s.empty()) refuse_blank(column);
    return s;
  }

  Date date(const std::string& column) const {
    const std::string t = cell(column);
    if (t.empty()) refuse_blank(column);
    const DateValue v = parse_cli_date(t);
    if (!v.error.empty()) refuse(column, v.error);
    return v.date;
  }

  // Blank gives nullopt; a value must not be 0 when `nonzero`.
  template <class D>
  std::optional<D> number(const std::string& column, bool nonzero) const {
    const std::string t = cell(column);
    if (t.empty()) return std::nullopt;
    std::string error;
    const std::optional<D> v = parse_amount<D>(t, error);
    if (!v) refuse(column, error);
    if (nonzero && v->is_zero()) refuse(column, "must not be 0");
    return v;
  }
  template <class D>
  D required(const std::string& column) const {
    const std::optional<D> v = number<D>(column, true);
    if (!v) refuse_blank(column);
    return *v;
  }

  bool yes_no(const std::string& column, bool blank_is_no) const {
    const std::string t = cell(column);
    if (t == "Y" || t == "y") return true;
    if (t == "N" || t == "n" || (t.empty() && blank_is_no)) return false;
    refuse(column, "must be Y or N");
  }

  // The security filed under the line's symbol.
  Found<SecRec> security() const {
    Found<SecRec> f;
    if (const Verdict v = check_security_filed(book_, text<5>("symbol", true), f)) {
      refuse("symbol", v->field.empty() ? v->message : v->message + " (add it with a security line first)");
    }
    return f;
  }

 private:
  Book& book_;
  const std::vector<std::string>& fields_;
  const std::map<std::string, size_t>& columns_;
  const std::vector<size_t>& at_;
};

// An entry refused by its check or its write: at its field, with its message.
void refuse_unless(const Written& w) {
  if (!w) refuse(w.refused->field, w.refused->message);
}

void import_security(Book& book, const Line& line, ImportSummary& summary, int n) {
  SecurityEntry entry;
  SecRec& s = entry.typed;
  s.SYMBOL = line.text<5>("symbol", true);
  s.NAME = line.text<25>("name", true);
  s.BROKER = line.text<30>("broker", true);
  s.ACCT_NO = line.text<20>("account");
  s.TYPE = line.text<4>("type", true);
  if (const auto divs = line.number<Dec<3, 0>>("div_per_year", false)) {
    s.DIV_PER_YEAR = static_cast<int16_t>(divs->units());
  }
  s.SELL_METHOD = line.text<4>("method", true);
  s.IRA = line.yes_no("ira", false) ? "Y" : "N";
  if (const Verdict v = check_security(book, entry)) {
    const bool broker = v->field == security_field_name(SecurityField::kBroker);
    refuse(v->field, broker ? v->message + " (add it with a broker line first)" : v->message);
  }
  if (CAT_METHOD(s.SELL_METHOD)) CLR_SOLD(s);
  SecurityEdit edit;
  edit.action = kAdd;
  edit.categories_from_first_entry = true;
  if (line.given("date") || line.given("price")) {
    edit.price_date = line.date("date");
    edit.price = line.required<Price>("price");
  }
  book.SEC = s;
  bool left_out = false;
  refuse_unless(write_security(book, edit, {}, &left_out));
  if (left_out) {
    summary.notes.push_back("line " + std::to_string(n) + ": " +
                            price_left_out_text(book.settings.history_interval));
  }
  if (is_method(s.SELL_METHOD, SellMethodKind::kDcat)) book.dcat_in_use = true;
}

void import_broker(Book& book, const Line& line) {
  BrkRec b;
  b.NAME = line.text<30>("name", true);
  if (const Verdict v = check_broker_name(book, b.NAME, 0)) refuse(v->field, v->message);
  b.ADDRESS1 = line.text<30>("address1");
  b.ADDRESS2 = line.text<30>("address2");
  b.CITY = line.text<15>("city");
  b.STATE = line.text<2>("state");
  b.ZIP = line.text<10>("zip");
  b.PHONE = line.text<12>("phone");
  book.BRK = b;
  refuse_unless(write_broker(book, kAdd, 0, Str<30>()));
}

// The amount of a trade: as given, or price x shares as the forms propose it.
Money trade_amount(const Line& line, Shares shares, Price price) {
  if (const auto given = line.number<Money>("amount", true)) return *given;
  Money amount;
  if (const Verdict v = propose_trade_amount(shares, price, amount)) refuse(v->field, v->message);
  return amount;
}

void import_buy(Book& book, const Line& line) {
  Found<SecRec> filed = line.security();
  Purchase p;
  p.action = kAdd;
  p.lot.SYMBOL = line.text<5>("symbol", true);
  p.lot.DATE = line.date("date");
  p.lot.SHARES = line.required<Shares>("shares");
  p.lot.PRICE = line.required<Price>("price");
  p.lot.AMT = trade_amount(line, p.lot.SHARES, p.lot.PRICE);
  p.lot.COMM = line.number<Comm>("commission", false).value_or(Comm{});
  p.lot.NOTES = line.text<20>("notes");
  if (const Verdict v = check_purchase(book, p, BackDatedDcat::kRefused)) refuse(v->field, v->message);
  // The lot is costed and categorised as of its own date.
  refuse_unless(written_by(book, [&] { return categories_for_entry(book, filed, p.lot.DATE); }));
  refuse_unless(write_purchase(book, p));
}

// "2024-01-05:10;2024-03-01:5": each open lot of the symbol by its purchase date (lots of one date in the
// order they were bought) and the shares taken from it.
std::vector<Pick> picks_of(Book& book, const Line& line, const Str<5>& symbol) {
  std::vector<Pick> picks;
  const std::string text = line.cell("lots");
  if (text.empty()) refuse("lots", "the method ID sells the lots named here: purchase-date:shares;...");
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view item = trim(std::string_view(text).substr(at, end - at));
    at = end + 1;
    if (item.empty()) continue;
    const size_t colon = item.find(':');
    if (colon == std::string_view::npos) refuse("lots", quoted_input(item) + " is not purchase-date:shares");
    const DateValue d = parse_cli_date(trim(item.substr(0, colon)));
    if (!d.error.empty()) refuse("lots", quoted_input(item) + ": " + d.error);
    std::string error;
    const std::optional<Shares> shares = parse_amount<Shares>(trim(item.substr(colon + 1)), error);
    if (!shares) refuse("lots", quoted_input(item) + ": " + error);
    if (shares->is_zero()) refuse("lots", quoted_input(item) + ": no shares");
    OpnRec from;
    from.SYMBOL = symbol;
    from.DATE = d.date;
    std::optional<Pick> found;
    bool date_held = false;
    Shares held;
    const Rc rc = book.data().opn.walk(from, true, [&](const OpnRec& lot, int64_t pos) {
      if (lot.SYMBOL != symbol || lot.DATE != d.date) return false;
      date_held = true;
      for (const Pick& p : picks) {
        if (p.lot_pos == pos) return true;
      }
      held = lot.SHARES;
      if (*shares <= lot.SHARES) found = Pick{pos, *shares};
      return false;
    });
    if (rc == Rc::kError) refuse("lots", "Open : " + book.data().opn.error());
    if (!date_held) refuse("lots", "no open lot of " + symbol.str() + " bought on " + iso_date(d.date));
    if (!found) {
      refuse("lots", held.is_zero() ? "the lots bought on " + iso_date(d.date) + " are named already"
                                    : "the lot bought on " + iso_date(d.date) + " holds " + held.to_string() +
                                          " shares");
    }
    picks.push_back(*found);
  }
  return picks;
}

void import_sell(Book& book, const Line& line) {
  const Found<SecRec> filed = line.security();
  const SecRec& sec = filed.record;
  Sale s;
  s.symbol = sec.SYMBOL;
  s.date = line.date("date");
  s.method = line.given("method") ? line.text<4>("method") : sec.SELL_METHOD;
  // The method first: whether lots are named depends on it.
  if (const Verdict v = check_sale(book, s, BackDatedDcat::kRefused, SaleField::kMethod))
    refuse(v->field, v->message);
  const bool id = is_method(s.method, SellMethodKind::kId);
  Shares picked;
  if (id) {
    s.picks = picks_of(book, line, s.symbol);
    for (const Pick& p : s.picks) picked += p.shares;
  } else if (line.given("lots")) {
    refuse("lots", "lots are named only for the method ID");
  }
  s.shares = id && !line.given("shares") ? picked : line.required<Shares>("shares");
  if (is_method(s.method, SellMethodKind::kDcat)) {
    s.short_term_first = line.yes_no("short_term_first", true);
  } else if (line.given("short_term_first")) {
    refuse("short_term_first", "only for the method DCAT");
  }
  s.price = line.required<Price>("price");
  s.amount = trade_amount(line, s.shares, s.price);
  s.commission = Money(line.number<Comm>("commission", false).value_or(Comm{}));
  s.notes = line.text<20>("notes");
  refuse_unless(enter_sale(book, s));
  if (is_method(s.method, SellMethodKind::kDcat)) book.dcat_in_use = true;
}

void import_distribution(Book& book, const Line& line) {
  Found<SecRec> filed = line.security();
  Distribution entry{kAdd, DisRec{}, 0};
  DisRec& d = entry.dis;
  d.SYMBOL = filed.record.SYMBOL;
  d.DATE = line.date("date");
  d.TYPE = line.given("distribution_type") ? line.text<4>("distribution_type") : Str<4>(kDividendType);
  d.AMT = line.required<Money>("amount");
  if (const auto given = line.number<Price>("per_share", false)) {
    d.PER_SHARE = *given;
  } else {
    const std::optional<Price> per_share = per_share_amount(d.TYPE, d.AMT, filed.record.OPN_SHARES);
    if (!per_share) refuse("amount", kPerShareTooLarge);
    d.PER_SHARE = *per_share;
  }
  d.NOTES = line.text<20>("notes");
  if (const Verdict v = check_distribution(book, entry)) refuse(v->field, v->message);
  std::optional<Purchase> reinvested;
  if (line.given("reinvest_price")) {
    const Price price = line.required<Price>("reinvest_price");
    if (const Verdict v = check_reinvestment(d, price)) refuse(v->field, v->message);
    reinvested = Purchase{kReinvest, *reinvestment_lot(d, price), OpnRec{}, 0};
    // Its lot is costed and categorised as of the distribution's date.
    if (const Verdict v = check_purchase(book, *reinvested, BackDatedDcat::kRefused, PurchaseField::kDate))
      refuse(v->field, v->message);
    refuse_unless(written_by(book, [&] { return categories_for_entry(book, filed, d.DATE); }));
  }
  // The distribution and its reinvestment stand or fall together.
  refuse_unless(written_by(book, [&] {
    return write_group(book, kImportStop, [&] {
      if (!write_distribution(book, entry)) return false;
      return !reinvested || static_cast<bool>(write_purchase(book, *reinvested));
    });
  }));
}

void import_price(Book& book, const Line& line, ImportSummary& summary, int n) {
  const Found<SecRec> filed = line.security();
  PriceTyped entry;
  entry.symbol = filed.record.SYMBOL;
  entry.date = line.date("date");
  entry.price = line.required<Price>("price");
  if (const Verdict v = check_price(entry)) refuse(v->field, v->message);
  PriceEntered e;
  refuse_unless(write_price(book, entry, e));
  if (e.left_out) {
    summary.notes.push_back("line " + std::to_string(n) + ": " +
                            price_left_out_text(book.settings.history_interval));
  }
}

void import_split(Book& book, const Line& line) {
  const Found<SecRec> filed = line.security();
  StockSplit split;
  split.symbol = filed.record.SYMBOL;
  split.date = line.date("date");
  split.old_shares = line.required<SplitRatio>("old_shares");
  split.new_shares = line.required<SplitRatio>("new_shares");
  if (const Verdict v = check_split(book, split)) refuse(v->field, v->message);
  refuse_unless(split_security(book, split));
}

// Refused unless every cell the kind does not use is blank: a value there was meant for something.
const KindColumns& kind_of(const Line& line) {
  const std::string_view kind = line.view("kind");
  for (const KindColumns& k : kKinds) {
    if (kind != k.kind) continue;
    for (size_t i = 0; i < kColumns.size(); ++i) {
      const std::string& c = kColumns[i];
      if (c == "kind" || !line.given_at(i)) continue;
      bool used = false;
      for (const std::string& u : k.used) used = used || u == c;
      if (!used) refuse(c, "not used by a " + std::string(kind) + " line");
    }
    return k;
  }
  if (kind.empty()) refuse_blank("kind");
  refuse("kind", "unknown kind " + quoted_input(std::string(kind)) +
                     " (security, broker, buy, sell, distribution, price, split)");
}

void import_line(Book& book, const Line& line, ImportSummary& summary, int n) {
  const std::string kind = kind_of(line).kind;
  if (kind == "security") import_security(book, line, summary, n);
  if (kind == "broker") import_broker(book, line);
  if (kind == "buy") import_buy(book, line);
  if (kind == "sell") import_sell(book, line);
  if (kind == "distribution") import_distribution(book, line);
  if (kind == "price") import_price(book, line, summary, n);
  if (kind == "split") import_split(book, line);
}

// The transaction of the whole import. Not a savepoint: releasing an outer savepoint after rolling back to
// it still commits, which rewrites the header of every file touched.
class Outer {
 public:
  explicit Outer(Book& book) : book_(book), logged_(book.settings.log_tx) {
    book.last_stop.clear();
    if (logged_) {
      TX_LOG(book);
      error_ = book.last_stop;
    } else {
      error_ = begin_tx(book.data()).error;
    }
  }
  ~Outer() {
    if (!ok() || done_) return;
    logged_ ? ROLLBACK_TX(book_) : void(book_.data().db().rollback());
  }
  Outer(const Outer&) = delete;
  Outer& operator=(const Outer&) = delete;
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Empty when kept; else the reason, and nothing was kept.
  std::string commit() {
    done_ = true;
    if (!logged_) return commit_tx(book_.data()).error;
    // The log's commit has nothing to do once SQLite has rolled the transaction back by itself.
    Database& db = book_.data().db();
    if (!db.in_transaction()) {
      ROLLBACK_TX(book_);
      return db.rolled_back_text();
    }
    return commit_logged_tx(book_.data()).error;
  }

 private:
  Book& book_;
  bool logged_;
  std::string error_;
  bool done_ = false;
};

// Nothing of the import stays: what it had written is dropped from the summary.
ImportSummary& nothing_written(ImportSummary& summary) {
  summary.written = 0;
  summary.written_by_kind.clear();
  summary.notes.clear();
  return summary;
}

// Every event into the open book: all of them as one group (nothing kept after a bad one), or with
// `skip_bad` each good one kept. A failure of the files writes nothing either way.
ImportSummary run_events(Book& book, const std::map<std::string, size_t>& columns,
                         const std::vector<ImportEvent>& events, const ImportOptions& options);

}  // namespace

const std::vector<std::string>& import_columns() {
  return kColumns;
}

std::string describe(const BadLine& bad) {
  std::string s;
  if (!bad.where.empty()) {
    s = bad.where;
  } else if (bad.line > 0) {
    s = "line " + std::to_string(bad.line);
  }
  if (!bad.column.empty()) {
    s += s.empty() ? "column " : ", column ";
    s += visible_text(bad.column);
  }
  if (!s.empty()) s += ": ";
  s += bad.reason;
  return s;
}

ImportSummary import_csv(Book& book, std::string_view text, const ImportOptions& options) {
  ImportSummary summary;
  CsvParsed csv = parse_csv(text);
  if (!csv.error.empty()) {
    summary.bad.push_back({csv.error_line, "", csv.error, ""});
    return summary;
  }
  if (csv.records.empty()) {
    summary.bad.push_back({1, "", "the file is empty: the first line names the columns", ""});
    return summary;
  }
  std::map<std::string, size_t> columns;
  const CsvRecord& header = csv.records.front();
  for (size_t i = 0; i < header.fields.size(); ++i) {
    std::string name(trim(header.fields[i]));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool known = false;
    for (const std::string& c : kColumns) known = known || c == name;
    if (!known) {
      // The column is shown made visible (describe); a huge one only by its start.
      if (name.size() > 40) name = name.substr(0, 40) + "...";
      summary.bad.push_back({header.line, name, "unknown column", ""});
      return summary;
    }
    if (!columns.emplace(name, i).second) {
      summary.bad.push_back({header.line, name, "named twice", ""});
      return summary;
    }
  }
  if (!columns.contains("kind")) {
    summary.bad.push_back({header.line, "kind", "the header must name the column kind", ""});
    return summary;
  }

  std::vector<ImportEvent> events;
  events.reserve(csv.records.size() - 1);
  for (size_t r = 1; r < csv.records.size(); ++r) {
    ImportEvent& e = events.emplace_back();
    e.line = csv.records[r].line;
    e.fields = std::move(csv.records[r].fields);
    if (e.fields.size() != header.fields.size()) {
      e.refused = std::to_string(e.fields.size()) + " fields, but the header names " +
                  std::to_string(header.fields.size()) + " columns";
    }
  }
  return run_events(book, columns, events, options);
}

ImportSummary import_events(Book& book, const std::vector<ImportEvent>& events,
                            const ImportOptions& options) {
  EventRun run(book, options);
  run.take(events, 0);
  return run.finish();
}

ImportEvent make_event(std::string where, const std::vector<std::pair<std::string, std::string>>& cells) {
  ImportEvent e;
  e.where = std::move(where);
  e.fields.resize(kColumns.size());
  for (const auto& [column, text] : cells) {
    for (size_t i = 0; i < kColumns.size(); ++i) {
      if (kColumns[i] == column) e.fields[i] = text;
    }
  }
  return e;
}

namespace {

ImportSummary run_events(Book& book, const std::map<std::string, size_t>& columns,
                         const std::vector<ImportEvent>& events, const ImportOptions& options) {
  EventRun run(book, columns, options);
  run.take(events, 0);
  return run.finish();
}

std::map<std::string, size_t> event_columns() {
  std::map<std::string, size_t> columns;
  for (size_t i = 0; i < kColumns.size(); ++i) columns.emplace(kColumns[i], i);
  return columns;
}

}  // namespace

class EventRun::Transaction : public Outer {
 public:
  using Outer::Outer;
};

EventRun::EventRun(Book& book, const ImportOptions& options) : EventRun(book, event_columns(), options) {}

// One transaction around every event (the logged one when logging is on): a bad event or a failure of the
// files rolls it back, and the files are left byte for byte as they were (once SQLite has played back the
// journal a disk error left, at their next open).
EventRun::EventRun(Book& book, const std::map<std::string, size_t>& columns, const ImportOptions& options)
    : book_(book), columns_(columns), options_(options), at_(fields_of(columns)) {
  book.data().db().clear_fault();
  all_ = std::make_unique<Transaction>(book);
  if (!all_->ok()) {
    summary_.failure = "the files cannot be written: " + all_->error();
    stop();
  }
}

EventRun::~EventRun() = default;

void EventRun::stop() {
  nothing_written(summary_);
  all_.reset();
  stopped_ = true;
}

bool EventRun::take(const std::vector<ImportEvent>& events, size_t first) {
  Database& db = book_.data().db();
  const size_t total = events.size();
  for (size_t r = first; !stopped_ && r < events.size(); ++r) {
    const ImportEvent& rec = events[r];
    ++summary_.read;
    book_.last_stop.clear();
    std::optional<Refused> refused;
    try {
      if (!rec.refused.empty()) refuse(rec.refused_column, rec.refused);
      const Line line(book_, rec.fields, columns_, at_);
      // Each line is a group of its own, so that a line refused halfway leaves nothing behind.
      Bulk one(db);
      if (!one.ok()) refuse("", one.commit());
      import_line(book_, line, summary_, rec.line);
      if (options_.with_each) {
        if (std::string why = options_.with_each(r); !why.empty()) refuse("", why);
      }
      if (std::string error = one.commit(); !error.empty()) refuse("", error);
      ++summary_.written;
      ++summary_.written_by_kind[line.cell("kind")];
    } catch (const Refused& r2) {
      refused = r2;
    }
    // A failure of the files is never a bad line: SQLite may have rolled everything back already, so the
    // import ends here, whatever --skip-bad says, and keeps nothing.
    if (!db.fault().empty() || !db.in_transaction()) {
      summary_.failure = db.rolled_back_text() + " (at " +
                         (rec.where.empty() ? "line " + std::to_string(rec.line) : rec.where) + ")";
      stop();
      break;
    }
    if (refused) {
      summary_.bad.push_back({rec.line, refused->column, refused->reason, rec.where});
      if (!options_.skip_bad) {
        stop();
        break;
      }
    }
    if (options_.progress) options_.progress(r + 1, total);
  }
  return !stopped_;
}

ImportSummary EventRun::finish() {
  if (stopped_) return summary_;
  // The entries took the categories up to their own dates; from here on they are as of today.
  book_.last_stop.clear();
  if (!migrate_for_writing(book_)) {
    summary_.failure = book_.last_stop;
    stop();
    return summary_;
  }
  if (options_.at_end) options_.at_end();
  // A dry run leaves the files as they were: the transaction is rolled back as it ends.
  if (options_.dry_run) {
    summary_.ok = true;
    all_.reset();
    return summary_;
  }
  if (std::string error = all_->commit(); !error.empty()) {
    summary_.failure = error;
    stop();
    return summary_;
  }
  all_.reset();
  summary_.ok = true;
  return summary_;
}

}  // namespace quorix::cli
