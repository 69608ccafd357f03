// The allocation: how the market value of the open holdings divides among the security types and the six
// type groups.
#pragma once

#include <array>
#include <vector>

#include "book/book.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

struct AllocEntry {
  Str<4> type;
  Money amount;
};

struct AllocTable {
  std::vector<AllocEntry> entries;
  std::array<Money, 6>
      groups{};  // 100 stocks, 200 stock funds, 300 bonds, 400 bond funds, 500 other, 600 other funds
};

}  // namespace quorix
