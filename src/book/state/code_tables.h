// The in-memory code tables: security types, sell methods and distribution types. They are not stored in any
// file; the income and holdings layers fill them with their built-in rows at start-up and read them. Each
// table has one current entry, like a record buffer: the lookups leave the entry found there and the pick
// lists the entry picked.
// Descriptions are held as they are shown, in UTF-8 (the group headings' guillemets are one character each).
#pragma once

#include <cstdint>
#include <vector>

#include "data/fixed_string.h"

namespace quorix {

struct SecType {
  int16_t number = 0;  // 100s stock, 200s stock fund, ... 600s other fund; a multiple of 100 is a heading
  Str<4> code;         // what SEC:TYPE holds; "****" on group headings
  Str<30> description;
  bool taxable = false;  // false: tax free
};

struct SellMethod {
  Str<4> code;  // what SEC:SELL_METHOD holds
  Str<20> description;
  bool fund_only = false;  // only for a security whose type is a fund
};

struct DisType {
  int16_t number = 0;  // the order built; not used by the lookups
  Str<4> code;         // what DIS:TYPE holds
  Str<25> description;
};

struct CodeTables {
  std::vector<SecType> sec_types;  // ascending by number
  std::vector<SellMethod> sell_methods;
  std::vector<DisType> dis_types;

  // The current entries.
  SecType sec_type;
  SellMethod sell_method;
  DisType dis_type;
};

}  // namespace quorix
