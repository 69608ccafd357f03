// The pick list of the sell methods, and the method check that shows its refusal in the error window.
#pragma once

#include "book/state/sell_methods.h"
#include "shell/app.h"

namespace quorix {

// Opened at the first entry: 0 when the user picked one (it is then the current entry), else the mode.
int SELMETH_TAB(App& app, int& mode);

bool CHK_METHOD(App& app, const Str<4>& type, const Str<4>& code);

}  // namespace quorix
