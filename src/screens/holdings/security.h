// Securities: the security form and the two security lists (the lookup that forms open, and the portfolio
// list of the main menu).
#pragma once

#include <string>

#include "book/state/actions.h"
#include "book/trades/securities.h"
#include "shell/app.h"

namespace quorix {

// kAdd, kChange the security in SEC, kDelete it. 0 when a write was made, else the action.
int SECURITY_FOR(App& app, FormAction action);

// The display name of the security in SEC.
inline std::string GET_SEC_NM(const Book& book) {
  return GET_SEC_NM(book.SEC);
}

// kLookupMode: lookup, opened at the symbol in SEC; 0 when a security was selected (it is then in SEC), else
// the mode. Any other mode: the maintenance list.
int SECLOOK_TAB(App& app, int mode);
void SECURITY_TAB(App& app);

}  // namespace quorix
