// The stock split of the security in SEC: the form that takes the date and the ratio and lists the past
// splits, and the split with its question and progress window. What it checks and writes is the book's
// (check_split, split_security).
#pragma once

#include "book/trades/splits.h"
#include "shell/app.h"

namespace quorix {

// The split form for the security in SEC. `result` is left as it was when the user leaves the form, and
// becomes 0 once a split was asked for (confirmed or not).
void SPLIT_FOR(App& app, int& result);

// Asks "Confirm Split" and makes the split in one logged transaction, with the window that counts the
// records converted. False when declined or a write failed.
bool STOCK_SPLIT(App& app, const StockSplit& split);

}  // namespace quorix
