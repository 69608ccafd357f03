// The stock split of the security in SEC: the form that takes the ratio, and the split with its question and
// progress window. What it writes is the book's (split_security).
#pragma once

#include "book/splits.h"
#include "shell/app.h"

namespace quorix {

// The split form for the security in SEC. `result` is left as it was when the user leaves the form, and
// becomes 0 once a split was asked for (confirmed or not).
void SPLIT_FOR(App& app, int& result);

// Asks "Confirm Split" and splits the symbol new_shares for old_shares in one logged transaction, with the
// window that counts the records converted. False when declined or a write failed.
bool STOCK_SPLIT(App& app, const Str<5>& symbol, SplitRatio old_shares, SplitRatio new_shares);

}  // namespace quorix
