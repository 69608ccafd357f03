// Securities: the security form with its cascade into the logs, the display name, and the two security
// lists (the lookup that forms open, and the portfolio list of the main menu).
#pragma once

#include <string>

#include "data/fixed_string.h"
#include "shell/app.h"

namespace quorix {

// Action 1 add, 2 change the security in SEC, 3 delete it. 0 when a write was made, else the action.
int SECURITY_FOR(App& app, int action);
// Carries a change of symbol into every open lot, closed lot, distribution and price of the old symbol; a
// blank new symbol deletes them.
void UPD_SEC(App& app, const Str<5>& old_symbol, const Str<5>& new_symbol);
// UPD_SEC for callers that must know it worked: false after a failed write, which has shown the stop prompt
// and left every log as it was.
bool carry_security_logs(App& app, const Str<5>& old_symbol, const Str<5>& new_symbol);
// The display name of the security in SEC.
std::string GET_SEC_NM(App& app);

// Mode 4: lookup, opened at the symbol in SEC; 0 when a security was selected (it is then in SEC), else the
// mode. Any other mode: the maintenance list.
int SECLOOK_TAB(App& app, int mode);
void SECURITY_TAB(App& app);

}  // namespace quorix
