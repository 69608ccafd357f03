// The distribution log of the log maintenance menu: the distributions of one security over the report date
// range, with their totals, kept through the distribution form.
#pragma once

#include "data/fixed_string.h"
#include "shell/app.h"

namespace quorix {

// `symbol` is the working symbol; the one chosen in the log is left in it.
void DISLOG_TAB(App& app, Str<5>& symbol);

}  // namespace quorix
