// An investment statement of a broker, read from an OFX file (version 1, SGML, or version 2, XML) into plain
// values: its accounts, the securities it lists, its transactions with their ids, and the positions held.
// Nothing here knows the records: the import maps these values to its own events.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/date.h"

namespace quorix {

// The kind of a listed security, from the aggregate that lists it.
enum class OfxSecurityKind { kUnknown, kStock, kFund, kDebt, kOption, kOther };

struct OfxSecurity {
  std::string id;       // <UNIQUEID>, usually a CUSIP
  std::string id_type;  // <UNIQUEIDTYPE>
  std::string name;
  std::string ticker;  // empty when not given
  OfxSecurityKind kind = OfxSecurityKind::kUnknown;
};

// The investment transaction aggregates, by their OFX names.
enum class OfxTxKind {
  kBuyDebt,
  kBuyFund,
  kBuyOption,
  kBuyOther,
  kBuyStock,
  kClosureOption,
  kIncome,
  kInvestmentExpense,
  kJournalFund,
  kJournalSecurity,
  kMarginInterest,
  kReinvest,
  kReturnOfCapital,
  kSellDebt,
  kSellFund,
  kSellOption,
  kSellOther,
  kSellStock,
  kSplit,
  kTransfer,
  kBankTransaction,
};
const char* ofx_tx_name(OfxTxKind kind);  // "BUYSTOCK"

enum class OfxIncome { kNone, kLongTermGain, kShortTermGain, kDividend, kInterest, kMisc };
const char* ofx_income_name(OfxIncome income);  // "CGLONG"

// Numbers are decimal texts as the statement gave them (a leading "-" for a negative one), empty when the
// element is absent.
struct OfxTransaction {
  std::string account;  // the account's id: broker id and account number
  std::string fitid;
  OfxTxKind kind = OfxTxKind::kBankTransaction;
  OfxIncome income = OfxIncome::kNone;
  Date date = 0;         // the trade date (the posting date when it has none)
  std::string security;  // <UNIQUEID> of the security traded; empty for cash
  std::string units;     // signed: a sale's are negative
  std::string unit_price;
  std::string total;  // signed: money into the account is positive
  std::string commission;
  std::string fees;
  std::string taxes;
  std::string load;
  std::string numerator;    // a split: new shares ...
  std::string denominator;  // ... for old shares
  std::string memo;
};

struct OfxPosition {
  std::string account;
  std::string security;
  std::string units;
  bool short_position = false;
};

struct OfxAccount {
  std::string id;  // as OfxTransaction::account
  std::string broker_id;
  std::string number;
  Date as_of = 0;  // the statement's date for this account
};

struct OfxStatement {
  std::vector<OfxAccount> accounts;
  std::vector<OfxSecurity> securities;
  std::vector<OfxTransaction> transactions;  // in file order
  std::vector<OfxPosition> positions;

  const OfxSecurity* security(std::string_view id) const;
  const OfxAccount* account(std::string_view id) const;
};

struct OfxRead {
  std::optional<OfxStatement> statement;
  std::string error;  // why the file could not be read, when it could not
};

// The whole file, or nothing and why: a file the parser stops in is refused, never taken in part. The
// parser's own messages never reach the terminal.
OfxRead read_ofx(const std::filesystem::path& file);

// read_ofx with the statement handed out as it is read: `meanwhile` runs once the file is known to be a
// statement, while the parser works (or once it has read the statement whole, when it is short), and `take`
// gets the statement so far after each part of its transactions, those from `first` on new, once the
// statement is known to name an account. What `take` was given is the whole statement only when the read
// succeeds.
using OfxPartTaker = std::function<void(const OfxStatement& so_far, size_t first)>;
OfxRead read_ofx(const std::filesystem::path& file, const std::function<void()>& meanwhile,
                 const OfxPartTaker& take);

// The text begins as an OFX file does (an SGML header or an XML one naming OFX), whatever the file's name.
bool looks_like_ofx(std::string_view text);

// A double as the shortest decimal text that gives it back within the 15 digits a double holds.
std::string ofx_decimal_text(double value);

}  // namespace quorix
