// The performance figures of the lists and reports: total return, current yield, unrealised and realised
// gain. Percentages come as percent values (12.5 means 12.5 %), rounded to 0.01, halves away from zero; a
// division by zero gives 0.
#pragma once

#include "book/state/book.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

// ((end - begin) + income) / begin x 100.
double CALC_TOT_RET(double begin, double end, double income);
// per year x dividend / price x 100.
double CALC_YIELD(double price, int per_year, double dividend);
// The latest price x shares (rounded to 0.01) - amount - commission; a security without a price is worth 0.
Money CALC_OGAIN(Book& book, const Str<5>& symbol, Shares shares, Money amount, Money commission);
// The same at a given price, for callers that already looked it up.
Money open_gain_at(Price price, Shares shares, Money amount, Money commission);
// sale amount - purchase amount - sale commission - purchase commission, exact.
Money CALC_CGAIN(Money sale_amount, Money purchase_amount, Money sale_comm, Money purchase_comm);

}  // namespace quorix
