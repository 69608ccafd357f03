// The prices that purchases and sales leave in the price history, and what becomes of them when the lot or
// the sale is changed or deleted. A price the user typed is never removed or moved by a trade; a price a
// trade stored goes when the last lot or sale of its security on that day does.
#pragma once

#include <optional>

#include "book/prices/prices.h"
#include "book/state/book.h"

namespace quorix {

// A trade's day and price.
struct TradePrice {
  Str<5> symbol;
  Date date = 0;
  Price price;
};

// Records the price of a new lot or sale on its day, inside the trade's group of writes, which a failure
// rolls back. False after a failed write, which stopped.
bool record_trade_price(Book& book, PriceSource by, const TradePrice& trade);

// A lot or closed lot that stood at `was` now stands at `now`, or was deleted (`now` empty); called after the
// lot itself was written, so that it no longer counts on its old day. The price on the old day goes when a
// trade stored it and no lot or sale of the security is left on that day (an open lot bought then, a closed
// lot sold or bought then); then the trade's price is recorded on its new day, unless a typed price holds
// the old day and neither the day nor the price changed. False after a failed read or write, which stopped;
// like record_trade_price, inside the trade's group.
bool keep_trade_price(Book& book, PriceSource by, const TradePrice& was,
                      const std::optional<TradePrice>& now);

}  // namespace quorix
