// The small checks that forms, lists and calculations share: the holding-period test, the date range, the
// smaller and larger of two values, the check of a file name the user types, and whether a text that did not
// come through a form could have been typed into its text field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "book/state/book.h"
#include "book/state/refusal.h"
#include "data/date.h"
#include "data/fixed_string.h"

namespace quorix {

// Short term when the lot was held at most hold_days days (the plain difference of the day numbers); a
// holding period of 0 or less makes every lot long term.
constexpr bool short_term(Date purchase, Date as_of, int hold_days) {
  return hold_days > 0 && as_of - purchase <= hold_days;
}
// Short term (else long term) by the holding period of the settings.
bool SHORT_TERM(const Book& book, Date purchase, Date as_of);

// The bounds of every stored date, for date ranges and key positioning.
constexpr Date MIN_DATE() {
  return kMinDate;
}
constexpr Date MAX_DATE() {
  return kMaxDate;
}

// a when a < b (a > b), else b: for doubles, decimals and day numbers alike.
template <class T>
constexpr T MIN_VAL(T a, T b) {
  return a < b ? a : b;
}
template <class T>
constexpr T MAX_VAL(T a, T b) {
  return a > b ? a : b;
}

// Checks a DOS path and file name: at most 8 name and 3 extension characters per component, a drive letter
// only as "X:" in front (it does not count against the name), none of ' " / [ ] : | < > + = ; , ? * { }.
// Leading blanks are removed and the text keeps its length (blanks added on the right), whatever the result.
// A UTF-8 character counts as one. False for a name not acceptable (also for an all-blank name).
bool VALID_FNAME(std::string& name);

// The same on a text field (which keeps no trailing blanks).
template <size_t N>
bool VALID_FNAME(Str<N>& name) {
  std::string s = name.str();
  const bool ok = VALID_FNAME(s);
  name = Str<N>(s);
  return ok;
}

// A text from elsewhere (an import, an old record) that a text field of `width` characters could hold: UTF-8,
// at most `width` characters, each one the forms take (data/entry_text.h). An upper-casing field's capitals
// are the caller's to make first (entry_capitals), as the field makes them while the text is typed.
Verdict check_entry_text(const std::string& field, std::string_view text, size_t width);

}  // namespace quorix
