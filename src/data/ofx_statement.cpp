#include "data/ofx_statement.h"

#include "data/ofx_parallel.h"
#include "data/ofx_pieces.h"

#include <fcntl.h>
#include <libofx/libofx.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <unordered_map>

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

// The value of the element whose tag ends at `begin`: up to the next tag or line, without trailing blanks.
std::string_view value_at(std::string_view text, size_t begin) {
  size_t end = text.find_first_of("<\r\n", begin);
  if (end == std::string_view::npos) end = text.size();
  std::string_view v = text.substr(begin, end - begin);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

// The aggregate each security is listed in (<MFINFO>, <STOCKINFO>, ...), by its id, found in the text where
// the parser does not say.
std::map<std::string_view, OfxSecurityKind, std::less<>> listed_kinds(std::string_view text) {
  constexpr std::pair<const char*, OfxSecurityKind> kAggregates[] = {
      {"<STOCKINFO>", OfxSecurityKind::kStock}, {"<MFINFO>", OfxSecurityKind::kFund},
      {"<DEBTINFO>", OfxSecurityKind::kDebt},   {"<OPTINFO>", OfxSecurityKind::kOption},
      {"<OTHERINFO>", OfxSecurityKind::kOther},
  };
  std::map<std::string_view, OfxSecurityKind, std::less<>> found;
  for (const auto& [tag, kind] : kAggregates) {
    for (size_t at = find_text(text, tag); at != std::string_view::npos; at = find_text(text, tag, at + 1)) {
      const size_t id = find_text(text, "<UNIQUEID>", at);
      if (id == std::string_view::npos) break;
      found.emplace(value_at(text, id + 10), kind);
    }
  }
  return found;
}

// The trade date of each transaction as the statement writes it, in the broker's own time: the parser
// gives a time with its zone as a moment, whose day in UTC may be the next one. By FITID; a FITID given two
// dates is left out.
std::unordered_map<std::string_view, Date> trade_dates(std::string_view text) {
  struct Dated {
    Date date;
    bool twice;
  };
  std::unordered_map<std::string_view, Dated> dated;
  auto digits = [](std::string_view s) {
    int v = 0;
    for (const char c : s) v = v * 10 + (c - '0');
    return v;
  };
  for (size_t at = find_text(text, "<INVTRAN>"); at != std::string_view::npos;
       at = find_text(text, "<INVTRAN>", at + 1)) {
    const size_t end = find_text(text, "</INVTRAN>", at);
    const size_t fitid = find_text(text, "<FITID>", at);
    const size_t trade = find_text(text, "<DTTRADE>", at);
    if (end == std::string_view::npos || fitid > end || trade > end) continue;
    const std::string_view id = value_at(text, fitid + 7);
    const std::string_view day = value_at(text, trade + 9);
    Date d = 0;
    if (day.size() >= 8 && day.find_first_not_of("0123456789") >= 8) {
      d = make_date(digits(day.substr(0, 4)), digits(day.substr(4, 2)), digits(day.substr(6, 2)));
    }
    const auto [it, added] = dated.emplace(id, Dated{d, false});
    if (!added && it->second.date != d) it->second.twice = true;
  }
  std::unordered_map<std::string_view, Date> dates;
  dates.reserve(dated.size());
  for (const auto& [id, d] : dated) {
    if (!d.twice) dates.emplace(id, d.date);
  }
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

// One file through the parser.
OfxParsed parse_file(const std::filesystem::path& file) {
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
  OfxParsed p;
  p.error = first_error(printed);
  if (rc == 0 && p.error.empty()) p.statement = std::move(r.st);
  return p;
}

// Pieces are parsed side by side by a few processes; a piece shorter than this gains nothing from being one
// (its reading of the definition takes as long as its transactions). Two pieces a process let the others
// take over the pieces of one the machine slows down.
constexpr size_t kFewestPerPiece = 500;
constexpr size_t kPiecesPerWorker = 2;
// Each parser reads a piece in about twice the time the booking takes for its transactions.
constexpr size_t kParsersBeside = 6;
size_t parsers() {
  return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_whole(const std::filesystem::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string s;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) s.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    s.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return s;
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
  // As printf's "%.*f" into 64 bytes would write it, cut to 63 characters.
  char buf[400];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  std::string s(buf, std::min<size_t>(r.ec == std::errc() ? static_cast<size_t>(r.ptr - buf) : 0, 63));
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
  return read_ofx(file, {}, {});
}

OfxRead read_ofx(const std::filesystem::path& file, const std::function<void()>& meanwhile,
                 const OfxPartTaker& take) {
  OfxRead read;
  const std::optional<std::string> whole = read_whole(file);
  if (!whole) {
    read.error = "cannot read " + file.string();
    return read;
  }
  const std::string& text = *whole;
  if (!looks_like_ofx(text)) {
    read.error =
        file.filename().string() + " is not an OFX file (it begins with neither OFXHEADER nor <?OFX)";
    return read;
  }
  // Booked as it is read, the statement needs no more parsers than keep ahead of the booking, and fewer
  // leave the booking its processor.
  const size_t workers = take ? std::min(parsers(), kParsersBeside) : parsers();
  const std::vector<size_t> bounds = cut_statement(text, workers * kPiecesPerWorker, kFewestPerPiece);
  std::map<std::string_view, OfxSecurityKind, std::less<>> kinds;
  std::unordered_map<std::string_view, Date> dates;
  // The text's own kinds and days are found while `meanwhile` runs, which mostly waits on the disk.
  auto from_text = [&] {
    std::thread finder;
    auto find = [&] {
      kinds = listed_kinds(text);
      dates = trade_dates(text);
    };
    if (meanwhile) {
      try {
        finder = std::thread(find);
      } catch (const std::system_error&) {
      }
    }
    if (!finder.joinable()) find();
    if (meanwhile) meanwhile();
    if (finder.joinable()) finder.join();
  };
  // Each part as the statement gives it: the kinds of its securities and the trade days of its
  // transactions from the text.
  bool taking = false;
  auto completed = [&](OfxStatement& st, size_t first) {
    if (first == 0) {
      for (OfxSecurity& s : st.securities) {
        if (s.kind != OfxSecurityKind::kUnknown) continue;
        if (const auto it = kinds.find(s.id); it != kinds.end()) s.kind = it->second;
      }
      taking = static_cast<bool>(take) && !st.accounts.empty();
    }
    for (size_t i = first; i < st.transactions.size(); ++i) {
      OfxTransaction& t = st.transactions[i];
      const auto it = t.kind == OfxTxKind::kBankTransaction ? dates.end() : dates.find(t.fitid);
      if (it != dates.end() && it->second != 0) t.date = it->second;
    }
    if (taking) take(st, first);
  };
  OfxParsed parsed;
  if (bounds.empty()) {
    parsed = parse_file(file);
    if (parsed.statement) {
      from_text();
      completed(*parsed.statement, 0);
    }
  } else {
    parsed = parse_pieces(text, bounds, workers, parse_file, from_text, completed);
  }
  if (!parsed.statement) {
    read.error = file.filename().string() + " cannot be read as an OFX statement" +
                 (parsed.error.empty() ? std::string() : ": " + parsed.error);
    return read;
  }
  if (parsed.statement->accounts.empty()) {
    read.error = file.filename().string() + " holds no statement of an account";
    return read;
  }
  read.statement = std::move(parsed.statement);
  return read;
}

}  // namespace quorix
