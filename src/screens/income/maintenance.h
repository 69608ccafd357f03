// The maintenance screens: the deletion of a date range of a log, the fix-up form of a security's running
// totals, the securities held at a broker with their account numbers, and the pick list that tags securities
// for the reports. What they write and
// compute is the book's (maintenance.h, tags.h).
#pragma once

#include "book/trades/maintenance.h"
#include "data/date.h"
#include "data/fixed_string.h"
#include "shell/app.h"

namespace quorix {

// What DEL_RANGE's user answered: the deletion ran (a failure in it has shown its stop), or nothing was
// deleted.
enum class RangeAnswer { kDeclined, kConfirmed };

// Deletes the range's records after "Confirm Delete Range", counting them in a window, in one logged
// transaction. A range check_range_delete refuses shows its message (a failed read its stop) and is not
// asked about.
RangeAnswer DEL_RANGE(App& app, const RangeDelete& range);

// The fix-up form of the security `symbol` in SEC; F2 recomputes its totals from the open lots. 0 after
// saving (SEC then holds the record written), the mode when the user left without saving.
int SEC_FIX(App& app, const Str<5>& symbol, int& mode);

// The securities held at the broker in BRK, with their account numbers.
void SHOW_ACCTS(App& app);

// Tags securities for the reports (starting from none when every security was tagged). 0 when some
// security is tagged on leaving, else the mode.
int PICK_SECS(App& app, int& mode);

}  // namespace quorix
