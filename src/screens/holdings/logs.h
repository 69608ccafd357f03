// The lot logs of the log maintenance menu: the open lots and the closed lots of one security over the report
// date range, with their totals, kept through the purchase and sale forms.
#pragma once

#include "data/fixed_string.h"
#include "shell/app.h"

namespace quorix {

// `symbol` is the working symbol, which the user may change in the log.
void OPNLOG_TAB(App& app, Str<5>& symbol);
void CLSLOG_TAB(App& app, Str<5>& symbol);

}  // namespace quorix
