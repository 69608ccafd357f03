// A price entered through the price entry form: added, changed or deleted through PRICE_HIST with the
// interval setting, with what the form and the price-history list need to know of it afterwards.
#pragma once

#include <cstdint>

#include "book/state/book.h"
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

}  // namespace quorix
