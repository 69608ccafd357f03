/*
 * Cuts a long statement's text between transactions so that its parts can be parsed apart, and
 * turns parsed values into bytes and back. cut_statement finds offsets only; piece_of builds a
 * piece from them, repeating the head and the tail around one share of the transactions. to_bytes
 * writes bare values without names or tags, so decode, which from_bytes and append_transactions
 * both go through, must read the same fields in the same order.
 */
#include "data/ofx_pieces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quorix {

namespace {

// The aggregates a transaction list holds, each closed by its end tag in both versions of the format.
constexpr const char* kTransactions[] = {
    "BUYDEBT",    "BUYMF",    "BUYOPT",    "BUYOTHER",       "BUYSTOCK", "CLOSUREOPT", "INCOME",
    "INVEXPENSE", "JRNLFUND", "JRNLSEC",   "MARGININTEREST", "REINVEST", "RETOFCAP",   "SELLDEBT",
    "SELLMF",     "SELLOPT",  "SELLOTHER", "SELLSTOCK",      "SPLIT",    "TRANSFER",   "INVBANKTRAN",
};

// The aggregate whose start tag begins at `at`, or an empty name.
std::string_view transaction_at(std::string_view text, size_t at) {
  if (at >= text.size() || text[at] != '<') return {};
  const size_t close = text.find('>', at + 1);
  if (close == std::string_view::npos) return {};
  // The name must match whole: an end tag gives "/SPLIT" and a tag with attributes gives more than
  // the name, so both come back empty.
  const std::string_view name = text.substr(at + 1, close - at - 1);
  for (const char* known : kTransactions) {
    if (name == known) return name;
  }
  return {};
}

size_t skip_space(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
    ++at;
  return at;
}

// Numbers go out as eight raw bytes in this machine's byte order, strings as their length and then
// their characters: "SPLIT" takes 8 + 5 bytes.
class Writer {
 public:
  void num(int64_t v) { out_.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void text(const std::string& s) {
    num(static_cast<int64_t>(s.size()));
    out_ += s;
  }
  std::string out_;
};

// A read past the end marks the reader failed and gives 0 or an empty string; reading may go on,
// and one ok() at the end tells.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  int64_t num() {
    int64_t v = 0;
    if (in_.size() - at_ < sizeof v) {
      ok_ = false;
      return 0;
    }
    // A number may follow a string of any length, so its bytes need not be aligned for a direct
    // int64_t read.
    std::memcpy(&v, in_.data() + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  std::string text() {
    const int64_t n = num();
    if (n < 0 || static_cast<size_t>(n) > in_.size() - at_) {
      ok_ = false;
      return {};
    }
    std::string s(in_.substr(at_, static_cast<size_t>(n)));
    at_ += static_cast<size_t>(n);
    return s;
  }
  // Bytes left over count as damage too.
  bool ok() const { return ok_ && at_ == in_.size(); }

 private:
  std::string_view in_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

size_t find_text(std::string_view text, std::string_view what, size_t from) {
  // A start past the end would make the length below wrap; a start exactly at the end is let
  // through.
  if (from > text.size()) return std::string_view::npos;
  const void* at = ::memmem(text.data() + from, text.size() - from, what.data(), what.size());
  return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
}

std::vector<size_t> cut_statement(std::string_view text, size_t most, size_t fewest) {
  const size_t list = find_text(text, "<INVTRANLIST>");
  if (list == std::string_view::npos) return {};
  // One list, up to its first end tag: one pass for both.
  size_t end_list = std::string_view::npos;
  // The search leaves out "<" and "</" so that it meets both kinds of tag, and starts after the 13
  // characters of the opening tag, so at - 2 stays inside the text. With "</INVTRANLIST>" at 100
  // the match is at 102 and end_list becomes 100. A second opening tag gives up the cut.
  for (size_t at = find_text(text, "INVTRANLIST>", list + 13); at != std::string_view::npos;
       at = find_text(text, "INVTRANLIST>", at + 1)) {
    if (text[at - 1] == '<') return {};
    if (end_list == std::string_view::npos && text[at - 1] == '/' && text[at - 2] == '<') end_list = at - 2;
  }
  if (end_list == std::string_view::npos) return {};
  // The list's dates come first, then its transactions one after another.
  size_t first = std::string_view::npos;
  for (size_t at = text.find('<', list + 1); at < end_list; at = text.find('<', at + 1)) {
    if (!transaction_at(text, at).empty()) {
      first = at;
      break;
    }
  }
  if (first == std::string_view::npos) return {};
  std::vector<size_t> ends;  // the end of each transaction
  size_t at = first;
  std::string close;
  while (at < end_list) {
    const std::string_view name = transaction_at(text, at);
    // An unknown tag or stray text between two transactions gives up the cut.
    if (name.empty()) return {};
    close.assign("</").append(name).append(">");
    const size_t e = find_text(text, close, at);
    if (e == std::string_view::npos || e > end_list) return {};
    ends.push_back(e + close.size());
    at = skip_space(text, e + close.size());
  }
  if (at != end_list || most < 2) return {};
  // The share is rounded up so that there are at most `most` pieces, then raised to `fewest`. For
  // 1200 transactions, most 4 and fewest 500, it is 300, raised to 500; the bounds are `first` and
  // the ends of transactions 500, 1000 and 1200, so the last piece holds the 200 left over.
  const size_t per_piece = std::max(std::max<size_t>(fewest, 1), (ends.size() + most - 1) / most);
  if (ends.size() <= per_piece) return {};
  std::vector<size_t> bounds{first};
  // White space between two shares goes to the front of the later piece.
  for (size_t i = 0; i < ends.size(); i += per_piece)
    bounds.push_back(ends[std::min(ends.size(), i + per_piece) - 1]);
  return bounds;
}

// Needs non-empty bounds and i + 1 < bounds.size().
std::string piece_of(std::string_view text, const std::vector<size_t>& bounds, size_t i) {
  const std::string_view head = text.substr(0, bounds.front());
  const std::string_view tail = text.substr(bounds.back());
  std::string piece;
  piece.reserve(head.size() + (bounds[i + 1] - bounds[i]) + tail.size());
  piece.append(head).append(text.substr(bounds[i], bounds[i + 1] - bounds[i])).append(tail);
  return piece;
}

std::vector<std::string> split_statement(std::string_view text, size_t most, size_t fewest) {
  const std::vector<size_t> bounds = cut_statement(text, most, fewest);
  std::vector<std::string> pieces;
  // Written as i + 1 because bounds may be empty, where size() - 1 would wrap.
  for (size_t i = 0; i + 1 < bounds.size(); ++i) pieces.push_back(piece_of(text, bounds, i));
  return pieces;
}

std::string to_bytes(const OfxStatement& st) {
  Writer w;
  w.num(static_cast<int64_t>(st.accounts.size()));
  for (const OfxAccount& a : st.accounts) {
    w.text(a.id);
    w.text(a.broker_id);
    w.text(a.number);
    w.num(a.as_of);
  }
  w.num(static_cast<int64_t>(st.securities.size()));
  for (const OfxSecurity& s : st.securities) {
    for (const std::string* t : {&s.id, &s.id_type, &s.name, &s.ticker}) w.text(*t);
    w.num(static_cast<int64_t>(s.kind));
  }
  w.num(static_cast<int64_t>(st.transactions.size()));
  for (const OfxTransaction& t : st.transactions) {
    for (const std::string* s :
         {&t.account, &t.fitid, &t.security, &t.units, &t.unit_price, &t.total, &t.commission, &t.fees,
          &t.taxes, &t.load, &t.numerator, &t.denominator, &t.memo}) {
      w.text(*s);
    }
    w.num(static_cast<int64_t>(t.kind));
    w.num(static_cast<int64_t>(t.income));
    w.num(t.date);
  }
  w.num(static_cast<int64_t>(st.positions.size()));
  for (const OfxPosition& p : st.positions) {
    w.text(p.account);
    w.text(p.security);
    w.text(p.units);
    w.num(p.short_position);
  }
  return std::move(w.out_);
}

namespace {

// The values into `st`, its transactions appended to `transactions`; false when the bytes are damaged.
bool decode(std::string_view bytes, OfxStatement& st, std::vector<OfxTransaction>& transactions) {
  Reader r(bytes);
  // A count is never more than the bytes left, so a damaged one cannot make a huge vector.
  auto count = [&] {
    const int64_t n = r.num();
    return n < 0 || static_cast<size_t>(n) > bytes.size() ? 0 : static_cast<size_t>(n);
  };
  st.accounts.resize(count());
  for (OfxAccount& a : st.accounts) {
    a.id = r.text();
    a.broker_id = r.text();
    a.number = r.text();
    a.as_of = static_cast<Date>(r.num());
  }
  st.securities.resize(count());
  for (OfxSecurity& s : st.securities) {
    for (std::string* t : {&s.id, &s.id_type, &s.name, &s.ticker}) *t = r.text();
    const int64_t kind = r.num();
    // Checked before the cast; an enumerator added after kOther would be refused until this bound
    // moves.
    if (kind < 0 || kind > static_cast<int64_t>(OfxSecurityKind::kOther)) return false;
    s.kind = static_cast<OfxSecurityKind>(kind);
  }
  const size_t n = count();
  transactions.reserve(transactions.size() + n);
  for (size_t i = 0; i < n; ++i) {
    OfxTransaction& t = transactions.emplace_back();
    for (std::string* s :
         {&t.account, &t.fitid, &t.security, &t.units, &t.unit_price, &t.total, &t.commission, &t.fees,
          &t.taxes, &t.load, &t.numerator, &t.denominator, &t.memo}) {
      *s = r.text();
    }
    // The declarators are evaluated left to right, so kind is read before income, as to_bytes
    // wrote them.
    const int64_t kind = r.num(), income = r.num();
    if (kind < 0 || kind > static_cast<int64_t>(OfxTxKind::kBankTransaction) || income < 0 ||
        income > static_cast<int64_t>(OfxIncome::kMisc)) {
      // The half-read transaction stays in `transactions`; append_transactions takes it out again.
      return false;
    }
    t.kind = static_cast<OfxTxKind>(kind);
    t.income = static_cast<OfxIncome>(income);
    t.date = static_cast<Date>(r.num());
  }
  st.positions.resize(count());
  for (OfxPosition& p : st.positions) {
    p.account = r.text();
    p.security = r.text();
    p.units = r.text();
    p.short_position = r.num() != 0;
  }
  return r.ok();
}

}  // namespace

std::optional<OfxStatement> from_bytes(std::string_view bytes) {
  OfxStatement st;
  if (!decode(bytes, st, st.transactions)) return std::nullopt;
  return st;
}

bool append_transactions(std::string_view bytes, std::vector<OfxTransaction>& into) {
  const size_t had = into.size();
  OfxStatement rest;
  if (decode(bytes, rest, into)) return true;
  // Cuts back to the old length whatever decode added before it failed. The reserve in decode may
  // still have moved the elements, so references into `into` do not outlast even a failed call.
  into.erase(into.begin() + static_cast<std::ptrdiff_t>(had), into.end());
  return false;
}

}  // namespace quorix
