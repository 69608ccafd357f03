#include "data/ofx_statement.h"

#include "data/ofx_pieces.h"

#include <libofx/libofx.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>

namespace quorix {

namespace {

std::string text_of(const char* s, int valid) {
  return valid ? std::string(s) : std::string();
}

std::string number_of(double v, int valid) {
  return valid ? ofx_decimal_text(v) : std::string();
}

// The parser gives a date without a time as 10:59 UTC, so that it is the same day in every time zone; a time
// with its zone is a moment, taken as its day in UTC (a trade's own day comes from the text: trade_dates).
Date date_of(time_t t, int valid) {
  if (!valid) return 0;
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return 0;
  return make_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

OfxTxKind kind_of(InvTransactionType t) {
  switch (t) {
    case OFX_BUYDEBT:
      return OfxTxKind::kBuyDebt;
    case OFX_BUYMF:
      return OfxTxKind::kBuyFund;
    case OFX_BUYOPT:
      return OfxTxKind::kBuyOption;
    case OFX_BUYOTHER:
      return OfxTxKind::kBuyOther;
    case OFX_BUYSTOCK:
      return OfxTxKind::kBuyStock;
    case OFX_CLOSUREOPT:
      return OfxTxKind::kClosureOption;
    case OFX_INCOME:
      return OfxTxKind::kIncome;
    case OFX_INVEXPENSE:
      return OfxTxKind::kInvestmentExpense;
    case OFX_JRNLFUND:
      return OfxTxKind::kJournalFund;
    case OFX_JRNLSEC:
      return OfxTxKind::kJournalSecurity;
    case OFX_MARGININTEREST:
      return OfxTxKind::kMarginInterest;
    case OFX_REINVEST:
      return OfxTxKind::kReinvest;
    case OFX_RETOFCAP:
      return OfxTxKind::kReturnOfCapital;
    case OFX_SELLDEBT:
      return OfxTxKind::kSellDebt;
    case OFX_SELLMF:
      return OfxTxKind::kSellFund;
    case OFX_SELLOPT:
      return OfxTxKind::kSellOption;
    case OFX_SELLOTHER:
      return OfxTxKind::kSellOther;
    case OFX_SELLSTOCK:
      return OfxTxKind::kSellStock;
    case OFX_SPLIT:
      return OfxTxKind::kSplit;
    case OFX_TRANSFER:
      return OfxTxKind::kTransfer;
    case OFX_INVBANKTRAN:
      return OfxTxKind::kBankTransaction;
  }
  return OfxTxKind::kBankTransaction;
}

OfxIncome income_of(const OfxTransactionData& d) {
  if (!d.income_type_valid) return OfxIncome::kNone;
  switch (d.income_type) {
    case OfxTransactionData::OFX_CGLONG:
      return OfxIncome::kLongTermGain;
    case OfxTransactionData::OFX_CGSHORT:
      return OfxIncome::kShortTermGain;
    case OfxTransactionData::OFX_DIVIDEND:
      return OfxIncome::kDividend;
    case OfxTransactionData::OFX_INTEREST:
      return OfxIncome::kInterest;
    case OfxTransactionData::OFX_MISC:
      return OfxIncome::kMisc;
  }
  return OfxIncome::kMisc;
}

struct Reading {
  OfxStatement st;
  std::map<std::string, size_t> accounts;  // id -> index
};

OfxAccount& account_for(Reading& r, const std::string& id) {
  const auto [it, added] = r.accounts.emplace(id, r.st.accounts.size());
  if (added) r.st.accounts.push_back(OfxAccount{id, "", "", 0});
  return r.st.accounts[it->second];
}

int on_account(const OfxAccountData d, void* p) {
  if (!d.account_id_valid) return 0;
  OfxAccount& a = account_for(*static_cast<Reading*>(p), d.account_id);
  a.broker_id = text_of(d.broker_id, d.broker_id_valid);
  a.number = text_of(d.account_number, d.account_number_valid);
  return 0;
}

int on_statement(const OfxStatementData d, void* p) {
  if (!d.account_id_valid) return 0;
  OfxAccount& a = account_for(*static_cast<Reading*>(p), d.account_id);
  a.as_of = d.date_asof_valid ? date_of(d.date_asof, 1) : date_of(d.date_end, d.date_end_valid);
  return 0;
}

int on_security(const OfxSecurityData d, void* p) {
  OfxSecurity s;
  s.id = text_of(d.unique_id, d.unique_id_valid);
  s.id_type = text_of(d.unique_id_type, d.unique_id_type_valid);
  s.name = text_of(d.secname, d.secname_valid);
  s.ticker = text_of(d.ticker, d.ticker_valid);
  if (d.security_type_valid) {
    switch (d.security_type) {
      case OfxSecurityData::OFX_DEBT_SECURITY:
        s.kind = OfxSecurityKind::kDebt;
        break;
      case OfxSecurityData::OFX_FUND_SECURITY:
        s.kind = OfxSecurityKind::kFund;
        break;
      case OfxSecurityData::OFX_OPTION_SECURITY:
        s.kind = OfxSecurityKind::kOption;
        break;
      case OfxSecurityData::OFX_STOCK_SECURITY:
        s.kind = OfxSecurityKind::kStock;
        break;
      case OfxSecurityData::OFX_OTHER_SECURITY:
        s.kind = OfxSecurityKind::kOther;
        break;
    }
  }
  static_cast<Reading*>(p)->st.securities.push_back(std::move(s));
  return 0;
}

int on_transaction(const OfxTransactionData d, void* p) {
  Reading& r = *static_cast<Reading*>(p);
  OfxTransaction t;
  t.account = text_of(d.account_id, d.account_id_valid);
  if (!t.account.empty()) account_for(r, t.account);
  t.fitid = text_of(d.fi_id, d.fi_id_valid);
  if (d.invtransactiontype_valid) t.kind = kind_of(d.invtransactiontype);
  t.income = income_of(d);
  t.date =
      d.date_initiated_valid ? date_of(d.date_initiated, 1) : date_of(d.date_posted, d.date_posted_valid);
  t.security = text_of(d.unique_id, d.unique_id_valid);
  t.units = number_of(d.units, d.units_valid);
  t.unit_price = number_of(d.unitprice, d.unitprice_valid);
  t.total = number_of(d.amount, d.amount_valid);
  t.commission = number_of(d.commission, d.commission_valid);
  t.fees = number_of(d.fees, d.fees_valid);
  t.taxes = number_of(d.taxes, d.taxes_valid);
  t.load = number_of(d.load, d.load_valid);
  if (d.numerator_valid && d.denominator_valid) {
    t.numerator = number_of(d.numerator, 1);
    t.denominator = number_of(d.denominator, 1);
  } else if (d.oldunits_valid && d.newunits_valid) {
    t.numerator = number_of(d.newunits, 1);
    t.denominator = number_of(d.oldunits, 1);
  }
  t.memo = text_of(d.memo, d.memo_valid);
  r.st.transactions.push_back(std::move(t));
  return 0;
}

int on_position(const OfxPositionData d, void* p) {
  OfxPosition pos;
  pos.account = text_of(d.account_id, d.account_id_valid);
  pos.security = text_of(d.unique_id, d.unique_id_valid);
  pos.units = number_of(d.units, d.units_valid);
  pos.short_position = d.position_type_valid && d.position_type == OfxPositionData::OFX_POSITION_SHORT;
  static_cast<Reading*>(p)->st.positions.push_back(std::move(pos));
  return 0;
}

// The aggregate each security is listed in (<MFINFO>, <STOCKINFO>, ...), found in the text where the parser
// does not say.
void kinds_from_text(const std::string& text, std::vector<OfxSecurity>& securities) {
  constexpr std::pair<const char*, OfxSecurityKind> kAggregates[] = {
      {"<STOCKINFO>", OfxSecurityKind::kStock}, {"<MFINFO>", OfxSecurityKind::kFund},
      {"<DEBTINFO>", OfxSecurityKind::kDebt},   {"<OPTINFO>", OfxSecurityKind::kOption},
      {"<OTHERINFO>", OfxSecurityKind::kOther},
  };
  std::map<std::string, OfxSecurityKind> found;
  for (const auto& [tag, kind] : kAggregates) {
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
      const size_t id = text.find("<UNIQUEID>", at);
      if (id == std::string::npos) break;
      const size_t begin = id + 10;
      size_t end = text.find_first_of("<\r\n", begin);
      if (end == std::string::npos) end = text.size();
      std::string value = text.substr(begin, end - begin);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
      found.emplace(value, kind);
    }
  }
  for (OfxSecurity& s : securities) {
    if (s.kind != OfxSecurityKind::kUnknown) continue;
    if (const auto it = found.find(s.id); it != found.end()) s.kind = it->second;
  }
}

// The trade date of each transaction as the statement writes it, in the broker's own time: the parser
// gives a time with its zone as a moment, whose day in UTC may be the next one. By FITID; a FITID given two
// dates is left out.
std::map<std::string, Date> trade_dates(const std::string& text) {
  std::map<std::string, Date> dates;
  std::map<std::string, bool> twice;
  auto value_after = [&text](size_t tag, size_t len) {
    const size_t begin = tag + len;
    size_t end = text.find_first_of("<\r\n", begin);
    if (end == std::string::npos) end = text.size();
    std::string v = text.substr(begin, end - begin);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
    return v;
  };
  for (size_t at = text.find("<INVTRAN>"); at != std::string::npos; at = text.find("<INVTRAN>", at + 1)) {
    const size_t end = text.find("</INVTRAN>", at);
    const size_t fitid = text.find("<FITID>", at);
    const size_t trade = text.find("<DTTRADE>", at);
    if (end == std::string::npos || fitid > end || trade > end) continue;
    const std::string id = value_after(fitid, 7);
    const std::string day = value_after(trade, 9);
    Date d = 0;
    if (day.size() >= 8 && day.find_first_not_of("0123456789") >= 8) {
      d = make_date(std::stoi(day.substr(0, 4)), std::stoi(day.substr(4, 2)), std::stoi(day.substr(6, 2)));
    }
    const auto [it, added] = dates.emplace(id, d);
    if (!added && it->second != d) twice[id] = true;
  }
  for (const auto& [id, _] : twice) dates.erase(id);
  return dates;
}

// Standard output and error go to a file of their own while the parser runs: what it prints is kept for
// the error message, never shown.
class Captured {
 public:
  Captured() {
    std::fflush(stdout);
    std::fflush(stderr);
    file_ = std::tmpfile();
    if (!file_) return;
    out_ = ::dup(1);
    err_ = ::dup(2);
    if (out_ >= 0) ::dup2(::fileno(file_), 1);
    if (err_ >= 0) ::dup2(::fileno(file_), 2);
  }
  ~Captured() {
    restore();
    if (file_) std::fclose(file_);
  }
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;

  // What was printed; the terminal has its output back.
  std::string text() {
    restore();
    std::string s;
    if (!file_) return s;
    std::rewind(file_);
    char buf[4096];
    size_t n = 0;
    while (s.size() < (1 << 16) && (n = std::fread(buf, 1, sizeof buf, file_)) > 0) s.append(buf, n);
    return s;
  }

 private:
  void restore() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (out_ >= 0) {
      ::dup2(out_, 1);
      ::close(out_);
      out_ = -1;
    }
    if (err_ >= 0) {
      ::dup2(err_, 2);
      ::close(err_);
      err_ = -1;
    }
  }
  std::FILE* file_ = nullptr;
  int out_ = -1;
  int err_ = -1;
};

// The parser's first complaint, without its temporary file's name: "element "COM" undefined".
std::string first_error(const std::string& printed) {
  size_t at = printed.find("ERROR:");
  if (at == std::string::npos) return {};
  size_t end = printed.find('\n', at);
  std::string line = printed.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
  // "OpenSP parser: otherError (misc parse error):" names the error on the next line, after "file:l:c:E: ".
  if (!line.empty() && line.back() == ':' && end != std::string::npos) {
    const size_t next_end = printed.find('\n', end + 1);
    line = printed.substr(end + 1, next_end == std::string::npos ? std::string::npos : next_end - end - 1);
    if (const size_t e = line.find(":E: "); e != std::string::npos) line = line.substr(e + 4);
  }
  while (!line.empty() && (line.front() == ' ')) line.erase(0, 1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  if (line.size() > 200) line = line.substr(0, 200) + "...";
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return line;
}

// One file through the parser: its values, or the parser's complaint.
struct Parsed {
  std::optional<OfxStatement> statement;
  std::string error;
};

Parsed parse_file(const std::filesystem::path& file) {
  ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
      ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = false;
  ofx_ERROR_msg = true;
  ofx_show_position = false;
  Reading r;
  int rc = 0;
  std::string printed;
  {
    Captured captured;
    LibofxContextPtr ctx = libofx_get_new_context();
    ofx_set_account_cb(ctx, on_account, &r);
    ofx_set_statement_cb(ctx, on_statement, &r);
    ofx_set_security_cb(ctx, on_security, &r);
    ofx_set_transaction_cb(ctx, on_transaction, &r);
    ofx_set_position_cb(ctx, on_position, &r);
    rc = libofx_proc_file(ctx, file.c_str(), OFX);
    libofx_free_context(ctx);
    printed = captured.text();
  }
  Parsed p;
  p.error = first_error(printed);
  if (rc == 0 && p.error.empty()) p.statement = std::move(r.st);
  return p;
}

// Pieces are parsed side by side, one to a process; a piece shorter than this gains nothing from its own
// process (its reading of the definition takes as long as its transactions).
constexpr size_t kFewestPerPiece = 500;
size_t parsers() {
  return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

std::string read_whole(std::istream& in) {
  std::string s;
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) s.append(buf, static_cast<size_t>(in.gcount()));
  return s;
}
std::string read_whole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return read_whole(in);
}

// The pieces parsed by a few child processes side by side, each writing the values of its pieces to a file
// of a private temporary folder; the statement is the first piece's with every piece's transactions in
// order. Without a folder or a child the pieces are parsed here one by one.
Parsed parse_pieces(const std::vector<std::string>& pieces) {
  std::error_code ec;
  std::string dir_template = (std::filesystem::temp_directory_path(ec) / "quorix-ofx-XXXXXX").string();
  const char* made = ec ? nullptr : ::mkdtemp(dir_template.data());
  const std::filesystem::path dir = made ? made : "";
  Parsed whole;
  auto merge = [&whole](size_t i, Parsed p) {
    if (!whole.error.empty() || (i > 0 && !whole.statement)) return;
    if (!p.statement) {
      whole.statement.reset();
      whole.error = p.error.empty() ? "the statement reader stopped" : p.error;
      return;
    }
    if (i == 0) {
      whole.statement = std::move(p.statement);
      return;
    }
    std::vector<OfxTransaction>& all = whole.statement->transactions;
    all.insert(all.end(), std::make_move_iterator(p.statement->transactions.begin()),
               std::make_move_iterator(p.statement->transactions.end()));
  };
  auto piece_file = [&dir](size_t i) { return dir / ("piece-" + std::to_string(i) + ".ofx"); };
  auto result_file = [&dir](size_t i) { return dir / ("values-" + std::to_string(i)); };
  bool written = made != nullptr;
  for (size_t i = 0; written && i < pieces.size(); ++i) {
    std::ofstream out(piece_file(i), std::ios::binary);
    written = static_cast<bool>(out << pieces[i]) && static_cast<bool>(out.flush());
  }
  const size_t workers = std::min(pieces.size(), parsers());
  std::vector<pid_t> children;
  if (written) {
    std::fflush(stdout);
    std::fflush(stderr);
    for (size_t w = 0; w < workers; ++w) {
      const pid_t pid = ::fork();
      if (pid < 0) break;
      if (pid == 0) {
        for (size_t i = w; i < pieces.size(); i += workers) {
          const Parsed p = parse_file(piece_file(i));
          std::ofstream out(result_file(i), std::ios::binary);
          out.put(p.statement ? 'V' : 'E');
          out << (p.statement ? to_bytes(*p.statement) : p.error);
        }
        ::_exit(0);
      }
      children.push_back(pid);
    }
  }
  bool all_ran = children.size() == workers;
  for (const pid_t pid : children) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    all_ran = all_ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!all_ran) {
      merge(i,
            written ? parse_file(piece_file(i)) : Parsed{std::nullopt, "no temporary folder for the parser"});
      continue;
    }
    const std::string values = read_whole(result_file(i));
    Parsed p;
    if (!values.empty() && values[0] == 'V') {
      p.statement = from_bytes(std::string_view(values).substr(1));
    } else if (!values.empty()) {
      p.error = values.substr(1);
    }
    merge(i, std::move(p));
  }
  if (made) std::filesystem::remove_all(dir, ec);
  return whole;
}

}  // namespace

const char* ofx_tx_name(OfxTxKind kind) {
  constexpr const char* kNames[] = {
      "BUYDEBT",    "BUYMF",    "BUYOPT",    "BUYOTHER",       "BUYSTOCK", "CLOSUREOPT", "INCOME",
      "INVEXPENSE", "JRNLFUND", "JRNLSEC",   "MARGININTEREST", "REINVEST", "RETOFCAP",   "SELLDEBT",
      "SELLMF",     "SELLOPT",  "SELLOTHER", "SELLSTOCK",      "SPLIT",    "TRANSFER",   "INVBANKTRAN"};
  return kNames[static_cast<int>(kind)];
}

const char* ofx_income_name(OfxIncome income) {
  constexpr const char* kNames[] = {"", "CGLONG", "CGSHORT", "DIV", "INTEREST", "MISC"};
  return kNames[static_cast<int>(income)];
}

const OfxSecurity* OfxStatement::security(std::string_view id) const {
  for (const OfxSecurity& s : securities) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

const OfxAccount* OfxStatement::account(std::string_view id) const {
  for (const OfxAccount& a : accounts) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

std::string ofx_decimal_text(double value) {
  if (!std::isfinite(value)) return "0";
  const double mag = std::fabs(value);
  int whole_digits = mag < 1 ? 1 : static_cast<int>(std::floor(std::log10(mag))) + 1;
  const int decimals = whole_digits >= 15 ? 0 : 15 - whole_digits;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

bool looks_like_ofx(std::string_view text) {
  std::string_view head = text.substr(0, 4096);
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  const size_t first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  head.remove_prefix(first);
  if (head.starts_with("OFXHEADER:")) return true;
  return head.starts_with("<?xml") && head.find("<?OFX") != std::string_view::npos;
}

OfxRead read_ofx(const std::filesystem::path& file) {
  OfxRead read;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    read.error = "cannot read " + file.string();
    return read;
  }
  const std::string text = read_whole(in);
  if (!looks_like_ofx(text)) {
    read.error =
        file.filename().string() + " is not an OFX file (it begins with neither OFXHEADER nor <?OFX)";
    return read;
  }
  const std::vector<std::string> pieces = split_statement(text, parsers(), kFewestPerPiece);
  Parsed parsed = pieces.empty() ? parse_file(file) : parse_pieces(pieces);
  if (!parsed.statement) {
    read.error = file.filename().string() + " cannot be read as an OFX statement" +
                 (parsed.error.empty() ? std::string() : ": " + parsed.error);
    return read;
  }
  if (parsed.statement->accounts.empty()) {
    read.error = file.filename().string() + " holds no statement of an account";
    return read;
  }
  kinds_from_text(text, parsed.statement->securities);
  const std::map<std::string, Date> dates = trade_dates(text);
  for (OfxTransaction& t : parsed.statement->transactions) {
    const auto it = t.kind == OfxTxKind::kBankTransaction ? dates.end() : dates.find(t.fitid);
    if (it != dates.end() && it->second != 0) t.date = it->second;
  }
  read.statement = std::move(parsed.statement);
  return read;
}

}  // namespace quorix
