// The writes of the security form: a security added, changed or deleted, the cascade of a new or deleted
// symbol into the four logs, and the price typed with it; and the display name of a security.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "book/state/actions.h"
#include "book/state/book.h"
#include "book/state/refusal.h"
#include "data/decimal.h"

namespace quorix {

// How far a cascade has got: start() as each log begins ("Changing Open Log Entries:"), count() as its
// records are done (show: a moment to bring the count into view).
struct CascadeProgress {
  std::function<void(const char* text)> start;
  std::function<void(int done, bool show)> count;
};

// Every open lot, closed lot, distribution, price and split of the old symbol gets the new symbol; a blank
// new symbol deletes them. One group of writes: false after a failed write, which stopped with its log's
// prefix and left every log as it was.
bool carry_security_logs(Book& book, const Str<5>& old_symbol, const Str<5>& new_symbol,
                         const CascadeProgress& progress = {});

// The stop prompt's prefix for a failure of the security file.
inline constexpr const char* kSecurityStop = "Security : ";

// What an entry is told when no security is filed under its symbol.
std::string no_security_text(const Str<5>& symbol);
// The same of a symbol as the command line shows what was typed (quoted).
std::string no_security_text(std::string_view shown);

// The symbol of a security entered: given (else refused without a message: the form beeps) and no other
// security's than the one filed at `pos` (field "symbol"). A failed read stops and lets the symbol pass.
Verdict check_security_symbol(Book& book, const Str<5>& symbol, int64_t pos);
// The security an entry of `symbol` is made for, read into `filed`: nothing when it is filed; else the
// refusal of field "symbol" ("no security" and the symbol), or after a failed read its stop text (field
// empty).
Verdict check_security_filed(Book& book, const Str<5>& symbol, Found<SecRec>& filed);

// The fields of a security entry in the order they are entered and checked; a refusal names its field by
// security_field_name ("symbol", "name", "broker", "type", "method", "ira"), the import's columns of the same
// names.
enum class SecurityField { kSymbol, kName, kBroker, kType, kMethod, kIra };
const char* security_field_name(SecurityField field);

// What the user typed for a security: SEC:SYMBOL, SEC:NAME, SEC:BROKER, SEC:TYPE, SEC:SELL_METHOD and SEC:IRA
// of `typed` are checked; `pos` is the record changed (0: a security added).
struct SecurityEntry {
  SecRec typed;
  int64_t pos = 0;
};

// The parts of the security's check that its form asks field by field. A name and an IRA answer must be
// given (refused without a message: the form beeps). The broker must be filed under the name typed, a blank
// one included (field "broker": the form opens its broker look-up, the import refuses); a failed read stops
// and gives back the stop text (field empty), filling `filed` otherwise. The type must be a code of the
// security-type table (field "type": the form opens its type look-up, the import refuses).
Verdict check_security_name(const Str<25>& name);
Verdict check_security_broker(Book& book, const Str<30>& broker, Found<BrkRec>& filed);
Verdict check_security_type(Book& book, const Str<4>& type);
Verdict check_security_ira(const Str<1>& ira);

// The whole entry, field by field up to `through`; the first refusal found, or nothing: the symbol
// (check_security_symbol), the name, the broker, the type, the method (check_method_code; away from the
// filed security's, check_method_change; check_method_for_type) and the IRA answer.
Verdict check_security(Book& book, const SecurityEntry& entry, SecurityField through = SecurityField::kIra);

// What the security form accepted; the record itself is in the SEC buffer.
struct SecurityEdit {
  FormAction action = kAdd;  // kAdd, kChange or kDelete
  int64_t position = 0;      // of the record changed or deleted
  Str<5> old_symbol;         // its symbol as filed
  Date price_date = 0;       // the price typed with it; 0: none
  Price price;
  // kAdd of a "DCAT" security for a history (the import): its categories are current to no date yet
  // (SEC:MIG_DATE 0) and its first entry brings them up to its own date.
  bool categories_from_first_entry = false;
};

// Writes the security in SEC as the edit says, carries a changed or deleted symbol into the logs, and records
// the price typed (after the logs moved, so that it meets the security's other prices under its new symbol).
// All of it is one group: after a failure, which stopped with its file's prefix, nothing is kept and the stop
// text comes back. `price_left_out`, when given, tells whether the interval rule did not keep the price
// typed. A new "DCAT" security is current as of today, unless its categories start with its first entry.
// After a delete SEC:SYMBOL is blank.
Written write_security(Book& book, const SecurityEdit& edit, const CascadeProgress& progress = {},
                       bool* price_left_out = nullptr);

// What the user is told when the interval rule did not keep a price typed to be recorded.
std::string price_left_out_text(int interval);

// The display name: the name, with " (IRA)" for a tax-exempt security.
std::string GET_SEC_NM(const SecRec& sec);

}  // namespace quorix
