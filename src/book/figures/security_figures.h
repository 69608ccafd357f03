// The figures the security list shows for one security and for the whole portfolio, from what the price
// lookup and the calculations gave. No window and no file: the list gathers the inputs.
#pragma once

#include "data/date.h"
#include "data/decimal.h"
#include "data/records.h"

namespace quorix {

struct SecFigures {
  Price price;          // the latest price; 0 without any
  Date price_date = 0;  // 0 (shown blank) without any price
  double yield = 0;     // percent
  Price avg_price;      // cost per open share; 0 without open shares
  Money value;          // price x open shares, rounded to 0.01
  Money gain;           // unrealised; negative for a loss
  Money cost;           // SEC:OPN_AMT
  double gain_pct = 0;  // gain as a percentage of the cost; 0 without cost
};

SecFigures sec_figures(const SecRec& sec, Price price, Date price_date, double yield, Money gain);

// The portfolio's totals. Exact sums: removing a security's figures takes back exactly what adding them put
// in.
struct SecTotals {
  Money value;
  Money gain;
  Money cost;

  void add(const SecFigures& f);
  void remove(const SecFigures& f);
  double gain_pct() const;  // total gain as a percentage of the total cost; 0 without cost
};

// The label of a gain: "Gain" when it is 0 or more, else "Loss".
const char* gain_word(Money gain);

}  // namespace quorix
