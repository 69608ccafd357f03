#include "book/trades/sales.h"

#include <algorithm>

#include "book/figures/calc.h"
#include "book/prices/trade_prices.h"
#include "book/state/checks.h"
#include "book/state/sell_methods.h"
#include "book/trades/categories.h"
#include "book/trades/category_migration.h"
#include "book/trades/purchases.h"
#include "book/trades/securities.h"
#include "book/trades/splits.h"

namespace quorix {

namespace {

constexpr const char* kOpenStop = "Open : ";
constexpr const char* kCloseStop = "Close : ";

bool stop(Book& book, const char* prefix, const std::string& text) {
  PROGRAM_STOP(book, prefix, text);
  return false;
}

// The sale's method; a code outside the table (the checks refuse one before a sale is matched) takes the lots
// in purchase order at their own cost.
const SellMethodInfo& method_of(const Sale& sale) {
  return method_info(sell_method_kind(sale.method).value_or(SellMethodKind::kFifo));
}

constexpr const char* kTooManyShares = "Can't sell more than the number of open shares.";

// The security's open lots bought on or before `date`, in key order; `later` tells whether it holds any
// bought after it.
bool read_lots(Book& book, const Str<5>& symbol, Date date, std::vector<Found<OpnRec>>& lots,
               bool* later = nullptr) {
  OpnRec from;
  from.SYMBOL = symbol;
  if (later) *later = false;
  const Rc rc = book.data().opn.walk(from, true, [&](const OpnRec& lot, int64_t pos) {
    if (lot.SYMBOL != symbol) return false;
    if (lot.DATE > date) {
      if (later) *later = true;
      return false;
    }
    lots.push_back(Found<OpnRec>{Rc::kOk, lot, pos});
    return true;
  });
  return rc == Rc::kOk || stop(book, kOpenStop, book.data().opn.error());
}

// A sale's open lots on its date as read once: an entered sale's share check and its matching walk the same
// lots, and the second walk reads them from here while nothing was written or undone in between.
struct LotsRead {
  bool held = false;
  Str<5> symbol;
  Date date = 0;
  Database::Mark mark;
  std::vector<Found<OpnRec>> lots;
  bool later = false;
};

// The lots of `symbol` open on `date` (read_lots), from `kept` when it holds them still; nullptr after a
// failed read, which stopped.
const LotsRead* lots_up_to(Book& book, const Str<5>& symbol, Date date, LotsRead& kept) {
  Database& db = book.data().db();
  if (kept.held && kept.symbol == symbol && kept.date == date && kept.mark == db.mark()) return &kept;
  kept.held = false;
  kept.lots.clear();
  if (!read_lots(book, symbol, date, kept.lots, &kept.later)) return nullptr;
  kept.held = true;
  kept.symbol = symbol;
  kept.date = date;
  kept.mark = db.mark();
  return &kept;
}

// The lot of a pick, read by its position.
Found<OpnRec> picked_lot(Book& book, const Pick& pick) {
  const Found<OpnRec> lot = book.data().opn.find_at(pick.lot_pos);
  if (!lot) stop(book, kOpenStop, book.data().opn.error());
  return lot;
}

// A lot to take shares from and the shares it offers.
struct Offer {
  Found<OpnRec> lot;
  Shares shares;
};

// The lots open on the sale date in the order of the sale's method; `later` tells whether the security holds
// lots bought after it.
bool offers_in_order(Book& book, const Sale& sale, SellMethodKind method, const SecRec& sec,
                     std::vector<Offer>& out, bool& later, LotsRead& kept) {
  later = false;
  if (method == SellMethodKind::kId) {
    for (const Pick& pick : sale.picks) {
      const Found<OpnRec> lot = picked_lot(book, pick);
      if (!lot) return false;
      if (lot.record.DATE <= sale.date) out.push_back(Offer{lot, pick.shares});
    }
    return true;
  }
  const LotsRead* read = lots_up_to(book, sale.symbol, sale.date, kept);
  if (!read) return false;
  later = read->later;
  std::vector<Found<OpnRec>> lots = read->lots;
  switch (method) {
    case SellMethodKind::kLifo:
      std::reverse(lots.begin(), lots.end());
      break;
    case SellMethodKind::kMax:
    case SellMethodKind::kMin: {
      // Each lot's cost price once, then the lots in the order of their keys (equal costs in key order).
      std::vector<std::pair<Price, size_t>> keys(lots.size());
      for (size_t i = 0; i < lots.size(); ++i) keys[i] = {GETOPN_PRICE(book, sec, lots[i].record), i};
      std::sort(keys.begin(), keys.end());
      if (method == SellMethodKind::kMin) std::reverse(keys.begin(), keys.end());  // the highest cost first
      out.reserve(lots.size());
      for (const auto& [price, i] : keys) out.push_back(Offer{lots[i], lots[i].record.SHARES});
      return true;
    }
    case SellMethodKind::kDcat:
      if (sale.short_term_first) {
        // From the first lot short term as of the sale date to the newest, then from the oldest: the lots
        // before it, each lot once.
        const auto first_short = std::find_if(lots.begin(), lots.end(), [&](const Found<OpnRec>& l) {
          return SHORT_TERM(book, l.record.DATE, sale.date);
        });
        std::rotate(lots.begin(), first_short, lots.end());
      }
      break;
    case SellMethodKind::kFifo:
    case SellMethodKind::kScat:
    case SellMethodKind::kId:
      break;
  }
  for (const Found<OpnRec>& lot : lots) out.push_back(Offer{lot, lot.record.SHARES});
  return true;
}

// The open lot after the entry took its shares: its commission has gone into the closed lot.
OpnRec reduced(OpnRec lot, const SaleEntry& e) {
  lot.COMM = Comm{};
  lot.AMT = e.cost >= lot.AMT ? Money{} : lot.AMT - e.own_cost;
  lot.SHARES -= e.shares;
  return lot;
}

bool write_entry(Book& book, const Sale& sale, const SaleEntry& e) {
  RecordFile<OpnRec>& opn = book.data().opn;
  const Found<OpnRec> lot = opn.find_at(e.lot_pos);
  if (!lot) return stop(book, kOpenStop, lot.rc == Rc::kError ? opn.error() : "Internal Error");
  const OpnRec left = reduced(lot.record, e);
  const Rc rc = left.SHARES.is_zero() ? opn.erase(lot.pos) : opn.put(lot.pos, left);
  if (rc != Rc::kOk) return stop(book, kOpenStop, opn.error());
  book.CLS = closed_lot(sale, e);
  return book.data().cls.add() == Rc::kOk || stop(book, kCloseStop, book.data().cls.error());
}

void take_sale_from_totals(SecRec& sec, const SaleTotals& t) {
  sec.OPN_SHARES -= t.taken;
  if (sec.OPN_SHARES.is_zero()) {
    sec.OPN_AMT = Money{};
    sec.OPN_COMM = Money{};
  } else {
    sec.OPN_AMT -= t.cost;
    sec.OPN_COMM -= t.purchase_comm;
  }
  if (!is_dcat(sec)) {
    SET_SOLD(sec, false);
    return;
  }
  take_from_short_term(sec, CategoryMove{t.st_shares, t.st_cost, t.st_comm});
  if (!t.st_shares.is_zero()) DCAT_ST_SFLG(sec);
  if (t.taken > t.st_shares) DCAT_LT_SFLG(sec);
}

// The price history of a closed lot changed or deleted: the sale's price on its old day goes or moves only
// when a trade stored it and no other trade keeps it (trade_prices.h).
bool keep_price_history(Book& book, const ClsRec& as_read, const std::optional<ClsRec>& now) {
  const TradePrice was{as_read.SYMBOL, as_read.DATE, as_read.PRICE};
  std::optional<TradePrice> moved;
  if (now) moved = TradePrice{now->SYMBOL, now->DATE, now->PRICE};
  return keep_trade_price(book, PriceSource::kSale, was, moved);
}

// A sale that takes every share of a pool takes exactly what the pool holds: the last lot taken from it
// carries the rounding differences of the others' costs (under an average-cost method each lot's cost is
// rounded to the cent on its own).
void settle_pool(const SecRec& sec, bool short_term, const std::vector<bool>& short_term_pool,
                 std::vector<SaleEntry>& entries) {
  Shares taken;
  Money cost;
  SaleEntry* last = nullptr;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (short_term_pool[i] != short_term) continue;
    taken += entries[i].shares;
    cost += entries[i].cost;
    last = &entries[i];
  }
  const CategoryMove held = pool_holds(sec, short_term);
  if (last != nullptr && taken == held.shares) last->cost += held.amt - cost;
}

Found<SecRec> security_of(Book& book, const Str<5>& symbol) {
  SecRec key;
  key.SYMBOL = symbol;
  Found<SecRec> sec = book.data().sec.find(key);
  if (!sec)
    stop(book, kSecurityStop, sec.rc == Rc::kError ? book.data().sec.error() : no_security_text(symbol));
  return sec;
}

// The sale matched against the security record given, filed at `sec_pos`.
std::optional<SaleList> match_on(Book& book, const Sale& sale, const SecRec& security, int64_t sec_pos,
                                 const SaleProgress& progress, LotsRead& kept) {
  SaleList list;
  list.security = security;
  list.security.SELL_METHOD = sale.method;
  list.sec_pos = sec_pos;
  const SecRec& s = list.security;
  const SellMethodInfo& method = method_of(sale);
  std::vector<Offer> offers;
  bool later = false;
  if (!offers_in_order(book, sale, method.kind, s, offers, later, kept)) return std::nullopt;
  list.pool_holds_later_lots = later && method.category;
  std::vector<bool> short_term_pool;  // of each entry: "DCAT"'s short-term category

  Shares shares = sale.shares;
  Money amount = sale.amount;
  Comm commission = Comm(sale.commission);
  // A sale of every open share takes every lot, also one that a split's rounding left without shares.
  const bool takes_all = method.kind != SellMethodKind::kId && sale.shares == s.OPN_SHARES;
  for (const Offer& offer : offers) {
    const OpnRec& lot = offer.lot.record;
    if (shares.is_zero() && !(takes_all && lot.SHARES.is_zero())) break;
    SaleEntry e;
    e.lot_pos = offer.lot.pos;
    e.shares = std::min(offer.shares, shares);
    e.purchase_date = lot.DATE;
    e.cost_price = GETOPN_PRICE(book, s, lot);
    e.purchase_comm = lot.COMM;
    e.commission = commission;
    e.short_term = SHORT_TERM(book, lot.DATE, sale.date);
    e.amount =
        e.shares == shares ? amount : std::min(round2(e.shares.to_double() * sale.price.to_double()), amount);
    if (e.shares == lot.SHARES && !method.category) {
      e.cost = lot.AMT;
      e.own_cost = lot.AMT;
    } else {
      e.cost = round2(e.cost_price.to_double() * e.shares.to_double());
      e.own_cost = round2(lot.PRICE.to_double() * e.shares.to_double());
      // A lot whose amount was entered below its price times its shares: a method that takes the lot at its
      // own cost takes no more than the lot holds, so that the security's open amount falls by what the lot
      // loses.
      if (!method.category && e.cost > lot.AMT) e.cost = e.own_cost = lot.AMT;
    }
    commission = Comm{};
    shares -= e.shares;
    amount -= e.amount;
    list.entries.push_back(e);
    short_term_pool.push_back(in_short_term_pool(book, s, lot));
    if (progress) progress(sale.shares - shares);
  }
  if (!shares.is_zero()) {
    PROGRAM_STOP(book, "", "Internal Error");
    return std::nullopt;
  }
  if (method.category) {
    settle_pool(s, false, short_term_pool, list.entries);
    if (is_dcat(s)) settle_pool(s, true, short_term_pool, list.entries);
  }
  for (size_t i = 0; i < list.entries.size(); ++i) {
    const SaleEntry& e = list.entries[i];
    SaleTotals& t = list.totals;
    t.taken += e.shares;
    t.cost += e.cost;
    t.purchase_comm += Money(e.purchase_comm);
    if (short_term_pool[i]) {
      t.st_shares += e.shares;
      t.st_cost += e.cost;
      t.st_comm += Money(e.purchase_comm);
    }
  }
  std::stable_sort(list.entries.begin(), list.entries.end(),
                   [](const SaleEntry& a, const SaleEntry& b) { return a.purchase_date < b.purchase_date; });
  return list;
}

}  // namespace

ClsRec closed_lot(const Sale& sale, const SaleEntry& e) {
  ClsRec c;
  c.SYMBOL = sale.symbol;
  c.DATE = sale.date;
  c.PRICE = sale.price;
  c.NOTES = sale.notes;
  c.SHARES = e.shares;
  c.AMT = e.amount;
  c.COMM = e.commission;
  c.ST_FLAG = e.short_term ? "Y" : "N";
  c.OPN_DATE = e.purchase_date;
  c.OPN_PRICE = e.cost_price;
  c.OPN_AMT = e.cost;
  c.OPN_COMM = e.purchase_comm;
  return c;
}

bool lots_open_on(Book& book, const Str<5>& symbol, Date date, std::vector<Found<OpnRec>>& lots) {
  return read_lots(book, symbol, date, lots);
}

namespace {

std::optional<Shares> shares_open_on(Book& book, const Sale& sale, LotsRead& kept) {
  Shares open;
  if (is_method(sale.method, SellMethodKind::kId)) {
    for (const Pick& pick : sale.picks) {
      const Found<OpnRec> lot = picked_lot(book, pick);
      if (!lot) return std::nullopt;
      if (lot.record.DATE <= sale.date) open += pick.shares;
    }
    return open;
  }
  const LotsRead* read = lots_up_to(book, sale.symbol, sale.date, kept);
  if (!read) return std::nullopt;
  for (const Found<OpnRec>& lot : read->lots) open += lot.record.SHARES;
  return open;
}

Verdict check_sale_shares(Book& book, const Sale& sale, LotsRead& kept);

Verdict check_sale(Book& book, const Sale& sale, BackDatedDcat back_dated, SaleField through, LotsRead& kept);

std::optional<SaleList> match_sale(Book& book, const Sale& sale, const SaleProgress& progress,
                                   LotsRead& kept) {
  const Found<SecRec> sec = sale_security(book, sale);
  if (!sec) return std::nullopt;
  return match_on(book, sale, sec.record, sec.pos, progress, kept);
}

}  // namespace

std::optional<Shares> shares_open_on(Book& book, const Sale& sale) {
  LotsRead kept;
  return shares_open_on(book, sale, kept);
}

Verdict check_sale_date(const ClsRec& lot, Date sold_on) {
  if (sold_on >= lot.OPN_DATE) return {};
  return refuse_entry("date", "A sale can't be dated before its purchase.");
}

Verdict check_lot_shares(Shares picked, Shares open) {
  if (picked <= open) return {};
  return refuse_entry("shares", kTooManyShares);
}

const char* sale_field_name(SaleField field) {
  switch (field) {
    case SaleField::kSymbol:
      return "symbol";
    case SaleField::kDate:
      return "date";
    case SaleField::kMethod:
      return "method";
    case SaleField::kLots:
      return "lots";
    case SaleField::kShares:
      return "shares";
    case SaleField::kPrice:
      return "price";
    case SaleField::kAmount:
      return "amount";
  }
  return "";
}

Verdict check_sale_method(Book& book, const SecRec& filed, const Str<4>& method) {
  if (method == filed.SELL_METHOD) return {};
  if (Verdict v = check_method_change(filed, method)) return v;
  return check_method_for_type(book, filed.TYPE, method);
}

std::string method_change_warning(const SecRec& filed, const Str<4>& method) {
  if (method == filed.SELL_METHOD || !CAT_METHOD(method)) return {};
  return "This sell method can't be changed later.";
}

Verdict check_sale(Book& book, const Sale& sale, BackDatedDcat back_dated, SaleField through) {
  LotsRead kept;
  return check_sale(book, sale, back_dated, through, kept);
}

namespace {

Verdict check_sale(Book& book, const Sale& sale, BackDatedDcat back_dated, SaleField through,
                   LotsRead& kept) {
  const auto zero = [](SaleField f) { return refuse_entry(sale_field_name(f), ""); };
  Found<SecRec> filed;
  if (Verdict v = check_security_filed(book, sale.symbol, filed)) return v;
  if (through < SaleField::kDate) return {};
  if (sale.date == 0) return zero(SaleField::kDate);
  if (through < SaleField::kMethod) return {};
  if (Verdict v = check_method_code(book, sale.method)) return v;
  if (Verdict v = check_sale_method(book, filed.record, sale.method)) return v;
  if (through < SaleField::kLots) return {};
  if (is_method(sale.method, SellMethodKind::kId)) {
    Shares picked;
    for (const Pick& p : sale.picks) picked += p.shares;
    if (picked.is_zero()) return zero(SaleField::kLots);
  }
  if (through < SaleField::kShares) {
    if (!is_method(sale.method, SellMethodKind::kId)) return {};
    // The picks alone: every one from a lot held on the sale date.
    Sale picks_only = sale;
    picks_only.shares = Shares{};
    return check_sale_shares(book, picks_only, kept);
  }
  if (sale.shares.is_zero()) return zero(SaleField::kShares);
  if (Verdict v = check_sale_shares(book, sale, kept)) return v;
  if (back_dated == BackDatedDcat::kRefused && is_method(sale.method, SellMethodKind::kDcat)) {
    if (Verdict v = categories_current(filed.record, sale.date)) return v;
  }
  if (through < SaleField::kPrice) return {};
  if (sale.price.is_zero()) return zero(SaleField::kPrice);
  if (through < SaleField::kAmount) return {};
  if (sale.amount.is_zero()) return zero(SaleField::kAmount);
  return {};
}

Verdict check_sale_shares(Book& book, const Sale& sale, LotsRead& kept) {
  const auto unread = [&] { return refuse_entry("", kOpenStop + book.data().opn.error()); };
  if (is_method(sale.method, SellMethodKind::kId)) {
    for (const Pick& pick : sale.picks) {
      const Found<OpnRec> lot = picked_lot(book, pick);
      if (!lot) return unread();
      if (lot.record.DATE > sale.date) return refuse_entry("lots", kTooManyShares);
    }
  }
  const std::optional<Shares> open = shares_open_on(book, sale, kept);
  if (!open) return unread();
  if (sale.shares > *open) return refuse_entry("shares", kTooManyShares);
  return std::nullopt;
}

}  // namespace

Found<SecRec> sale_security(Book& book, const Sale& sale) {
  Found<SecRec> sec = security_of(book, sale.symbol);
  if (sec && !prepare_for_entry(book, sec.record, sale.method, sale.date)) sec.rc = Rc::kError;
  return sec;
}

std::optional<SaleList> match_sale(Book& book, const Sale& sale, const SaleProgress& progress) {
  LotsRead kept;
  return match_sale(book, sale, progress, kept);
}

Verdict check_sale_shares(Book& book, const Sale& sale) {
  LotsRead kept;
  return check_sale_shares(book, sale, kept);
}

Written write_sale(Book& book, const Sale& sale, const SaleList& list, const SaleProgress& progress) {
  RecordFile<SecRec>& secs = book.data().sec;
  SecRec sec = list.security;
  Written written = written_by(book, [&] {
    return write_group(book, kCloseStop, [&] {
      Shares sold;
      for (const SaleEntry& e : list.entries) {
        if (!write_entry(book, sale, e)) return false;
        sold += e.shares;
        if (progress) progress(sold);
      }
      take_sale_from_totals(sec, list.totals);
      if (!record_trade_price(book, PriceSource::kSale, TradePrice{sale.symbol, sale.date, sale.price}))
        return false;
      return secs.put(list.sec_pos, sec) == Rc::kOk || stop(book, kSecurityStop, secs.error());
    });
  });
  if (written) book.SEC = sec;
  return written;
}

Written enter_sale(Book& book, const Sale& sale) {
  // The check and the matching walk the open lots once.
  LotsRead kept;
  if (Verdict refused = check_sale(book, sale, BackDatedDcat::kRefused, SaleField::kAmount, kept))
    return Written{std::move(refused)};
  std::optional<SaleList> list;
  if (Written matched =
          written_by(book, [&] { return (list = match_sale(book, sale, {}, kept)).has_value(); });
      !matched)
    return matched;
  return write_sale(book, sale, *list);
}

Price average_cost(const SaleList& list, Shares shares) {
  return round4(safe_div(list.totals.cost.to_double(), shares.to_double()));
}

Money sale_gain(const Sale& sale, const SaleList& list) {
  return CALC_CGAIN(sale.amount, list.totals.cost, sale.commission, list.totals.purchase_comm);
}

bool change_closed_lot(Book& book, const ClsRec& as_read, int64_t pos, const ClsRec& changed) {
  ClsRec c = as_read;  // the purchase side stays as it was
  c.DATE = changed.DATE;
  c.PRICE = changed.PRICE;
  c.AMT = changed.AMT;
  c.COMM = changed.COMM;
  c.NOTES = changed.NOTES;
  c.ST_FLAG = SHORT_TERM(book, c.OPN_DATE, c.DATE) ? "Y" : "N";
  RecordFile<ClsRec>& cls = book.data().cls;
  const bool written = write_group(book, kCloseStop, [&] {
    if (cls.put(pos, c) != Rc::kOk) return stop(book, kCloseStop, cls.error());
    return keep_price_history(book, as_read, c);
  });
  if (written) book.CLS = c;
  return written;
}

bool delete_closed_lot(Book& book, const ClsRec& as_read, int64_t pos, bool add_back) {
  Found<SecRec> sec = security_of(book, as_read.SYMBOL);
  if (!sec) return false;
  RecordFile<ClsRec>& cls = book.data().cls;
  const bool written = write_group(book, kCloseStop, [&] {
    if (add_back) {
      const std::optional<AddedBack> back = added_back_lot(book, as_read);
      if (!back) return false;
      book.OPN = back->lot;
      if (book.data().opn.add() != Rc::kOk) return stop(book, kOpenStop, book.data().opn.error());
      add_open(book, sec.record, book.OPN);
    }
    if (cls.erase(pos) != Rc::kOk) return stop(book, kCloseStop, cls.error());
    if (!keep_price_history(book, as_read, std::nullopt)) return false;
    return book.data().sec.put(sec.pos, sec.record) == Rc::kOk ||
           stop(book, kSecurityStop, book.data().sec.error());
  });
  if (written) book.SEC = sec.record;
  return written;
}

}  // namespace quorix
