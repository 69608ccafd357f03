// The history table of one security: its stored prices and its distributions (fees left out) in a date
// range, in date order, with the figures shown under them - the high and the low with their dates, the sum
// and count of the prices for the average, and the sum of the per-share distributions. The price-history
// list keeps it up to date after each price added, changed or deleted.
#pragma once

#include <cstdint>
#include <vector>

#include "book/prices/price_entry.h"
#include "book/state/book.h"
#include "data/date.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

// The stop prompt's prefix for a failure while building the table.
inline constexpr const char* kPriceTablePrefix = "Price Table: ";

struct PriceEntry {
  int64_t position = 0;  // the price record's; 0 for a distribution
  Str<5> symbol;
  Date date = 0;
  bool is_price = true;
  Price value;  // the price, or the distribution per share
  Str<4> type;  // the distribution's type; blank for a price
};

struct PriceFigures {
  Price high;
  Date high_date = 0;
  Price low;
  Date low_date = 0;
  int64_t price_sum = 0;  // in 0.0001 units
  int64_t price_count = 0;
  Price distr_sum;

  // The sum over the count rounded to 0.0001, halves away from zero; 0 without prices.
  Price average() const;
};

// The mark of a price in the list: "*" both high and low, "H", "L", or " ".
char price_mark(const PriceFigures& figures, Price price);

class PriceTable {
 public:
  // BLD_PRC_TAB: the symbol's prices and distributions from `from` to `to` (from 0: all), in date order.
  // On equal prices the later date becomes the high and the low. False when a read failed (stopped).
  bool build(Book& book, const Str<5>& symbol, Date from, Date to);
  void clear();

  const std::vector<PriceEntry>& entries() const { return entries_; }
  const PriceFigures& figures() const { return figures_; }
  // The index of the price entry of the record at `position`, -1 when there is none.
  int index_of(int64_t position) const;

  // After PRICE_UPD added the price now in `added` (at entered.stored).
  void after_add(const PriceEntered& entered, const PrcRec& added);
  // After PRICE_UPD changed the record `old` at old_pos into the one in `now` (when stored).
  void after_change(const PrcRec& old, int64_t old_pos, const PriceEntered& entered, const PrcRec& now);
  // After PRICE_UPD deleted the record `old` at old_pos.
  void after_delete(const PrcRec& old, int64_t old_pos);

  // The full recomputation from the table in its order: on equal prices the earlier date stays the high and
  // the low.
  void recompute();

 private:
  void remove(int64_t position);
  void add(const PrcRec& rec, int64_t position);
  void include(Price price, Date date);  // a new price against the figures, as the build takes it
  void sort();

  std::vector<PriceEntry> entries_;
  PriceFigures figures_;
};

}  // namespace quorix
