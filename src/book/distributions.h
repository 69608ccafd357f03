// Distributions: money a security paid out, told apart by a distribution-type code. "DIV" is the ordinary
// dividend, the only type the dividend lookups (and so the yield figures) use.
#pragma once

#include "book/book.h"
#include "data/date.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

inline constexpr const char* kDividendType = "DIV";

// The latest "DIV" distribution of the symbol dated on or before `as_of` (-1 or today: the latest of all).
// `div_date` and `per_share` receive its date and per-share amount, or 0 and 0 when there is none. The DIS
// buffer is left as it was.
void GET_DIV(Book& book, const Str<5>& symbol, Date& div_date, Price& per_share, Date as_of);
// The per-share amount of the symbol's latest "DIV" distribution; 0 when it has none.
Price GET_LAST_DIV(Book& book, const Str<5>& symbol);

}  // namespace quorix
