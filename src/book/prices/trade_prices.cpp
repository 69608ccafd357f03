#include "book/prices/trade_prices.h"

namespace quorix {

namespace {

bool stop(Book& book, const char* prefix, const std::string& text) {
  PROGRAM_STOP(book, prefix, text);
  return false;
}

// Whether a lot or sale of the security is dated `date`: an open lot bought then, a closed lot sold then, or
// a closed lot bought then (the part of a purchase already sold). nullopt after a failed read, which stopped.
std::optional<bool> traded_on(Book& book, const Str<5>& symbol, Date date) {
  DataFiles& files = book.data();
  bool found = false;
  OpnRec lot;
  lot.SYMBOL = symbol;
  lot.DATE = date;
  Rc rc = files.opn.walk(lot, true, [&](const OpnRec& l, int64_t) {
    found = l.SYMBOL == symbol && l.DATE == date;
    return false;
  });
  if (rc == Rc::kError) {
    stop(book, "Open : ", files.opn.error());
    return std::nullopt;
  }
  if (found) return true;
  ClsRec sold;
  sold.SYMBOL = symbol;
  rc = files.cls.walk(sold, true, [&](const ClsRec& c, int64_t) {
    if (c.SYMBOL != symbol) return false;
    found = c.DATE == date || c.OPN_DATE == date;
    return !found;
  });
  if (rc == Rc::kError) {
    stop(book, "Close : ", files.cls.error());
    return std::nullopt;
  }
  return found;
}

}  // namespace

bool record_trade_price(Book& book, PriceSource by, const TradePrice& trade) {
  int64_t position = 0;
  return record_price_in_group(book, trade.symbol, trade.date, trade.price, book.settings.history_interval,
                               position, by) != kPriceWriteFailed;
}

bool keep_trade_price(Book& book, PriceSource by, const TradePrice& was,
                      const std::optional<TradePrice>& now) {
  PrcRec key;
  key.SYMBOL = was.symbol;
  key.PRICE_DATE = was.date;
  const Found<PrcRec> held = book.data().prc.find(key);
  if (held.rc == Rc::kError) return stop(book, kPricePrefix, book.data().prc.error());
  if (held && !typed_price(held.record)) {
    const std::optional<bool> still = traded_on(book, was.symbol, was.date);
    if (!still) return false;
    if (!*still) {
      book.PRC = held.record;
      int64_t position = 0;
      if (PRICE_HIST(book, kDeletePrice, was.symbol, was.date, was.price, book.settings.history_interval,
                     position) == kPriceWriteFailed) {
        return false;
      }
    }
  }
  if (!now) return true;
  // A lot edited only in its other fields leaves the user's price of its day as typed.
  if (held && typed_price(held.record) && now->date == was.date && now->price == was.price) return true;
  return record_trade_price(book, by, *now);
}

}  // namespace quorix
