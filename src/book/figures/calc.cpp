/*
 * Turns amounts into percentages and gains. Ratios are worked in double and rounded once at the
 * end, while realised gain stays in Money throughout; just the unrealised gain needs the price
 * history.
 */
#include "book/figures/calc.h"

#include "book/prices/prices.h"

namespace quorix {

namespace {
// Money counts hundredths, so the detour through it rounds: 12.3456 becomes 1235 units and comes
// back as 12.35.
double percent(double x) {
  return static_cast<double>(round_or_overflow<Money>(x).units()) / 100.0;
}
}  // namespace

double CALC_TOT_RET(double begin, double end, double income) {
  return percent(safe_div((end - begin) + income, begin) * 100.0);
}

double CALC_YIELD(double price, int per_year, double dividend) {
  return percent(safe_div(per_year * dividend, price) * 100.0);
}

Money open_gain_at(Price price, Shares shares, Money amount, Money commission) {
  return round2(price.to_double() * shares.to_double()) - amount - commission;
}

Money CALC_OGAIN(Book& book, const Str<5>& symbol, Shares shares, Money amount, Money commission) {
  // Without a price the lookup gives 0, so an amount of 500 and a commission of 10 show a gain of
  // -510.
  return open_gain_at(GET_PRICE(book, symbol, -1, 1), shares, amount, commission);
}

Money CALC_CGAIN(Money sale_amount, Money purchase_amount, Money sale_comm, Money purchase_comm) {
  return sale_amount - purchase_amount - sale_comm - purchase_comm;
}

}  // namespace quorix
