// A price entered through the price entry form: added, changed or deleted through PRICE_HIST with the
// interval setting, with what the form and the price-history list need to know of it afterwards.
#pragma once

#include <cstdint>

#include "book/prices/prices.h"
#include "book/state/book.h"
#include "book/state/refusal.h"
#include "data/date.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

struct PriceEntered {
  int result = 0;  // PRICE_HIST's: kPriceDone, the action (not kept), kPriceDateTaken, kPriceWriteFailed
  int64_t reported = 0;   // the stored record PRICE_HIST rewrote or removed (0: none)
  int64_t stored = 0;     // the record now holding (symbol, date) with the price (0: none)
  bool left_out = false;  // the interval rule did not keep the price
};

// kRecordPrice (symbol, date, price); kChangePrice the record in book.PRC into (symbol, date, price);
// kDeletePrice the record in book.PRC. Afterwards book.PRC is as PRICE_HIST leaves it.
PriceEntered enter_price(Book& book, int action, const Str<5>& symbol, Date date, Price price);

// A price as the form and the import enter it: the PRICE_HIST action (kRecordPrice, kChangePrice the record
// in book.PRC, kDeletePrice the record in book.PRC) with the symbol, date and price.
struct PriceTyped {
  int action = kRecordPrice;
  Str<5> symbol;
  Date date = 0;
  Price price;
};

// price_field_name ("date", "price"), the import's columns of the same names.
enum class PriceField { kDate, kPrice };
const char* price_field_name(PriceField field);

// The price's check, field by field up to `through`: the date and the price are not 0 (refused without a
// message: the form beeps). A delete is not checked.
Verdict check_price(const PriceTyped& entry, PriceField through = PriceField::kPrice);

// Writes the price (enter_price) and gives back what came of it in `entered`: refused at "date" with
// kPriceDateTakenText when another price is stored for the date, or the stop text after a failed write.
Written write_price(Book& book, const PriceTyped& entry, PriceEntered& entered);

}  // namespace quorix
