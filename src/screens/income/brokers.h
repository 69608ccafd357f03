// The broker screens: the broker form, the broker lookup and the broker list. The writes are the book's
// (book/brokers.h).
#pragma once

#include "book/state/actions.h"
#include "book/trades/brokers.h"
#include "shell/app.h"

namespace quorix {

// The broker form: kAdd adds a broker, kChange changes the broker in the BRK buffer, kDelete deletes it (for
// those two the caller has read the record, so the file's position is that broker's). The form runs inside
// one transaction; a rename or a delete carries into the securities in it. Returns 0 when the broker was
// written or deleted (the BRK buffer then holds what was written, and after an add the file's position is the
// new record's), otherwise the action: the user cancelled or declined, or a write failed (the stop prompt has
// been shown and nothing of the form's writes is kept). A form that did not write leaves the BRK buffer as it
// found it.
int BROKER_FOR(App& app, FormAction action);

// The broker lookup: one name per row in name order. In lookup mode (kLookupMode) it opens at the first
// broker whose name is equal to or follows the BRK:NAME the caller put into the buffer (the last when none
// follows), and ENTER picks; otherwise it opens at the first broker and ENTER changes the broker. INS adds,
// DEL deletes. Returns 0 with the chosen broker in the BRK buffer, or the mode when the user left.
int BRKLOOK_TAB(App& app, int& mode);

// The broker list of the main menu: four rows per broker, with the broker report (F2) and the accounts at
// the broker (F3).
void BROKER_TAB(App& app);

}  // namespace quorix
