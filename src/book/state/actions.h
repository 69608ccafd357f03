// The codes callers pass to forms and lists: what a form does with its record, and the mode that opens a list
// as a lookup. The numbers are the ones the procedures have always used, so that results compare with them.
#pragma once

namespace quorix {

enum FormAction : int {
  kAdd = 1,       // a new record
  kChange = 2,    // the record in the buffer
  kDelete = 3,    // the record in the buffer
  kAddMany = 5,   // one new record after another, any security
  kReinvest = 6,  // a purchase from the distribution in the DIS buffer
};

// A list opened in this mode picks a record for its caller; any other mode maintains the file.
inline constexpr int kLookupMode = 4;

}  // namespace quorix
