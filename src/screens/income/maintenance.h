// The maintenance screens: the deletion of a date range of a log, the fix-up form of a security's running
// totals, the securities held at a broker with their account numbers, and the pick list that tags securities
// for the reports. What they write and
// compute is the book's (maintenance.h, tags.h).
#pragma once

#include "data/date.h"
#include "data/fixed_string.h"
#include "shell/app.h"

namespace quorix {

// Deletes the records of kind `mode` (kRangeOpen, kRangeClosed, kRangeDistr, kRangePrices) of `symbol` from
// `from` to `to` (from 0: all of them) after "Confirm Delete Range", counting them in a window, in one logged
// transaction. 1 when the user confirmed, 0 when declined.
int DEL_RANGE(App& app, int mode, const Str<5>& symbol, Date from, Date to);

// The fix-up form of the security `symbol` in SEC; F2 recomputes its totals from the open lots. 0 after
// saving (SEC then holds the record written), the mode when the user left without saving.
int SEC_FIX(App& app, const Str<5>& symbol, int& mode);

// The securities held at the broker in BRK, with their account numbers.
void SHOW_ACCTS(App& app);

// Tags securities for the reports (starting from none when every security was tagged). 0 when some
// security is tagged on leaving, else the mode.
int PICK_SECS(App& app, int& mode);

}  // namespace quorix
