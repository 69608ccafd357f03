/*
 * Derives average price, value and gain percentage from a security's open totals and the inputs
 * handed in, and keeps running sums of them.
 */
#include "book/figures/security_figures.h"

namespace quorix {

SecFigures sec_figures(const SecRec& sec, Price price, Date price_date, double yield, Money gain) {
  SecFigures f;
  f.price = price;
  f.price_date = price_date;
  f.yield = yield;
  f.avg_price = round4(safe_div(sec.OPN_AMT.to_double(), sec.OPN_SHARES.to_double()));
  f.value = round2(price.to_double() * sec.OPN_SHARES.to_double());
  f.gain = gain;
  f.cost = sec.OPN_AMT;
  // The commission lowers the gain but is not part of the cost divided by.
  f.gain_pct = safe_div(gain.to_double(), sec.OPN_AMT.to_double()) * 100;
  return f;
}

void SecTotals::add(const SecFigures& f) {
  value += f.value;
  gain += f.gain;
  cost += f.cost;
}

void SecTotals::remove(const SecFigures& f) {
  value -= f.value;
  gain -= f.gain;
  cost -= f.cost;
}

// Taken from the sums, not averaged over securities: gains of 10 on 100 and 0 on 900 give 1 %, not
// 5 %.
double SecTotals::gain_pct() const {
  return safe_div(gain.to_double(), cost.to_double()) * 100;
}

const char* gain_word(Money gain) {
  return gain.units() >= 0 ? "Gain" : "Loss";
}

}  // namespace quorix
