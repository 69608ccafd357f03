#include "book/prices/price_entry.h"

#include "book/prices/prices.h"

namespace quorix {

PriceEntered enter_price(Book& book, int action, const Str<5>& symbol, Date date, Price price) {
  PriceEntered out;
  out.result = PRICE_HIST(book, action, symbol, date, price, book.settings.history_interval, out.reported);
  if (action == kDeletePrice || out.result == kPriceDateTaken || out.result == kPriceWriteFailed) return out;
  PrcRec key;
  key.SYMBOL = symbol;
  key.PRICE_DATE = date;
  const Found<PrcRec> f = book.data().prc.find(key);
  if (f.rc == Rc::kError) {
    PROGRAM_STOP(book, kPricePrefix, book.data().prc.error());
    out.result = kPriceWriteFailed;
    return out;
  }
  if (f && f.record.PRICE == price) {
    out.stored = f.pos;
  } else {
    out.left_out = true;
  }
  return out;
}

}  // namespace quorix
