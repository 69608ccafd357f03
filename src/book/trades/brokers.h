// Brokers and investment companies: the broker writes with the cascade that keeps the securities' broker
// names in step, and the two address lines of a broker.
//
// A security names its broker by the name itself (SEC:BROKER holds a BRK:NAME), so renaming a broker renames
// it in every security that names it, and deleting one blanks SEC:BROKER there.
#pragma once

#include <string>

#include "book/state/actions.h"
#include "book/state/book.h"
#include "book/state/refusal.h"
#include "data/fixed_string.h"
#include "data/records.h"

namespace quorix {

// The stop prompt's prefix for a failure on the broker file.
inline constexpr const char* kBrokerStop = "Broker : ";

// The broker's name: given, and no other broker's than the one at `pos` (0: none) (field "name"; a name not
// given is refused without a message: the form beeps). A failed read stops and gives back the stop text
// (field empty).
Verdict check_broker_name(Book& book, const Str<30>& name, int64_t pos);

// Writes the broker in BRK as the action says (kAdd, kChange or kDelete the record at `pos`) and carries a
// rename or a delete of `old_name` into the securities, all as one group: after a failure, which stopped
// with its file's prefix, nothing is kept and the stop text comes back. After an add the file's position is
// the new record's.
Written write_broker(Book& book, FormAction action, int64_t pos, const Str<30>& old_name);

// Sets SEC:BROKER to `new_name` in every security whose SEC:BROKER is `old_name` (a blank new name: the
// broker was deleted), all in one group of writes. Securities without a broker are never renamed. A failed
// read or write stops with "Security : " and the error, undoes the group and returns false. The SEC buffer is
// left alone (the security form may have its record there while the lookup runs).
bool UPD_SEC_BRK(Book& book, const Str<30>& old_name, const Str<30>& new_name);

// The address lines of a broker (at most 60 characters): "address 1, address 2" (address 1 alone when the
// second line is blank), and "city, state  zip" (the state and the ZIP each left out when blank).
std::string BRK_ADDR1(const BrkRec& brk);
std::string BRK_ADDR2(const BrkRec& brk);
inline std::string BRK_ADDR1(const Book& book) {
  return BRK_ADDR1(book.BRK);
}
inline std::string BRK_ADDR2(const Book& book) {
  return BRK_ADDR2(book.BRK);
}

}  // namespace quorix
