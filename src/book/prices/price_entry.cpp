/*
 * Checks a typed price, sends it through PRICE_HIST and then reads the key back to learn what
 * became of it. write_price runs this inside written_by and turns a taken date into a refusal at
 * the date field.
 */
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
  // kPriceDone does not prove that the price is stored: moving a price to another date can erase
  // the old record while the interval rule leaves out the new one. Only the file tells.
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

const char* price_field_name(PriceField field) {
  return field == PriceField::kDate ? "date" : "price";
}

Verdict check_price(const PriceTyped& e, PriceField through) {
  if (e.action == kDeletePrice) return {};
  if (e.date == 0) return refuse_entry(price_field_name(PriceField::kDate), "");
  if (through == PriceField::kDate) return {};
  if (e.price.is_zero()) return refuse_entry(price_field_name(PriceField::kPrice), "");
  return {};
}

Written write_price(Book& book, const PriceTyped& e, PriceEntered& entered) {
  const Written w = written_by(book, [&] {
    entered = enter_price(book, e.action, e.symbol, e.date, e.price);
    // A taken date counts as success here, since PRICE_HIST returns it before writing anything;
    // the refusal follows below.
    return entered.result != kPriceWriteFailed;
  });
  if (w && entered.result == kPriceDateTaken) {
    return Written{refuse_entry(price_field_name(PriceField::kDate), kPriceDateTakenText)};
  }
  return w;
}

}  // namespace quorix
