// The price history: one price per security and day, kept sparse by the price-history interval. Two prices
// of a security are close when their dates differ by less than the interval; with 0 none are.
#pragma once

#include <cstdint>

#include "book/state/book.h"
#include "data/date.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

// The stop prompt's prefix for a failed write of the price history.
inline constexpr const char* kPricePrefix = "Price History: ";

// GET_PRICE directions.
inline constexpr int kOnOrBefore = 1;
inline constexpr int kOnOrAfter = 2;  // any direction other than 1

// The price record of the symbol dated on or before `date` (direction kOnOrBefore) or the earliest on or
// after it (any other direction); a date of -1 stands for MAX_DATE. Not found when there is none; the
// buffers are left alone.
Found<PrcRec> find_price(Book& book, const Str<5>& symbol, Date date, int direction);
// Its price; 0 when there is none.
Price GET_PRICE(Book& book, const Str<5>& symbol, Date date, int direction);

// PRICE_HIST actions.
inline constexpr int kRecordPrice = 1;  // record a price for (symbol, date)
inline constexpr int kChangePrice = 2;  // the price record in book.PRC becomes (symbol, date, price)
inline constexpr int kDeletePrice = 3;  // delete the price record in book.PRC

// PRICE_HIST results besides the action number (the interval rule did not store the price).
inline constexpr int kPriceDone = 0;        // stored, changed or deleted
inline constexpr int kPriceDateTaken = -1;  // a change onto a date that holds another price: nothing changed
inline constexpr int kPriceWriteFailed = -2;  // a write failed; the stop prompt was shown
inline constexpr const char* kPriceDateTakenText = "A price is already stored for that date";

// What stores a price: the user (the price entry and security forms, an import's price line), a purchase
// or a sale. A price the user typed stays the user's: a trade recording a price on its day replaces the
// value but not whose it is, while the user typing over a trade's price makes it the user's.
enum class PriceSource { kTyped, kPurchase, kSale };

// PRC:STORED_BY of a price stored by `source`; whether the record holds a price the user typed.
Str<1> stored_by(PriceSource source);
bool typed_price(const PrcRec& r);

// Applies the interval rule to one price (the symbol is a copy: callers pass buffer fields, PRC's too).
// `position` receives the position of a stored record that the call rewrote or removed, for lists of the
// history to drop (0: none): the price replaced on its day (action 1), a neighbour thinned out, or in a
// change the old record when the moved price was not stored. Afterwards book.PRC holds (symbol, date, price)
// in actions 1 and 2, except after kPriceDateTaken, when it still holds the record to be changed. A call that
// writes more than once writes all or nothing. The price stored is `source`'s, or stays the user's when the
// record it replaces or moves was.
int PRICE_HIST(Book& book, int action, Str<5> symbol, Date date, Price price, int interval, int64_t& position,
               PriceSource source = PriceSource::kTyped);

// PRICE_HIST's action 1 inside a group of the caller's that a failure rolls back (a trade's price, written
// with its lot or sale): a neighbour thinned out and the price stored then need no group of their own.
int record_price_in_group(Book& book, const Str<5>& symbol, Date date, Price price, int interval,
                          int64_t& position, PriceSource source);

}  // namespace quorix
