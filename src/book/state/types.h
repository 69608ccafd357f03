// Security types and distribution types: the built-in rows of the two code tables in book.codes and the
// lookups on them. A lookup leaves the entry found as the table's current entry (book.codes.sec_type,
// book.codes.dis_type) and returns its index in the table, or clears the current entry and returns -1.
#pragma once

#include <functional>

#include "book/state/actions.h"
#include "book/state/book.h"
#include "data/fixed_string.h"

namespace quorix {

// Empty the table and fill it with the built-in rows.
void BLD_SEC_TYPE(Book& book);
void BLD_DIS_TYPE(Book& book);

// Group headings ("****") are not types: looking their code up finds nothing.
int GET_SEC_TYPE(Book& book, const Str<4>& code);
int GET_DIS_TYPE(Book& book, const Str<4>& code);

// A pick list over a code table, opened in lookup mode: 0 when the user picked an entry (it is then the
// current entry), else the mode. The screens open theirs.
using CodePickList = std::function<int(int& mode)>;

// True when the code is a valid type or, when it is blank or unknown, the user picked one from the list (the
// caller takes the code of the current entry); false when the user left the list.
bool CHK_SEC_TYPE(Book& book, const Str<4>& code, const CodePickList& pick_list);
bool CHK_DIS_TYPE(Book& book, const Str<4>& code, const CodePickList& pick_list);

// Blank when the code is unknown.
Str<30> GET_STY_DESC(Book& book, const Str<4>& code);
Str<25> GET_DTY_DESC(Book& book, const Str<4>& code);

// The taxable flag of the security type: false when tax free or unknown.
bool TAXABLE(Book& book, const Str<4>& code);

// Whether the security-type number lies in a fund group (200s, 400s, 600s).
constexpr bool IS_FUND(int number) {
  const int group = number - number % 100;
  return group == 200 || group == 400 || group == 600;
}

}  // namespace quorix
