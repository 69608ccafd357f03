/*
 * Checks a typed security field by field and writes it to the book together with the records that
 * carry its symbol. check_security runs the field checks in order and gives back the first
 * refusal. write_security takes the record from book.SEC, so that must be filled before the call,
 * and adds, changes or deletes it in one write group. A new symbol or a delete is then carried
 * through the open, close, distribution, price and split records. An add or a change ends by
 * offering the edit's price to the price history.
 */
#include "book/trades/securities.h"

#include <vector>

#include "book/prices/prices.h"
#include "book/state/sell_methods.h"
#include "book/state/types.h"
#include "book/trades/brokers.h"

namespace quorix {

namespace {

struct LogTexts {
  const char* changing;
  const char* deleting;
  const char* stop_prefix;
};

constexpr LogTexts kOpenLog{"Changing Open Log Entries:", "Deleting Open Log Entries:", "Open : "};
constexpr LogTexts kCloseLog{"Changing Close Log Entries:", "Deleting Close Log Entries:", "Close : "};
constexpr LogTexts kDistrLog{"Changing Distr Log Entries:", "Deleting Distr Log Entries:", "Distr : "};
constexpr LogTexts kPriceLog{
    "Changing Price History Entries:", "Deleting Price History Entries:", "Price History : "};

// The splits go with the security, without a line of their own in the progress window: they are few.
constexpr LogTexts kSplitLog{"", "", kSecurityStop};

// The count is brought into view every so many records and at the end of each log.
constexpr int kShowEvery = 64;

// Every record of the old symbol in one log gets the new symbol, or is deleted when the new symbol is blank.
// The records are collected first, so that a rewritten record is never met again.
template <class R>
bool carry_log(Book& book, RecordFile<R>& file, const LogTexts& texts, const Str<5>& old_symbol,
               const Str<5>& new_symbol, const CascadeProgress& progress) {
  // A blank new symbol is the signal to delete, so a security must not be renamed to blank: its
  // log records would be erased, not rewritten.
  const bool deleting = new_symbol.empty();
  if (progress.start) progress.start(deleting ? texts.deleting : texts.changing);
  auto count = [&](int n, bool show) {
    if (progress.count) progress.count(n, show);
  };
  count(0, true);
  R from{};
  from.SYMBOL = old_symbol;
  std::vector<Found<R>> records;
  // The walk starts from a key holding just the symbol and gives up at the first record of another
  // one, which relies on a symbol's records lying together in key order.
  const Rc read = file.walk(from, true, [&](const R& r, int64_t pos) {
    if (r.SYMBOL != old_symbol) return false;
    records.push_back(Found<R>{Rc::kOk, r, pos});
    return true;
  });
  if (read != Rc::kOk) {
    PROGRAM_STOP(book, texts.stop_prefix, file.error());
    return false;
  }
  int done = 0;
  for (Found<R>& f : records) {
    f.record.SYMBOL = new_symbol;
    // An erase needs the position alone; the blank symbol just set in the copy is not written.
    if ((deleting ? file.erase(f.pos) : file.put(f.pos, f.record)) != Rc::kOk) {
      PROGRAM_STOP(book, texts.stop_prefix, file.error());
      return false;
    }
    ++done;
    // With 130 records the count is shown at 64 and 128, and the call after the loop shows the
    // final 130.
    count(done, done % kShowEvery == 0);
  }
  count(done, true);
  return true;
}

bool sec_ok(Book& book, Rc rc) {
  if (rc == Rc::kOk) return true;
  PROGRAM_STOP(book, kSecurityStop, book.data().sec.error());
  return false;
}

// A price the interval rule leaves out is no failure; only a failed write is.
bool record_price(Book& book, const SecurityEdit& edit, bool& left_out) {
  // An edit without a date or a positive price has nothing to record. That counts as success, and
  // left_out stays false.
  if (edit.price_date <= 0 || edit.price.units() <= 0) return true;
  int64_t replaced = 0;
  const int rc = PRICE_HIST(book, kRecordPrice, book.SEC.SYMBOL, edit.price_date, edit.price,
                            book.settings.history_interval, replaced);
  // Getting the request code itself back means the interval rule kept the price out;
  // kPriceWriteFailed is the one result that fails the group.
  left_out = rc == kRecordPrice;
  return rc != kPriceWriteFailed;
}

bool write_records(Book& book, const SecurityEdit& edit, const CascadeProgress& progress, bool& left_out) {
  SecRec& s = book.SEC;
  RecordFile<SecRec>& sec = book.data().sec;
  switch (edit.action) {
    case kAdd:
      // The date is set on an add under a "DCAT" method: 0 when the categories are to run from the
      // first entry, otherwise today.
      if (is_method(s.SELL_METHOD, SellMethodKind::kDcat))
        s.MIG_DATE = edit.categories_from_first_entry ? 0 : book.today();
      if (!sec_ok(book, sec.add())) return false;
      break;
    case kChange:
      if (!sec_ok(book, sec.put(edit.position, s))) return false;
      // The logs are touched when the symbol differs from the old one. SEC already holds the new
      // symbol, so the old one has to come from the edit.
      if (s.SYMBOL != edit.old_symbol && !carry_security_logs(book, edit.old_symbol, s.SYMBOL, progress)) {
        return false;
      }
      break;
    // Whatever is neither an add nor a change deletes. SEC is left with a blank symbol, and the
    // early return skips the price, whose security is gone.
    default:
      if (!sec_ok(book, sec.erase(edit.position))) return false;
      s.SYMBOL = Str<5>();
      return carry_security_logs(book, edit.old_symbol, Str<5>(), progress);
  }
  return record_price(book, edit, left_out);
}

}  // namespace

// A failed read is refused with no field name and the stop text, a missing security under
// "symbol". The caller gets the record found in `filed`.
Verdict check_security_filed(Book& book, const Str<5>& symbol, Found<SecRec>& filed) {
  SecRec key;
  key.SYMBOL = symbol;
  filed = book.data().sec.find(key);
  if (filed.rc == Rc::kError) return refuse_entry("", kSecurityStop + book.data().sec.error());
  if (!filed) return refuse_entry("symbol", no_security_text(symbol));
  return {};
}

// `pos` is the position of the record being edited, 0 for a new one. A record at 7 that keeps its
// symbol finds itself at 7 and passes; the same symbol found at 9 is a duplicate.
Verdict check_security_symbol(Book& book, const Str<5>& symbol, int64_t pos) {
  if (symbol.empty()) return refuse_entry("symbol", "");
  SecRec key;
  key.SYMBOL = symbol;
  const Found<SecRec> other = book.data().sec.find(key);
  if (other.rc == Rc::kError) PROGRAM_STOP(book, kSecurityStop, book.data().sec.error());
  if (other && other.pos != pos) return refuse_entry("symbol", "Creates duplicate key");
  return {};
}

const char* security_field_name(SecurityField field) {
  switch (field) {
    case SecurityField::kSymbol:
      return "symbol";
    case SecurityField::kName:
      return "name";
    case SecurityField::kBroker:
      return "broker";
    case SecurityField::kType:
      return "type";
    case SecurityField::kMethod:
      return "method";
    case SecurityField::kIra:
      return "ira";
  }
  return "";
}

Verdict check_security_name(const Str<25>& name) {
  if (name.empty()) return refuse_entry(security_field_name(SecurityField::kName), "");
  return {};
}

Verdict check_security_broker(Book& book, const Str<30>& broker, Found<BrkRec>& filed) {
  BrkRec key;
  key.NAME = broker;
  // written_by turns the stop raised inside into a refusal, so a failed read reaches the caller as
  // a Verdict, apart from a broker that is simply not filed.
  const Written read = written_by(book, [&] {
    filed = book.data().brk.find(key);
    if (filed.rc != Rc::kError) return true;
    PROGRAM_STOP(book, kBrokerStop, book.data().brk.error());
    return false;
  });
  if (!read) return read.refused;
  if (!filed) return refuse_entry(security_field_name(SecurityField::kBroker), "no broker " + broker.str());
  return {};
}

Verdict check_security_type(Book& book, const Str<4>& type) {
  if (GET_SEC_TYPE(book, type) >= 0) return {};
  return refuse_entry(security_field_name(SecurityField::kType), "unknown security type " + type.str());
}

Verdict check_security_ira(const Str<1>& ira) {
  if (ira == Str<1>("Y") || ira == Str<1>("N")) return {};
  return refuse_entry(security_field_name(SecurityField::kIra), "");
}

namespace {

// A method typed for the entry: a code of the table; away from the filed security's only while its category
// allows it; and one that suits the type.
Verdict check_entry_method(Book& book, const SecurityEntry& entry) {
  const SecRec& s = entry.typed;
  if (Verdict v = check_method_code(book, s.SELL_METHOD)) return v;
  // The method is compared with the record read again from the file, because the typed one already
  // holds the new method. A new entry has no earlier method to leave.
  if (entry.pos != 0) {
    const Found<SecRec> filed = book.data().sec.find_at(entry.pos);
    if (!filed) return refuse_entry("", kSecurityStop + book.data().sec.error());
    if (Verdict v = check_method_change(filed.record, s.SELL_METHOD)) return v;
  }
  return check_method_for_type(book, s.TYPE, s.SELL_METHOD);
}

}  // namespace

// Each step returns once `through` lies before the next field, so SecurityField must stay declared
// in checking order. With kBroker, symbol, name and broker are checked and the type is not. The
// type comes before the method because the method must suit it.
Verdict check_security(Book& book, const SecurityEntry& entry, SecurityField through) {
  const SecRec& s = entry.typed;
  if (Verdict v = check_security_symbol(book, s.SYMBOL, entry.pos)) return v;
  if (through < SecurityField::kName) return {};
  if (Verdict v = check_security_name(s.NAME)) return v;
  if (through < SecurityField::kBroker) return {};
  Found<BrkRec> broker;
  if (Verdict v = check_security_broker(book, s.BROKER, broker)) return v;
  if (through < SecurityField::kType) return {};
  if (Verdict v = check_security_type(book, s.TYPE)) return v;
  if (through < SecurityField::kMethod) return {};
  if (Verdict v = check_entry_method(book, entry)) return v;
  if (through < SecurityField::kIra) return {};
  return check_security_ira(s.IRA);
}

bool carry_security_logs(Book& book, const Str<5>& old_symbol, const Str<5>& new_symbol,
                         const CascadeProgress& progress) {
  DataFiles& files = book.data();
  // The && chain stops at the first log that fails, and the group then reports failure. The splits
  // get an empty CascadeProgress, so they neither announce themselves nor count.
  return write_group(book, kOpenLog.stop_prefix, [&] {
    return carry_log(book, files.opn, kOpenLog, old_symbol, new_symbol, progress) &&
           carry_log(book, files.cls, kCloseLog, old_symbol, new_symbol, progress) &&
           carry_log(book, files.dis, kDistrLog, old_symbol, new_symbol, progress) &&
           carry_log(book, files.prc, kPriceLog, old_symbol, new_symbol, progress) &&
           carry_log(book, files.spl, kSplitLog, old_symbol, new_symbol, CascadeProgress{});
  });
}

Written write_security(Book& book, const SecurityEdit& edit, const CascadeProgress& progress,
                       bool* price_left_out) {
  bool left_out = false;
  Written w = written_by(book, [&] {
    return write_group(book, kSecurityStop, [&] { return write_records(book, edit, progress, left_out); });
  });
  // Reported as left out only when the write itself succeeded; after a failure the caller gets
  // false here and the reason in the result.
  if (price_left_out) *price_left_out = w && left_out;
  return w;
}

std::string no_security_text(const Str<5>& symbol) {
  return no_security_text(std::string_view(symbol.str()));
}

std::string no_security_text(std::string_view shown) {
  std::string text = "no security ";
  text += shown;
  return text;
}

std::string price_left_out_text(int interval) {
  return "Price not kept in the price history: interval is " + std::to_string(interval) + " days";
}

std::string GET_SEC_NM(const SecRec& sec) {
  // The suffix follows the unpadded name directly; other names come back padded to the field's
  // width.
  if (sec.IRA == Str<1>("Y")) return sec.NAME.str() + " (IRA)";
  return sec.NAME.padded();
}

}  // namespace quorix
