// The security summary screen: the open, sold and distribution figures of one security over a date range,
// with F2 to print them.
#pragma once

#include "shell/app.h"

namespace quorix {

void SEC_SUMM(App& app, const Str<5>& symbol);

}  // namespace quorix
