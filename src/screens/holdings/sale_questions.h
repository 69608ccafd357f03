// The two questions of the sale form: which "DCAT" category to sell from first (CLS_DCAT_SH) and whether a
// deleted sale's shares go back into the open lots (UNSELL_FOR). What the answers mean is the book's.
#pragma once

#include <string_view>

#include "book/trades/sale_answers.h"
#include "shell/app.h"

namespace quorix {

// "Select Category": 0 when answered (short_term_first then says which category comes first), the cancel
// value when left with ESC or CTRL-ESC. A note, when given, stands in a window of its own just below the
// question (above it when there is no room below) while it is asked.
int CLS_DCAT_SH(App& app, int cancel_value, bool& short_term_first, std::string_view note = {});

// "Add back open shares ?": true for yes, false for no. Any other entry beeps and asks again; so do ESC and
// CTRL-ESC, as the sale being deleted needs an answer.
bool UNSELL_FOR(App& app);

}  // namespace quorix
