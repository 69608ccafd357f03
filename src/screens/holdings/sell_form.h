// The sale form (shares sold, a closed lot changed or deleted), the sale's matching and display with its
// confirmation, and the lot picker of the sell method "ID". What they write and compute is the book's
// (book/sales.h).
#pragma once

#include <vector>

#include "book/state/actions.h"
#include "book/trades/sales.h"
#include "data/date.h"
#include "data/fixed_string.h"
#include "shell/app.h"

namespace quorix {

// kAdd a sale of the security `symbol`; kChange or kDelete the closed lot in CLS (at the closed-lot file's
// position); kAddMany sales of any security, one after another. `symbol` and `date` are the caller's working
// values and receive what was typed. 0 when a sale or change was written (kAddMany: the last entry), else the
// action.
int SELL_FOR(App& app, Str<5>& symbol, FormAction action, Date& date);

// Matches the sale with "Shares Marked :" counting, then shows it (DIS_SELL). True when it was written;
// `sale` holds the method it was made under (the preview may have changed it).
bool SELL_SHARES(App& app, Sale& sale);

// The matched sale's lots and totals over the whole screen; F3 opens the preview, where another method may
// be chosen for the sale (it is then matched again and shown). After "Confirm Sell Shares" the sale is
// written with "Shares Sold   :" counting. True when it was written.
bool DIS_SELL(App& app, Sale& sale, SaleList list);

// The same sale under every method the security may take (FIFO, LIFO, MAX, MIN; a fund's SCAT and DCAT both
// ways); ENTER on a line makes its method the sale's (with the sale form's warning for a category method;
// a method the form would refuse is refused with its message), ESC leaves it as it was. True when the
// method changed. Writes nothing.
bool SALE_PREVIEW(App& app, Sale& sale);

// The lots of the security in SEC open on the sale date `sold_on`, to pick the shares to sell from each
// ("ID"). `picks` is emptied and receives the picks in picking order; returns their total.
Shares PICK_OPEN(App& app, std::vector<Pick>& picks, Date sold_on);

// The shares to sell from a lot of `open` shares: 0 when answered (`to_sell` then holds the answer), -1 when
// left with ESC or CTRL-ESC (`to_sell` unchanged).
int ASK_SELL_SH(App& app, Shares open, Shares& to_sell);

}  // namespace quorix
