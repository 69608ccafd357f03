/*
 * Values open lots under their security's sell method, moves them in and out of the security's
 * totals, and checks and writes purchases. A write finds the security by the lot's symbol, applies
 * the lot to that record through add_open, change_open or SUB_OPEN, then stores the lot, the price
 * history and the security in one group. The totals functions change only the record handed to
 * them, so their caller must file it. The overloads that take just the book work on the lot in OPN
 * and may replace the security in SEC.
 */
#include "book/trades/purchases.h"

#include "book/prices/prices.h"
#include "book/prices/trade_prices.h"
#include "book/state/checks.h"
#include "book/state/sell_methods.h"
#include "book/trades/categories.h"
#include "book/trades/category_migration.h"
#include "book/trades/securities.h"

namespace quorix {

namespace {

constexpr const char* kOpenStop = "Open : ";

// A "DCAT" lot's category is the one it has as of the date the categories are current to; a security never
// migrated has none yet, and a lot counts as of today.
bool in_short_term_category(const Book& book, const SecRec& sec, const OpnRec& lot) {
  const Date as_of = sec.MIG_DATE != 0 ? sec.MIG_DATE : book.today();
  return SHORT_TERM(book, lot.DATE, as_of);
}

bool method_is(const SecRec& sec, SellMethodKind kind) {
  return is_method(sec.SELL_METHOD, kind);
}

// The security of the lot in SEC, read when SEC holds another.
bool lot_security(Book& book) {
  // A matching symbol is enough to reuse SEC, so totals changed there but not yet filed count as
  // they stand.
  if (book.SEC.SYMBOL == book.OPN.SYMBOL) return true;
  SecRec key;
  key.SYMBOL = book.OPN.SYMBOL;
  const Found<SecRec> f = book.data().sec.find(key);
  if (f.rc == Rc::kError) {
    PROGRAM_STOP(book, "SECURITY : ", book.data().sec.error());
    return false;
  }
  // An unfiled symbol is not a failure: SEC becomes a blank record with just the symbol, and the
  // caller goes on with it. After a read error SEC keeps what it held.
  book.SEC = f ? f.record : key;
  return true;
}

bool stop(Book& book, const char* prefix, const std::string& error) {
  PROGRAM_STOP(book, prefix, error);
  return false;
}

// The price history of a lot: a new lot's price is recorded; a changed or deleted lot's price on its old
// day goes or moves only when a trade stored it and no other trade keeps it (trade_prices.h).
bool keep_price_history(Book& book, const Purchase& p) {
  const TradePrice now{p.lot.SYMBOL, p.lot.DATE, p.lot.PRICE};
  if (p.action != kChange && p.action != kDelete)
    return record_trade_price(book, PriceSource::kPurchase, now);
  const TradePrice was{p.as_read.SYMBOL, p.as_read.DATE, p.as_read.PRICE};
  // A delete passes no new price, so the old one can only go; a change passes both, so it can move
  // to the new day.
  return keep_trade_price(book, PriceSource::kPurchase, was,
                          p.action == kDelete ? std::nullopt : std::optional<TradePrice>(now));
}

bool write_lot(Book& book, const Purchase& p) {
  RecordFile<OpnRec>& opn = book.data().opn;
  // add() is handed no record: a new lot reaches the file through OPN, so OPN must be set before
  // the switch.
  book.OPN = p.lot;
  Rc rc = Rc::kOk;
  switch (p.action) {
    case kChange:
      rc = opn.put(p.lot_pos, p.lot);
      break;
    case kDelete:
      rc = opn.erase(p.lot_pos);
      break;
    default:
      rc = opn.add();
  }
  return rc == Rc::kOk || stop(book, kOpenStop, opn.error());
}

}  // namespace

Price GETOPN_PRICE(const Book& book, const SecRec& sec, const OpnRec& lot) {
  if (method_is(sec, SellMethodKind::kScat)) return scat_price(sec);
  if (method_is(sec, SellMethodKind::kDcat))
    return in_short_term_category(book, sec, lot) ? DCAT_ST_PRC(sec) : DCAT_LT_PRC(sec);
  return lot.PRICE;
}

Money GETOPN_AMT(const Book& book, const SecRec& sec, const OpnRec& lot) {
  // For example, 3 shares at a cost price of 10.3333 come to 30.9999, which rounds to 31.00.
  const auto at_cost = [&] {
    return round2(GETOPN_PRICE(book, sec, lot).to_double() * lot.SHARES.to_double());
  };
  if (method_is(sec, SellMethodKind::kScat)) return at_cost();
  if (method_is(sec, SellMethodKind::kDcat)) {
    // A short-term lot whose own flag is not set falls through to the long-term flag. If that one
    // is set, the amount still uses the short-term average, because GETOPN_PRICE picks the price
    // by the lot's own category.
    if (in_short_term_category(book, sec, lot) && DCAT_ST_GFLG(sec)) return at_cost();
    if (DCAT_LT_GFLG(sec)) return at_cost();
  }
  return lot.AMT;
}

Price GETOPN_PRICE(Book& book) {
  if (!lot_security(book)) return Price{};
  return GETOPN_PRICE(book, book.SEC, book.OPN);
}

Money GETOPN_AMT(Book& book) {
  if (!lot_security(book)) return Money{};
  return GETOPN_AMT(book, book.SEC, book.OPN);
}

bool in_short_term_pool(const Book& book, const SecRec& sec, const OpnRec& lot) {
  return is_dcat(sec) && in_short_term_category(book, sec, lot);
}

bool lots_tell_open_amount(const SecRec& sec) {
  return !CAT_METHOD(sec.SELL_METHOD) || sec.DCAT_SEL_FLG == 0;
}

void SUB_OPEN(const Book& book, SecRec& sec, const OpnRec& lot) {
  const bool st = in_short_term_pool(book, sec, lot);
  // The cost has to be taken before the subtractions below, since an average cost depends on the
  // totals still holding this lot. For example, a "SCAT" pool with sales holds 30 shares at
  // 400.00: a lot of 10 leaves at 133.33, and 20 shares at 266.67 remain.
  const Money cost = sec.DCAT_SEL_FLG == 0 ? lot.AMT : GETOPN_AMT(book, sec, lot);
  const CategoryMove out = leaving_pool(sec, st, CategoryMove{lot.SHARES, cost, Money(lot.COMM)});
  sec.OPN_AMT -= out.amt;
  sec.OPN_SHARES -= out.shares;
  sec.OPN_COMM -= out.comm;
  // With no shares left, a remaining cent of amount or commission would belong to no lot, so both
  // are cleared.
  if (sec.OPN_SHARES.is_zero()) {
    sec.OPN_AMT = Money{};
    sec.OPN_COMM = Money{};
  }
  if (st) take_from_short_term(sec, out);
}

void SUB_OPEN(Book& book) {
  SUB_OPEN(book, book.SEC, book.OPN);
}

void add_open(const Book& book, SecRec& sec, const OpnRec& lot) {
  sec.OPN_SHARES += lot.SHARES;
  sec.OPN_AMT += lot.AMT;
  sec.OPN_COMM += Money(lot.COMM);
  // A short-term lot counts in both sets of totals: the open ones cover the two categories
  // together.
  if (in_short_term_pool(book, sec, lot)) {
    add_to_short_term(sec, CategoryMove{lot.SHARES, lot.AMT, Money(lot.COMM)});
  }
}

void change_open(const Book& book, SecRec& sec, const OpnRec& was, const OpnRec& now) {
  // Differences are signed: a lot changed from 10 shares at 100.00 to 12 at 118.00 adds 2 shares
  // and 18.00, and the reverse change takes them off again.
  const CategoryMove change{now.SHARES - was.SHARES, now.AMT - was.AMT, Money(now.COMM) - Money(was.COMM)};
  sec.OPN_SHARES += change.shares;
  sec.OPN_AMT += change.amt;
  sec.OPN_COMM += change.comm;
  const bool was_st = in_short_term_pool(book, sec, was);
  // The old pool takes the differences first, so that it holds the lot as it is now before the
  // whole lot is moved out of it below. The open totals do not change with that move.
  if (was_st) add_to_short_term(sec, change);
  if (was_st == in_short_term_pool(book, sec, now)) return;
  const CategoryMove moved = leaving_pool(sec, was_st, lot_move(sec, now, was_st));
  if (was_st) {
    take_from_short_term(sec, moved);
  } else {
    add_to_short_term(sec, moved);
  }
}

std::optional<Money> purchase_amount(Shares shares, Price price) {
  // For example, 7.5 shares at 10.1234 come to 75.9255, which rounds to 75.93.
  const Money amt = round2(price.to_double() * shares.to_double());
  if (!amt.fits()) return std::nullopt;
  return amt;
}

Verdict propose_trade_amount(Shares shares, Price price, Money& amount) {
  const std::optional<Money> proposed = purchase_amount(shares, price);
  // On a refusal `amount` keeps the value it had.
  if (!proposed)
    return refuse_entry(purchase_field_name(PurchaseField::kPrice),
                        "Amount too large: price x shares is over 9,999,999.99");
  amount = *proposed;
  return {};
}

const char* purchase_field_name(PurchaseField field) {
  switch (field) {
    case PurchaseField::kSymbol:
      return "symbol";
    case PurchaseField::kDate:
      return "date";
    case PurchaseField::kShares:
      return "shares";
    case PurchaseField::kPrice:
      return "price";
    case PurchaseField::kAmount:
      return "amount";
  }
  return "";
}

Verdict check_purchase(Book& book, const Purchase& p, BackDatedDcat back_dated, PurchaseField through) {
  const OpnRec& lot = p.lot;
  Found<SecRec> filed;
  if (Verdict v = check_security_filed(book, lot.SYMBOL, filed)) return v;
  // The rows must stay in the order of PurchaseField, because the loop stops at the first field
  // past `through`; a row out of place would end the check early.
  const std::pair<PurchaseField, bool> zeros[] = {{PurchaseField::kDate, lot.DATE == 0},
                                                  {PurchaseField::kShares, lot.SHARES.is_zero()},
                                                  {PurchaseField::kPrice, lot.PRICE.is_zero()},
                                                  {PurchaseField::kAmount, lot.AMT.is_zero()}};
  for (const auto& [field, zero] : zeros) {
    if (field > through) break;
    if (zero) return refuse_entry(purchase_field_name(field), "");
    // This comes after the zero test, so an empty date is refused as missing and is not compared
    // with the categories' date.
    if (field == PurchaseField::kDate && back_dated == BackDatedDcat::kRefused) {
      if (Verdict v = categories_current(filed.record, lot.DATE)) return v;
    }
  }
  return {};
}

namespace {

bool write_lot_and_totals(Book& book, const Purchase& p) {
  RecordFile<SecRec>& file = book.data().sec;
  SecRec key;
  key.SYMBOL = p.lot.SYMBOL;
  // The record is read from the file and not taken from SEC, so the lot is applied to the totals
  // as filed.
  Found<SecRec> sec = file.find(key);
  if (!sec)
    return stop(book, kSecurityStop, sec.rc == Rc::kError ? file.error() : no_security_text(key.SYMBOL));
  const bool written = write_group(book, kOpenStop, [&] {
    // The lot meets the security as a sale of it would: categories current to a date are brought to the
    // entry's (never past today); a security never migrated has none yet, and its lot counts as of today.
    if (sec.record.MIG_DATE != 0 && !prepare_for_entry(book, sec.record, sec.record.SELL_METHOD, p.lot.DATE))
      return false;
    if (p.action == kChange) {
      change_open(book, sec.record, p.as_read, p.lot);
    } else if (p.action == kDelete) {
      // The totals hold the lot as it was read, so that is what leaves them, whatever p.lot says.
      SUB_OPEN(book, sec.record, p.as_read);
    } else {
      add_open(book, sec.record, p.lot);
    }
    // A false from either step ends the group, and the security is not written with totals that
    // its lots do not match.
    if (!write_lot(book, p) || !keep_price_history(book, p)) return false;
    return file.put(sec.pos, sec.record) == Rc::kOk || stop(book, kSecurityStop, file.error());
  });
  if (written) {
    // The new totals are worked out in the local record and copied to SEC only once the group is
    // kept.
    book.SEC = sec.record;
    book.OPN = p.lot;
  }
  return written;
}

}  // namespace

Written write_purchase(Book& book, const Purchase& p) {
  return written_by(book, [&] { return write_lot_and_totals(book, p); });
}

}  // namespace quorix
