// The sell-method table in the book's code tables and its lookups. A lookup leaves the entry found as the
// table's current entry (codes.sell_method) and returns its index, or clears the current entry and returns
// -1.
#pragma once

#include <functional>
#include <string>

#include "book/state/book.h"
#include "book/state/refusal.h"
#include "data/fixed_string.h"

namespace quorix {

inline constexpr const char* kFundOnlyMessage = "This sell method is only valid for Mutual Funds.";

// Empty the table and fill it with the seven built-in methods.
void BLD_SEL_METH(Book& book);

int GET_SEL_METH(Book& book, const Str<4>& code);
// A code of the table (field "method"); a form opens the sell-method list instead.
Verdict check_method_code(Book& book, const Str<4>& code);
// Blank when the code is unknown.
Str<20> GET_SMT_DESC(Book& book, const Str<4>& code);

// 1 for the average-cost category methods "SCAT" and "DCAT".
int CAT_METHOD(const Str<4>& code);

// Shows a check's message to the user (the error window in the forms).
using ShowMessage = std::function<void(const std::string& message)>;

// 1 when the method may be used for a security of the type; a fund-only method for a type outside the fund
// groups (or an unknown type) is refused with kFundOnlyMessage and 0. The method's entry becomes current.
int CHK_METHOD(Book& book, const Str<4>& type, const Str<4>& code, const ShowMessage& show_error);

// A filed security's method may leave a category method only while no sale has been made under it: after
// one the pool no longer holds its lots' own amounts. For "DCAT" a sale from either category counts, as the
// short-term average moves the pool away from the lots as much as the long-term one. Nothing, or the
// refusal of field "method".
Verdict check_method_change(const SecRec& filed, const Str<4>& method);

}  // namespace quorix
