/*
 * Maps the transactions of a broker's statement to import events and books them through an
 * EventRun, in one go or part by part. Mapper turns each transaction into an event, skips those
 * repeated, booked before, too early or of a kind not booked, and puts the broker and security
 * events a trade needs ahead of it. OfxImportRun creates its EventRun on the first take, hands it
 * the new events of each part and closes it in finish. A booked transaction's account and id are
 * filed in the event's own group, which is how a later import recognises it. A dry run also lists
 * the planned events beside similar records on file.
 */
#include "cli/import_ofx.h"

#include <optional>
#include <set>
#include <unordered_set>

#include "book/state/sell_methods.h"
#include "cli/values.h"
#include "data/entry_text.h"
#include "data/visible_text.h"

namespace quorix::cli {

namespace {

// Amounts as a statement gives them, before the import's own fields check them.
using Wide = Dec<18, 6>;

// Drops the zeros that end the decimals, and then a bare point: 10.250000 becomes 10.25 and
// 1025.000000 becomes 1025.
std::string plain(Wide w) {
  std::string s = w.to_string();
  // Without a point the zeros are part of the whole number, and stripping them would turn 100 into
  // 1.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

// Blank text, or text that does not parse, counts as zero, so a cost the statement leaves out adds
// nothing to a sum.
Wide wide(const std::string& text) {
  return text.empty() ? Wide{} : Wide::parse(text).value_or(Wide{});
}

// Works on the text alone, so the digits reach the import's own field check just as the statement
// wrote them. A statement may sign the units of a sale, -100, where the event wants 100.
std::string magnitude(const std::string& text) {
  return !text.empty() && text.front() == '-' ? text.substr(1) : text;
}

// The costs of a trade: its commission, fees, taxes and load, which the entry keeps as its commission.
Wide costs_of(const OfxTransaction& t) {
  return wide(t.commission) + wide(t.fees) + wide(t.taxes) + wide(t.load);
}

// Where each field an event of a transaction fills stands among the import's columns (npos: not one).
struct EventColumns {
  static size_t of(std::string_view name) {
    const std::vector<std::string>& columns = import_columns();
    for (size_t c = 0; c < columns.size(); ++c) {
      if (columns[c] == name) return c;
    }
    // A column missing from the list gives npos, which set() takes as a cell to leave out.
    return std::string::npos;
  }
  size_t kind = of("kind"), symbol = of("symbol"), date = of("date"), shares = of("shares"),
         price = of("price"), amount = of("amount"), commission = of("commission"),
         distribution_type = of("distribution_type"), reinvest_price = of("reinvest_price"),
         old_shares = of("old_shares"), new_shares = of("new_shares");
};

// The positions are looked up by name once, on the first call, and kept, so mapping a long
// statement does not search the column names for every cell.
const EventColumns& event_columns() {
  static const EventColumns columns;
  return columns;
}

// The event's fields must already be sized to the whole column list; only npos is guarded against
// here.
void set(ImportEvent& e, size_t column, std::string text) {
  if (column != std::string::npos) e.fields[column] = std::move(text);
}

// What the program does not book, and why; nullptr for what it does.
const char* not_booked(const OfxTransaction& t) {
  // The switch has no default, so a compiler that warns about unhandled enumerators can point out
  // a new transaction kind here. The return after it covers a value outside the list.
  switch (t.kind) {
    case OfxTxKind::kBuyStock:
    case OfxTxKind::kBuyFund:
    case OfxTxKind::kBuyOther:
    case OfxTxKind::kSellStock:
    case OfxTxKind::kSellFund:
    case OfxTxKind::kSellOther:
    case OfxTxKind::kSplit:
      return nullptr;
    case OfxTxKind::kIncome:
    case OfxTxKind::kReinvest:
      // Income and reinvestments are booked by what kind of income they are: a reinvested dividend
      // passes, reinvested interest does not.
      if (t.income == OfxIncome::kInterest) return "interest income has no distribution type";
      if (t.income == OfxIncome::kMisc || t.income == OfxIncome::kNone) {
        return "miscellaneous income has no distribution type";
      }
      return nullptr;
    case OfxTxKind::kBuyDebt:
    case OfxTxKind::kSellDebt:
      return "a trade of a debt security is not booked";
    case OfxTxKind::kBuyOption:
    case OfxTxKind::kSellOption:
    case OfxTxKind::kClosureOption:
      return "options are not booked";
    case OfxTxKind::kMarginInterest:
      return "margin interest is not booked";
    case OfxTxKind::kJournalFund:
    case OfxTxKind::kJournalSecurity:
      return "a journal entry between subaccounts is not booked";
    case OfxTxKind::kReturnOfCapital:
      return "a return of capital is not booked";
    case OfxTxKind::kTransfer:
      return "a transfer of shares in or out is not booked (it names no cost)";
    case OfxTxKind::kInvestmentExpense:
      return "an investment expense is not booked";
    case OfxTxKind::kBankTransaction:
      return "a cash transaction is not booked";
  }
  return "not booked";
}

// Gives empty text for income without a type. not_booked() turns away interest, miscellaneous and
// unnamed income first, so the mapped events do not get a blank type from those.
const char* distribution_type(OfxIncome income) {
  switch (income) {
    case OfxIncome::kDividend:
      return "DIV";
    case OfxIncome::kShortTermGain:
      return "STCG";
    case OfxIncome::kLongTermGain:
      return "LTCG";
    default:
      return "";
  }
}

// The security type of a security the statement adds: a fund or a stock as its list says, or as the
// transaction that trades it says where the list does not.
const char* security_type(const OfxSecurity* listed, OfxTxKind traded) {
  // The list decides first. A security it does not hold, or lists as some other kind, falls
  // through to the kind of trade, and then to OTHR, as for a distribution of an unknown security.
  const OfxSecurityKind kind = listed ? listed->kind : OfxSecurityKind::kUnknown;
  if (kind == OfxSecurityKind::kFund) return "F";
  if (kind == OfxSecurityKind::kStock) return "S";
  if (kind == OfxSecurityKind::kDebt) return "B";
  if (traded == OfxTxKind::kBuyFund || traded == OfxTxKind::kSellFund) return "F";
  if (traded == OfxTxKind::kBuyStock || traded == OfxTxKind::kSellStock) return "S";
  return "OTHR";
}

// The first `n` characters of a UTF-8 text.
std::string cut(const std::string& text, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls before
    // a character's first byte and never inside one. For n = 2, "aéb" (4 bytes) is cut before the
    // b and gives the 3 bytes of "aé".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == n) return text.substr(0, i);
  }
  return text;
}

// A statement's security as the program files it.
struct Resolved {
  std::string symbol;
  // Empty means the security can be booked; otherwise each transaction of the security carries
  // this same reason.
  std::string refused;                        // why its transactions cannot be booked
  std::string method;                         // its sell method, on file or as it will be added
  std::set<std::string>* accounts = nullptr;  // the accounts it is held in, once it is
};

// Call begin() first, then map_from() for each part in order, then end(). What is learnt about
// ids, securities, brokers and accounts stays from part to part. The object must stay where it was
// built, because the hash and equality of seen_ hold the address of its st_ member.
class Mapper {
 public:
  Mapper(Book& book, const OfxImportOptions& options, OfxImportReport& report)
      : book_(book), options_(options), report_(report) {}

  // The transactions booked before, read once before the first are mapped.
  void begin(const OfxStatement& st) {
    st_ = &st;
    load_booked();
  }

  // The transactions of the statement from `first` on: the statement so far, which grows as it is read.
  void map_from(const OfxStatement& st, size_t first) {
    // Set before anything touches seen_, whose entries are indexes read through st_. The statement
    // given must therefore still hold the earlier transactions at their old places.
    st_ = &st;
    // Room for the first part; the later ones grow it as a vector grows, where a reserve for each would
    // move every event made so far again.
    if (first == 0) {
      seen_.reserve(st.transactions.size());
      events.reserve(st.transactions.size());
      transaction_of.reserve(st.transactions.size());
    }
    // The index counts through the whole statement, not the part, so "transaction 7" names the
    // same one however the statement was split.
    for (size_t i = first; i < st.transactions.size(); ++i) {
      const OfxTransaction& t = st.transactions[i];
      std::string where = "transaction ";
      where += std::to_string(i + 1);
      where += " (FITID ";
      where += visible_text(t.fitid);
      where += ')';
      // A transaction without an id cannot be compared with others. It passes here and, if its
      // date and kind let it through, is refused in add_transaction().
      if (!t.fitid.empty()) {
        // The insert fails when an earlier transaction has the same account and id. This comes
        // before the other tests, so a repeated transaction is reported as repeated, even when the
        // first one was skipped for its date or kind.
        if (!seen_.insert(i).second) {
          report_.skipped.push_back(where + ": listed twice in the statement; booked once");
          continue;
        }
        if (!booked_.empty() && booked_.contains(id_key(t.account, t.fitid))) {
          // Only counted, not listed: statements whose periods overlap can hold many of these.
          ++report_.booked_before;
          continue;
        }
      }
      if (options_.from != 0 && t.date < options_.from) {
        ++report_.before_from;
        continue;
      }
      if (const char* why = not_booked(t)) {
        report_.skipped.push_back(where + ": " + ofx_tx_name(t.kind) + ", " + why);
        continue;
      }
      add_transaction(i, t, std::move(where));
    }
  }

  // Once every transaction is mapped.
  void end() {
    // The accounts are gathered by symbol, so two security ids filed under one symbol count
    // together. The count is complete only after the last part, which is why the note waits until
    // now.
    for (const auto& [symbol, accounts] : accounts_of_) {
      if (accounts.size() > 1) {
        report_.notes.push_back(symbol + " is held in " + std::to_string(accounts.size()) +
                                " accounts of the statement: booked as one security");
      }
    }
  }

  std::vector<ImportEvent> events;
  // Has one entry for each entry of events, at the same index. The booking uses it to find the
  // transaction whose id is to be filed.
  std::vector<int> transaction_of;  // per event: the statement transaction it books, -1 for none
  std::string error;                // the files could not be read: nothing is imported

 private:
  // The transactions of the statement's accounts booked before, read in one walk along each account.
  void load_booked() {
    for (const OfxAccount& a : st_->accounts) {
      FitRec from;
      // Only the account is set, so the walk starts at the account's first record, and the
      // callback ends it at the first record of another account.
      from.ACCOUNT = a.id;
      const Rc rc = book_.data().fit.walk(from, true, [&](const FitRec& r, int64_t) {
        if (r.ACCOUNT != from.ACCOUNT) return false;
        booked_.insert(id_key(r.ACCOUNT.str(), r.FITID.str()));
        return true;
      });
      // The first error is kept. Going on without these ids would book transactions a second time,
      // so the caller must look at error before it maps anything.
      if (rc == Rc::kError && error.empty())
        error = "the booked transactions cannot be read: " + book_.data().fit.error();
    }
  }

  // One text for a transaction's account and id, told apart however either is spelt.
  static std::string id_key(const std::string& account, const std::string& fitid) {
    // The length in front marks where the account ends: account 12 with id 3 gives "2:123",
    // account 1 with id 23 gives "1:123". Joined without it, both would be 123.
    std::string key = std::to_string(account.size());
    key += ':';
    key += account;
    key += fitid;
    return key;
  }

  // The one place where events grows, which keeps transaction_of in step with it.
  void push(ImportEvent e, int tx) {
    events.push_back(std::move(e));
    transaction_of.push_back(tx);
  }

  std::string broker_of(const OfxTransaction& t) {
    const OfxAccount* a = st_->account(t.account);
    // Falls back to the account's id when the account is not in the statement or names no broker,
    // so a new security still gets a broker name.
    std::string name = a && !a->broker_id.empty() ? a->broker_id : t.account;
    if (Str<30>(name).length() > 30) {
      const std::string whole = name;
      name = cut(name, 30);
      report_.notes.push_back("broker " + visible_text(whole) + " is filed as " + visible_text(name));
    }
    return name;
  }

  void add_broker(const std::string& name, const std::string& where) {
    if (brokers_.contains(name)) return;
    // Remembered before the lookup, so each name is looked up, and at most one event made for it,
    // once per run.
    brokers_.insert(name);
    BrkRec key;
    key.NAME = name;
    if (book_.data().brk.find(key)) return;
    // No transaction stands behind this event, hence the -1: no id is filed with it.
    push(make_event("broker " + visible_text(name) + " (for " + where + ")",
                    {{"kind", "broker"}, {"name", name}}),
         -1);
  }

  // Settles a security once, at its first transaction, and keeps the answer under its id in the
  // statement. For a security that must be added it pushes the broker and security events at once,
  // ahead of the transaction that called for them, because events are taken in order.
  const Resolved& resolve(const OfxTransaction& t, const std::string& where) {
    if (const auto it = resolved_.find(t.security); it != resolved_.end()) {
      Resolved& r = it->second;
      // Later transactions of the security only add their account to those it is held in; a
      // refused security gathers none.
      if (r.refused.empty() && (!r.accounts || !r.accounts->contains(t.account))) held_in(r, t.account);
      return r;
    }
    // The entry is made before the checks, so that a refusal is remembered as well. The reference
    // stays good while others are added, because a std::map does not move its elements.
    Resolved& r = resolved_[t.security];
    const OfxSecurity* listed = st_->security(t.security);
    const std::string id = visible_text(t.security);
    const std::string named = listed ? visible_text(listed->name) + " (id " + id + ")" : "id " + id;
    const std::string map_it = ": name its symbol with --symbol " + id + "=SYM";
    r.symbol = symbol_for(*st_, t.security, options_.symbols);
    if (t.security.empty()) {
      r.refused = "the transaction names no security";
      return r;
    }
    if (r.symbol.empty()) {
      r.refused = listed
                      ? "the security " + named + " has no ticker" + map_it
                      : "the security " + id +
                            " is not in the statement's list of securities: name a security on file for it "
                            "with --symbol " +
                            id + "=SYM";
      return r;
    }
    if (!Str<5>(r.symbol).fits()) {
      r.refused = "the ticker " + visible_text(r.symbol) + " of the security " + named +
                  " is longer than the symbol field (5 characters)" + map_it;
      return r;
    }
    SecRec key;
    key.SYMBOL = r.symbol;
    // A security this import adds is not on file yet, however far the booking has gone, so that the
    // statement maps the same whether its parts are booked as they are read or after it is read whole.
    Found<SecRec> filed;
    if (!adding_.contains(r.symbol)) filed = book_.data().sec.find(key);
    if (filed) {
      // For a security on file its own method counts, not the one in the options, since it decides
      // whether a sale can be booked.
      r.method = filed.record.SELL_METHOD.str();
    } else if (!listed) {
      r.refused = "the security " + id + " is not in the statement's list of securities, and no security " +
                  visible_text(r.symbol) + " is on file";
      return r;
    } else {
      r.method = entry_capitals(options_.method);
      const std::string broker = broker_of(t);
      add_broker(broker, where);
      std::string name = listed->name.empty() ? r.symbol : listed->name;
      if (Str<25>(name).length() > 25) {
        report_.notes.push_back(r.symbol + ": the name " + visible_text(name) +
                                " is cut to the name field (25): " + visible_text(cut(name, 25)));
        name = cut(name, 25);
      }
      const OfxAccount* a = st_->account(t.account);
      std::string number = a ? a->number : "";
      if (Str<20>(number).length() > 20) {
        report_.notes.push_back(r.symbol + ": the account number " + visible_text(number) +
                                " is cut to the account field (20)");
        number = cut(number, 20);
      }
      adding_.insert(r.symbol);
      push(make_event("security " + id + " (for " + where + ")", {{"kind", "security"},
                                                                  {"symbol", r.symbol},
                                                                  {"name", name},
                                                                  {"broker", broker},
                                                                  {"account", number},
                                                                  {"type", security_type(listed, t.kind)},
                                                                  {"method", r.method},
                                                                  {"ira", "N"}}),
           -1);
    }
    held_in(r, t.account);
    return r;
  }

  void held_in(Resolved& r, const std::string& account) {
    // The pointer leads into a std::map node and so survives later insertions. Security ids that
    // share a symbol share this one set.
    r.accounts = &accounts_of_[r.symbol];
    r.accounts->insert(account);
  }

  void add_transaction(size_t i, const OfxTransaction& t, std::string where) {
    // Must come before this transaction's own push: it may push the broker and the security the
    // trade depends on.
    const Resolved& r = resolve(t, where);
    const EventColumns& c = event_columns();
    ImportEvent e;
    e.fields.resize(import_columns().size());
    set(e, c.symbol, r.symbol);
    set(e, c.date, iso_date(t.date));
    // The cells are filled in even for a refused event, so a dry run can show what it was. The
    // first reason found is kept; each later check runs only while there is none.
    std::string refused = r.refused;
    switch (t.kind) {
      case OfxTxKind::kBuyStock:
      case OfxTxKind::kBuyFund:
      case OfxTxKind::kBuyOther: {
        set(e, c.kind, "buy");
        set(e, c.shares, magnitude(t.units));
        set(e, c.price, t.unit_price);
        // The total paid less the costs; price x shares where the statement gives no total.
        const Wide costs = costs_of(t);
        // A purchase's total is money out and so negative. With a total of -1030 and costs of 5
        // the amount is 0 + 1030 - 5 = 1025, the price of the shares alone.
        if (!t.total.empty()) set(e, c.amount, plain(Wide{} - wide(t.total) - costs));
        set(e, c.commission, costs.is_zero() ? std::string() : plain(costs));
        break;
      }
      case OfxTxKind::kSellStock:
      case OfxTxKind::kSellFund:
      case OfxTxKind::kSellOther: {
        if (refused.empty() && is_method(Str<4>(r.method), SellMethodKind::kId)) {
          refused = "the sell method of " + r.symbol +
                    " is ID, which sells lots named one by one, and a statement names none";
        }
        set(e, c.kind, "sell");
        set(e, c.shares, magnitude(t.units));
        set(e, c.price, t.unit_price);
        const Wide costs = costs_of(t);
        // The total of a sale is what was left after the costs, so they are added back: 1020
        // received with costs of 5 gives 1025.
        if (!t.total.empty()) set(e, c.amount, plain(wide(t.total) + costs));
        set(e, c.commission, costs.is_zero() ? std::string() : plain(costs));
        break;
      }
      case OfxTxKind::kIncome:
      case OfxTxKind::kReinvest:
        set(e, c.kind, "distribution");
        set(e, c.distribution_type, distribution_type(t.income));
        // Income is money in, a reinvestment's total money out again into the shares; income given as
        // money out (a reversal) is refused as a negative amount.
        set(e, c.amount, t.kind == OfxTxKind::kReinvest ? magnitude(t.total) : t.total);
        if (t.kind == OfxTxKind::kReinvest) set(e, c.reinvest_price, t.unit_price);
        break;
      case OfxTxKind::kSplit:
        set(e, c.kind, "split");
        set(e, c.old_shares, t.denominator);
        set(e, c.new_shares, t.numerator);
        // The new shares come from the numerator and the old from the denominator: a 2 for 1 split
        // has 2 over 1. Both are needed, as neither has a usual value to assume.
        if (refused.empty() && (t.numerator.empty() || t.denominator.empty())) {
          refused = "the split gives no ratio";
        }
        break;
      // Kinds that not_booked() gives a reason for do not come this far.
      default:
        break;
    }
    if (refused.empty() && t.fitid.empty())
      refused = "the transaction has no FITID, so it could be booked twice";
    if (refused.empty() && t.date == 0) refused = "the transaction has no date";
    e.where = std::move(where);
    e.refused = std::move(refused);
    // Refused events are pushed too, so the import counts and lists them as bad lines with their
    // place and reason.
    push(std::move(e), static_cast<int>(i));
  }

  // The transactions with an id met so far, by their index, told apart by their account and id.
  struct IdHash {
    const OfxStatement* const* st;
    // The set stores indexes instead of copies of the ids, and reads the text from whichever
    // statement st_ points to at that moment. Hash and equality must use the same two fields.
    size_t operator()(size_t i) const {
      const OfxTransaction& t = (*st)->transactions[i];
      const std::hash<std::string> h;
      return h(t.account) * 31 + h(t.fitid);
    }
  };
  struct SameId {
    const OfxStatement* const* st;
    bool operator()(size_t a, size_t b) const {
      const OfxTransaction& x = (*st)->transactions[a];
      const OfxTransaction& y = (*st)->transactions[b];
      return x.account == y.account && x.fitid == y.fitid;
    }
  };

  Book& book_;
  const OfxStatement* st_ = nullptr;
  const OfxImportOptions& options_;
  OfxImportReport& report_;
  std::unordered_set<size_t, IdHash, SameId> seen_{0, IdHash{&st_}, SameId{&st_}};
  // Filled once by begin() and not added to while mapping; repeats inside the statement are the
  // business of seen_.
  std::unordered_set<std::string> booked_;  // id_key of each
  std::set<std::string> adding_;            // the symbols of the securities this import adds
  std::map<std::string, Resolved> resolved_;
  std::set<std::string> brokers_;
  std::map<std::string, std::set<std::string>> accounts_of_;
};

// The event as a line: "buy ACME 2024-01-05, shares 100, price 10.25, amount 1025".
std::string event_text(const ImportEvent& e) {
  const std::vector<std::string>& columns = import_columns();
  std::string s;
  for (size_t c = 0; c < columns.size() && c < e.fields.size(); ++c) {
    // Blank cells are left out, so the text shows only what the event really gives.
    if (e.fields[c].empty()) continue;
    if (columns[c] == "kind" || columns[c] == "symbol" || columns[c] == "date") {
      if (!s.empty()) s += ' ';
    } else {
      s.append(", ").append(columns[c]).append(" ");
    }
    s += visible_text(e.fields[c]);
  }
  return s;
}

// Looks a cell up by column name; the event must have a field for every column.
std::string cell(const ImportEvent& e, const char* column) {
  const std::vector<std::string>& columns = import_columns();
  for (size_t c = 0; c < columns.size(); ++c) {
    if (columns[c] == column) return e.fields[c];
  }
  return {};
}

// The records on file like the event: the same security, date, shares and amount.
std::vector<std::string> like_on_file(Book& book, const ImportEvent& e) {
  std::vector<std::string> found;
  const std::string kind = cell(e, "kind");
  const Str<5> symbol(cell(e, "symbol"));
  const DateValue date = parse_cli_date(cell(e, "date"));
  // An event without a usable date or symbol, such as the one for a broker, has nothing to be
  // compared with.
  if (!date.error.empty() || symbol.empty() || !symbol.fits()) return found;
  const auto shares = Shares::parse(cell(e, "shares"));
  const auto amount = Money::parse(cell(e, "amount"));
  DataFiles& d = book.data();
  if (kind == "buy") {
    OpnRec from;
    from.SYMBOL = symbol;
    from.DATE = date.date;
    d.opn.walk(from, true, [&](const OpnRec& lot, int64_t) {
      if (lot.SYMBOL != symbol || lot.DATE != date.date) return false;
      // Each lot is compared by itself. An event without a readable amount is matched on its
      // shares alone.
      if (shares && lot.SHARES == *shares && (!amount || lot.AMT == *amount)) {
        found.push_back("an open lot of " + lot.SHARES.to_string() + " shares for " + lot.AMT.to_string());
      }
      return true;
    });
  } else if (kind == "sell") {
    ClsRec from;
    from.SYMBOL = symbol;
    from.DATE = date.date;
    // One sale can close several lots, each with its own record, so the records of the day are
    // added up before comparing: 60 and 40 shares match a sale of 100.
    Shares sold;
    Money got;
    d.cls.walk(from, true, [&](const ClsRec& c, int64_t) {
      if (c.SYMBOL != symbol || c.DATE != date.date) return false;
      sold += c.SHARES;
      got += c.AMT;
      return true;
    });
    if (shares && sold == *shares && (!amount || got == *amount)) {
      found.push_back("a sale of " + sold.to_string() + " shares for " + got.to_string());
    }
  } else if (kind == "distribution") {
    DisRec from;
    from.SYMBOL = symbol;
    from.DATE = date.date;
    d.dis.walk(from, true, [&](const DisRec& r, int64_t) {
      if (r.SYMBOL != symbol || r.DATE != date.date) return false;
      // Distributions are matched on the amount, whatever their type; the type is shown so that
      // the reader can judge.
      if (amount && r.AMT == *amount)
        found.push_back("a distribution " + r.TYPE.str() + " of " + r.AMT.to_string());
      return true;
    });
  } else if (kind == "split") {
    SplRec from;
    from.SYMBOL = symbol;
    from.DATE = date.date;
    d.spl.walk(from, true, [&](const SplRec& s, int64_t) {
      if (s.SYMBOL != symbol || s.DATE != date.date) return false;
      if (!s.unrecorded_before()) {
        found.push_back("a split " + s.NEW_SHARES.to_string() + " for " + s.OLD_SHARES.to_string());
      }
      return true;
    });
  }
  return found;
}

}  // namespace

// Returns empty text when the pair was taken, else the message to show, with the map left as it
// was. The first equals sign divides the two: 123=ABC files id 123 under ABC. A second pair for
// the same id replaces the first.
std::string parse_symbol_option(const std::string& value, std::map<std::string, std::string>& symbols) {
  const size_t eq = value.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) {
    return "--symbol takes ID=SYM (the security's id in the statement, the symbol to file it under), not " +
           quoted_input(value);
  }
  const std::string symbol = entry_capitals(value.substr(eq + 1));
  if (!Str<5>(symbol).fits())
    return "--symbol " + quoted_input(value) + ": a symbol has at most 5 characters";
  symbols[value.substr(0, eq)] = symbol;
  return {};
}

// The order of the members matters. The mapper refers to the options copy and the report, which
// must come before it, and run comes after all three, so an unfinished run is destroyed, and
// rolled back, while what its callbacks use still exists.
struct OfxImportRun::State {
  State(Book& b, const OfxImportOptions& o) : book(b), options(o), mapper(b, options, report) {}
  Book& book;
  const OfxImportOptions options;
  OfxImportReport report;
  Mapper mapper;
  std::unique_ptr<EventRun> run;
  const OfxStatement* st = nullptr;  // the statement so far
  bool failed = false;               // the files could not be read: nothing is imported
  bool stopped = false;              // the booking stopped: the rest is not mapped
};

OfxImportRun::OfxImportRun(Book& book, const OfxImportOptions& options)
    : state_(std::make_unique<State>(book, options)) {}

// Defined here, where State is complete, because std::unique_ptr needs the whole type to delete
// it.
OfxImportRun::~OfxImportRun() = default;

void OfxImportRun::take(const OfxStatement& so_far, size_t first) {
  State& s = *state_;
  s.st = &so_far;
  // Only the first part gets here with neither a run nor a failure. The booked ids are read before
  // the EventRun is made, so a read error ends the import before any booking starts.
  if (!s.run && !s.failed) {
    s.mapper.begin(so_far);
    if (!s.mapper.error.empty()) {
      s.report.summary.failure = s.mapper.error;
      s.failed = true;
      return;
    }
    Book& book = s.book;
    ImportOptions io;
    io.skip_bad = s.options.skip_bad;
    io.dry_run = s.options.dry_run;
    io.progress = s.options.progress;
    // Read once, so all the ids filed by this run bear the same date, that of the import and not
    // of the transaction.
    const Date today = book.today();
    // The index is a place in the mapper's events, since take() hands over that whole vector. The
    // lambda reads s.st when it is called, so it sees the statement as last given; it captures the
    // State, which stays put behind its unique_ptr.
    io.with_each = [&s, &book, today](size_t index) -> std::string {
      const int tx = s.mapper.transaction_of[index];
      if (tx < 0) return {};
      const OfxTransaction& t = s.st->transactions[static_cast<size_t>(tx)];
      FitRec& rec = book.data().FIT;
      rec = FitRec{};
      rec.ACCOUNT = t.account;
      rec.FITID = t.fitid;
      rec.DATE = today;
      switch (book.data().fit.add()) {
        case Rc::kOk:
          return {};
        // Any text returned refuses the event and undoes its entry, so a transaction is never
        // booked without its id being kept.
        case Rc::kDuplicate:
          return "booked already";
        case Rc::kTooLarge:
          return "the FITID or the account's id is too long to keep";
        default:
          return "Booked : " + book.data().fit.error();
      }
    };
    // Runs inside the transaction, so a dry run is also reconciled against the files as they would
    // have been.
    io.at_end = [&s] { s.report.reconciled = reconcile(s.book, *s.st, s.options.symbols); };
    s.run = std::make_unique<EventRun>(book, io);
  }
  if (s.failed || s.stopped) return;
  // Counts events, while first counts transactions. The two drift apart, because skipped
  // transactions make no event and a new security or broker makes an extra one.
  const size_t had = s.mapper.events.size();
  s.mapper.map_from(so_far, first);
  if (s.options.dry_run) {
    // Done before the part is booked; afterwards an event would find its own entry on file.
    for (size_t i = had; i < s.mapper.events.size(); ++i) {
      const ImportEvent& e = s.mapper.events[i];
      s.report.planned.push_back(e.where + ": " + event_text(e));
      for (const std::string& like : like_on_file(s.book, e))
        s.report.planned.push_back("    on file: " + like);
    }
  }
  // Once the run refuses to go on, later parts are neither mapped nor booked, but finish() must
  // still be called for the summary.
  s.stopped = !s.run->take(s.mapper.events, had);
}

OfxImportReport OfxImportRun::finish(const OfxStatement& st) {
  State& s = *state_;
  // With no part taken yet the whole statement is taken now, so the run exists below unless
  // reading the files failed.
  if (!s.st) take(st, 0);
  s.st = &st;
  if (!s.failed) {
    s.mapper.end();
    // Closing the run calls at_end, which needs s.st set to the full statement above. After a
    // failure there is no run, and the summary keeps the reason take() stored.
    s.report.summary = s.run->finish();
  }
  // The report is moved out, so finish() is good for one call.
  return std::move(s.report);
}

// The whole statement as a single part, through the same steps as one that comes in pieces.
OfxImportReport import_ofx(Book& book, const OfxStatement& st, const OfxImportOptions& options) {
  OfxImportRun run(book, options);
  run.take(st, 0);
  return run.finish(st);
}

}  // namespace quorix::cli
