#include "book/prices/prices.h"

#include <optional>
#include <string>

#include "book/state/checks.h"
#include "data/database.h"

namespace quorix {
namespace {

using PriceFile = RecordFile<PrcRec>;

int stop(Book& book, const std::string& text) {
  PROGRAM_STOP(book, kPricePrefix, text);
  return kPriceWriteFailed;
}

bool same_key(const PrcRec& r, const Str<5>& symbol, Date date) {
  return r.PRICE_DATE == date && r.SYMBOL == symbol;
}

// A stored price close to the date in question (pos 0: none).
struct Neighbour {
  Date date = 0;
  int64_t pos = 0;
  explicit operator bool() const { return pos != 0; }
};

// The stored price after (forward) or before the cursor, when it is the symbol's and close to `from`.
Rc close_step(PriceFile& prc, bool forward, const Str<5>& symbol, Date from, int interval, Neighbour& out) {
  out = {};
  const Rc rc = forward ? prc.next() : prc.previous();
  if (rc == Rc::kEnd) return Rc::kOk;
  if (rc != Rc::kOk) return rc;
  const PrcRec& r = prc.buffer();
  const Date gap = forward ? r.PRICE_DATE - from : from - r.PRICE_DATE;
  if (r.SYMBOL == symbol && gap < interval) out = {r.PRICE_DATE, prc.position()};
  return Rc::kOk;
}

// N1 and N2 (forward) or P1 and P2: the close price nearest the date on that side and the one close to it.
struct Side {
  Neighbour near, far;
};
Rc close_side(PriceFile& prc, bool forward, const Str<5>& symbol, Date date, int interval, Side& side) {
  prc.buffer().SYMBOL = symbol;
  prc.buffer().PRICE_DATE = date;
  prc.set();
  side = {};
  if (Rc rc = close_step(prc, forward, symbol, date, interval, side.near); rc != Rc::kOk || !side.near)
    return rc;
  return close_step(prc, forward, symbol, side.near.date, interval, side.far);
}

// The stored price on (symbol, date), when there is one, and the close prices on both sides of it as
// close_side finds them, in one look-up.
Rc look_around(PriceFile& prc, const Str<5>& symbol, Date date, int interval, Found<PrcRec>& on, Side& next,
               Side& prev) {
  PrcRec at;
  at.SYMBOL = symbol;
  at.PRICE_DATE = date;
  std::vector<Found<PrcRec>> near;  // in key order
  if (const Rc rc = prc.around(at, 2, 3, near); rc != Rc::kOk) return rc;
  on = {};
  next = {};
  prev = {};
  size_t after = 0;
  while (after < near.size() && near[after].record.PRICE_DATE < date) ++after;
  const auto close = [&](size_t i, Date from, bool forward, Neighbour& out) {
    const Date d = near[i].record.PRICE_DATE;
    if ((forward ? d - from : from - d) < interval) out = {d, near[i].pos};
  };
  if (after > 0) {
    close(after - 1, date, false, prev.near);
    if (prev.near && after > 1) close(after - 2, prev.near.date, false, prev.far);
  }
  size_t i = after;
  if (i < near.size() && near[i].record.PRICE_DATE == date) on = near[i++];
  if (i < near.size()) {
    close(i, date, true, next.near);
    if (next.near && i + 1 < near.size()) close(i + 1, next.near.date, true, next.far);
  }
  return Rc::kOk;
}

// Looks (symbol, date) up into the buffer: the record's position, 0 when there is none, -1 on a read error.
int64_t find(PriceFile& prc, const Str<5>& symbol, Date date) {
  prc.buffer().SYMBOL = symbol;
  prc.buffer().PRICE_DATE = date;
  const Rc rc = prc.get_by_key();
  return rc == Rc::kOk ? prc.position() : rc == Rc::kNotFound ? 0 : -1;
}

}  // namespace

Found<PrcRec> find_price(Book& book, const Str<5>& symbol, Date date, int direction) {
  PriceFile& prc = book.data().prc;
  Found<PrcRec> found;
  PrcRec from;
  from.SYMBOL = symbol;
  from.PRICE_DATE = date == -1 ? MAX_DATE() : date;
  const Rc rc = prc.walk(from, direction != kOnOrBefore, [&](const PrcRec& r, int64_t pos) {
    if (r.SYMBOL == symbol) found = Found<PrcRec>{Rc::kOk, r, pos};
    return false;
  });
  if (rc == Rc::kError) found.rc = Rc::kError;
  return found;
}

Price GET_PRICE(Book& book, const Str<5>& symbol, Date date, int direction) {
  return find_price(book, symbol, date, direction).record.PRICE;
}

Str<1> stored_by(PriceSource source) {
  switch (source) {
    case PriceSource::kPurchase:
      return Str<1>("B");
    case PriceSource::kSale:
      return Str<1>("S");
    case PriceSource::kTyped:
      break;
  }
  return Str<1>();
}

bool typed_price(const PrcRec& r) {
  return r.STORED_BY.empty();
}

namespace {

int price_hist(Book& book, int action, Str<5> symbol, Date date, Price price, int interval, int64_t& position,
               PriceSource source, bool own_group) {
  position = 0;
  PriceFile& prc = book.data().prc;
  PrcRec& buf = book.PRC;
  // Whose the price is once stored: the user's when either the record it replaces or moves, or the price
  // given, is.
  const auto whose = [&](const PrcRec& replaced) {
    return typed_price(replaced) ? Str<1>() : stored_by(source);
  };

  if (action == kDeletePrice) {
    const int64_t pos = find(prc, buf.SYMBOL, buf.PRICE_DATE);
    if (pos < 0 || (pos > 0 && prc.erase(pos) != Rc::kOk)) return stop(book, prc.error());
    return kPriceDone;
  }

  // E: the stored record the call is about, left in the buffer.
  int64_t existing = 0;
  Str<1> by = stored_by(source);
  // A price recorded under the rule: the record on its day and the neighbours in one look-up.
  const bool one_look = action == kRecordPrice && interval > 0;
  Side next, prev;
  if (action == kChangePrice) {
    const PrcRec old = buf;
    by = whose(old);
    if (!same_key(old, symbol, date)) {
      // Moving onto a date that holds another price would lose one of the two.
      const int64_t taken = find(prc, symbol, date);
      buf = old;
      if (taken < 0) return stop(book, prc.error());
      if (taken > 0) return kPriceDateTaken;
    }
    existing = find(prc, old.SYMBOL, old.PRICE_DATE);
  } else if (one_look) {
    Found<PrcRec> on;
    if (look_around(prc, symbol, date, interval, on, next, prev) != Rc::kOk) return stop(book, prc.error());
    if (on) buf = on.record;
    existing = on.pos;
  } else {
    existing = find(prc, symbol, date);
  }
  if (existing < 0) return stop(book, prc.error());

  std::optional<Bulk> group;  // more than one write: all of them or none
  auto open_group = [&] {
    if (!own_group) return kPriceDone;
    if (!group) group.emplace(book.data().db(), PrcRec::kFile);
    return group->ok() ? kPriceDone : stop(book, group->commit());
  };

  if (existing > 0) {
    if (same_key(buf, symbol, date)) {
      buf.PRICE = price;
      buf.STORED_BY = whose(buf);
      if (prc.put(existing) != Rc::kOk) return stop(book, prc.error());
      if (action != kChangePrice) position = existing;
      return kPriceDone;
    }
    if (const int rc = open_group(); rc != kPriceDone) return rc;
    if (prc.erase(existing) != Rc::kOk) return stop(book, prc.error());
    position = existing;
  }

  bool store = true;
  if (interval > 0) {
    if (!one_look && (close_side(prc, true, symbol, date, interval, next) != Rc::kOk ||
                      close_side(prc, false, symbol, date, interval, prev) != Rc::kOk)) {
      return stop(book, prc.error());
    }
    if (next.near && prev.near && !next.far && !prev.far) {
      // A short gap between two prices that are not crowded themselves.
      store = false;
    } else if (const int64_t thin = next.far ? next.near.pos : prev.far ? prev.near.pos : 0; thin > 0) {
      if (const int rc = open_group(); rc != kPriceDone) return rc;
      if (prc.erase(thin) != Rc::kOk) return stop(book, prc.error());
      position = thin;
    }
  }

  buf = PrcRec{symbol, date, price, by};
  if (store) {
    if (prc.add() != Rc::kOk) return stop(book, prc.error());
    if (position == existing) position = 0;
  }
  if (group) {
    if (std::string error = group->commit(); !error.empty()) return stop(book, error);
  }
  if (!store) return position == 0 ? action : kPriceDone;
  return kPriceDone;
}

}  // namespace

int PRICE_HIST(Book& book, int action, Str<5> symbol, Date date, Price price, int interval, int64_t& position,
               PriceSource source) {
  return price_hist(book, action, symbol, date, price, interval, position, source, true);
}

int record_price_in_group(Book& book, const Str<5>& symbol, Date date, Price price, int interval,
                          int64_t& position, PriceSource source) {
  return price_hist(book, kRecordPrice, symbol, date, price, interval, position, source, false);
}

}  // namespace quorix
