// The security summary screen: the open, sold and distribution figures of one security over a date range,
// with F2 to print them.
#pragma once

#include "shell/app.h"

namespace quorix {

// Asks "For Dates :" first (ESC: nothing shown), then shows the symbol's figures over that range until ESC,
// CTRL-ESC or CTRL-ENTER. F2 tags this security alone and prints the summary report of the figures shown.
// The security is read as a value: the SEC buffer and the file's cursor, which the security list browses
// with, stay as they were.
void SEC_SUMM(App& app, const Str<5>& symbol);

}  // namespace quorix
