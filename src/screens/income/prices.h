// The price screens: the price entry form, the price-history list and the price chart of one security. What
// they write and compute is the book's (book/price_entry.h, book/price_table.h).
#pragma once

#include <cstdint>

#include "book/prices/price_entry.h"
#include "book/state/actions.h"
#include "data/fixed_string.h"
#include "shell/app.h"

namespace quorix {

// kAdd a price for the security in SEC; kChange or kDelete the price record in PRC (its security in SEC);
// kAddMany today's prices of every security in symbol order, F2 and F3 skipping forward and back. 0 when a
// price was stored, changed or deleted (kAddMany: any one of them), else the action or PRICE_HIST's result.
// `position` receives the record PRICE_HIST reported, and `entered` (when given) all it learnt of the last
// price entered.
int PRICE_UPD(App& app, int action, int64_t& position, PriceEntered* entered = nullptr);

// The price history of `symbol` for a date range the user picks, with its high, low, average and
// distribution sum; INS, ENTER and DEL add, change and delete prices. `changed` is set to 1 when anything
// was.
void PRICE_TAB(App& app, int& changed, const Str<5>& symbol);

// The price chart of `symbol` over the report date range, which the date dialog sets first when
// `ask_dates`; ESC leaves.
void SHOW_PRICE_CHART(App& app, const Str<5>& symbol, bool ask_dates);

}  // namespace quorix
