// The allocation: how the market value of the open holdings divides among the security types and the six
// type groups. BLD_ALLOC_TB builds the table; the allocation screen and ALLOC_REP show it, largest amount
// first, each amount with its own percentage of the total (alloc_shares).
#pragma once

#include <array>
#include <vector>

#include "book/reports/report_jobs.h"
#include "book/state/book.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

// The six type groups of the security types, in the order shown: stocks, stock funds, bonds, bond funds,
// other, other funds (100 to 600).
inline constexpr int kAllocGroups = 6;

struct AllocEntry {
  Str<4> type;  // SEC:TYPE
  Money amount;
};

struct AllocTable {
  // One entry per type that has open shares, ascending by amount (equal amounts in the order their types
  // were first met); the displays list it from the last entry to the first.
  std::vector<AllocEntry> entries;
  // 100 stocks, 200 stock funds, 300 bonds, 400 bond funds, 500 other, 600 other funds. A type missing from
  // the type table counts in none.
  std::array<Money, kAllocGroups> groups{};

  // The sum of the entries' amounts.
  Money total() const;
};

// The progress line of the build: "Building Allocation Table" at column 28, no symbol.
inline constexpr ReportProgressLine kAllocProgress{"Building Allocation Table", 28, 0};

// The value of open shares at a price: price x shares rounded to the cent (halves away from zero), exact.
Money alloc_value(Price price, Shares shares);

// BLD_ALLOC_TB: every security with open shares above 0, in file order, valued at its latest price (GET_PRICE
// on or before MAX_DATE; 0 without a price), summed by type and by type group, then sorted ascending by
// amount (stable). `progress`, when given, is told kAllocProgress once before the work. Reads no record
// buffer and moves no file's cursor. A failed read stops with "Security : " (the table then holds what was
// read).
AllocTable BLD_ALLOC_TB(Book& book, const ReportProgress& progress = {});

// The share of `amount` in `total` in hundredths of a percent (511 = 5.11 %): amount / total rounded to 4
// decimals, halves away from zero, each share on its own (so the shares need not add up to 100.00); 0 when
// the total is 0.
int alloc_hundredths(Money amount, Money total);

// The percentages shown, in hundredths of a percent, each of the table's total.
struct AllocShares {
  std::vector<int> types;  // types[i] belongs to table.entries[i]
  std::array<int, kAllocGroups> groups{};
};

AllocShares alloc_shares(const AllocTable& table);

// A share of alloc_shares() as the percent the formats take (2500 -> 25.0).
inline double share_percent(int hundredths) {
  return hundredths / 100.0;
}

}  // namespace quorix
