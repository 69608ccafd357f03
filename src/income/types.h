// Security types and distribution types: the built-in rows of the two code tables in app.codes and the
// lookups on them. A lookup leaves the entry found as the table's current entry (app.codes.sec_type,
// app.codes.dis_type) and returns its index in the table, or clears the current entry and returns -1.
#pragma once

#include <functional>

#include "data/fixed_string.h"
#include "shell/app.h"

namespace quorix {

// Empty the table and fill it with the built-in rows.
void BLD_SEC_TYPE(App& app);
void BLD_DIS_TYPE(App& app);

// Group headings ("****") are not types: looking their code up finds nothing.
int GET_SEC_TYPE(App& app, const Str<4>& code);
int GET_DIS_TYPE(App& app, const Str<4>& code);

// A pick list over a code table, opened in lookup mode: 0 when the user picked an entry (it is then the
// current entry), else the mode.
using CodePickList = std::function<int(App& app, int& mode)>;
inline constexpr int kLookupMode = 4;

// 1 when the code is a valid type or, when it is blank or unknown, the user picked one from the list (the
// caller takes the code of the current entry); 0 when the user left the list.
int CHK_SEC_TYPE(App& app, const Str<4>& code, const CodePickList& pick_list);
int CHK_DIS_TYPE(App& app, const Str<4>& code, const CodePickList& pick_list);

// The pick lists, opened at the first entry: 0 when the user picked an entry (it is then the current entry),
// else the mode. A group heading of the security types cannot be picked.
int SECTYP_TAB(App& app, int& mode);
int DISTR_TAB(App& app, int& mode);

// The checks with their own pick lists.
inline int CHK_SEC_TYPE(App& app, const Str<4>& code) {
  return CHK_SEC_TYPE(app, code, SECTYP_TAB);
}
inline int CHK_DIS_TYPE(App& app, const Str<4>& code) {
  return CHK_DIS_TYPE(app, code, DISTR_TAB);
}

// Blank when the code is unknown.
Str<30> GET_STY_DESC(App& app, const Str<4>& code);
Str<25> GET_DTY_DESC(App& app, const Str<4>& code);

// The taxable flag of the security type: 1 taxable, 0 tax free or unknown.
int TAXABLE(App& app, const Str<4>& code);

// 1 when the security-type number lies in a fund group (200s, 400s, 600s).
constexpr int IS_FUND(int number) {
  const int group = number - number % 100;
  return group == 200 || group == 400 || group == 600 ? 1 : 0;
}

}  // namespace quorix
