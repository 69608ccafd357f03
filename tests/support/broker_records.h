// A broker record from its fields, and all its fields as one text for comparing records.
#pragma once

#include <string>

#include "data/records.h"

namespace quorix::test {

inline BrkRec brk(const char* name, const char* address1 = "", const char* address2 = "",
                  const char* city = "", const char* state = "", const char* zip = "",
                  const char* phone = "") {
  BrkRec b;
  b.NAME = name;
  b.ADDRESS1 = address1;
  b.ADDRESS2 = address2;
  b.CITY = city;
  b.STATE = state;
  b.ZIP = zip;
  b.PHONE = phone;
  return b;
}

// Every field of a broker, for comparing records.
inline std::string fields(const BrkRec& b) {
  return b.NAME.str() + "|" + b.ADDRESS1.str() + "|" + b.ADDRESS2.str() + "|" + b.CITY.str() + "|" +
         b.STATE.str() + "|" + b.ZIP.str() + "|" + b.PHONE.str();
}

}  // namespace quorix::test
