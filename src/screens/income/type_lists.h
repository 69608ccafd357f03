// The pick lists of the security types and the distribution types, and the type checks that open them.
#pragma once

#include "book/state/types.h"
#include "shell/app.h"

namespace quorix {

// Opened at the first entry: 0 when the user picked an entry (it is then the current entry), else the mode.
// A group heading of the security types cannot be picked.
int SECTYP_TAB(App& app, int& mode);
int DISTR_TAB(App& app, int& mode);

// The checks with their own pick lists.
inline bool CHK_SEC_TYPE(App& app, const Str<4>& code) {
  return CHK_SEC_TYPE(app, code, [&app](int& mode) { return SECTYP_TAB(app, mode); });
}
inline bool CHK_DIS_TYPE(App& app, const Str<4>& code) {
  return CHK_DIS_TYPE(app, code, [&app](int& mode) { return DISTR_TAB(app, mode); });
}

}  // namespace quorix
