// Brokers and investment companies: the broker form, the cascade that keeps the securities' broker names in
// step with it, the broker lookup and the broker list, and the two address lines of a broker.
//
// A security names its broker by the name itself (SEC:BROKER holds a BRK:NAME), so renaming a broker renames
// it in every security that names it, and deleting one blanks SEC:BROKER there.
#pragma once

#include <string>

#include "data/fixed_string.h"
#include "data/records.h"
#include "income/types.h"
#include "shell/app.h"

namespace quorix {

// The stop prompt's prefix for a failure on the broker file.
inline constexpr const char* kBrokerStop = "Broker : ";

// The broker form: action 1 adds a broker, 2 changes the broker in the BRK buffer, 3 deletes it (for 2 and 3
// the caller has read the record, so the file's position is that broker's). The form runs inside one
// transaction; a rename or a delete carries into the securities in it. Returns 0 when the broker was written
// or deleted (the BRK buffer then holds what was written, and for 1 the file's position is the new record's),
// otherwise the action: the user cancelled or declined, or a write failed (the stop prompt has been shown
// and nothing of the form's writes is kept). A form that did not write leaves the BRK buffer as it found it.
int BROKER_FOR(App& app, int action);

// Sets SEC:BROKER to `new_name` in every security whose SEC:BROKER is `old_name` (a blank new name: the
// broker was deleted), all in one group of writes. Securities without a broker are never renamed. A failed
// read or write stops with "Security : " and the error, undoes the group and returns false. The SEC buffer is
// kept as the caller had it (the security form may have its record there while the lookup runs).
bool UPD_SEC_BRK(App& app, const Str<30>& old_name, const Str<30>& new_name);

// The broker lookup: one name per row in name order. In lookup mode (kLookupMode) it opens at the first
// broker whose name is equal to or follows the BRK:NAME the caller put into the buffer (the last when none
// follows), and ENTER picks; otherwise it opens at the first broker and ENTER changes the broker. INS adds,
// DEL deletes. Returns 0 with the chosen broker in the BRK buffer, or the mode when the user left.
int BRKLOOK_TAB(App& app, int& mode);

// The broker list of the main menu: four rows per broker, with the broker report (F2) and the accounts at
// the broker (F3).
void BROKER_TAB(App& app);

// The address lines of a broker (at most 60 characters): "address 1, address 2" (address 1 alone when the
// second line is blank), and "city, state  zip" (the state and the ZIP each left out when blank).
std::string BRK_ADDR1(const BrkRec& brk);
std::string BRK_ADDR2(const BrkRec& brk);
inline std::string BRK_ADDR1(const App& app) {
  return BRK_ADDR1(app.BRK);
}
inline std::string BRK_ADDR2(const App& app) {
  return BRK_ADDR2(app.BRK);
}

}  // namespace quorix
