// A security's part of the portfolio value as the months in which anything of it changed, each as it stood
// at the month's end, and their packed form, the row the stored summary keeps for it (data/chart_summary.h).
// The values themselves are always worked out from these (alloc_value of the price and the shares), so a
// month comes out the same whether its state was stored or read from the records just now.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "book/charts/portfolio_value.h"
#include "data/decimal.h"

namespace quorix {

// One month in which a security's shares, cost or held price changed, at the month's end.
struct MonthState {
  int32_t month = 0;       // month_index of the month
  uint8_t change_day = 0;  // the last day in the month with a change of the shares or cost (0: none)
  uint8_t price_day = 0;   // held: the day of the price when it lies in the month (0: an earlier one, none)
  bool priced = false;     // held, with a price on or before the month's end
  Shares shares;           // open
  Money cost;              // of the open shares
  Price price;             // when priced
};

// year * 12 + month - 1: consecutive months are consecutive numbers.
int32_t month_index(Date d);

// The packed form: for each month a byte of flags, then what it does not keep of the month before: its
// distance from it, its days, and the differences of its shares, cost and price from the ones before, as
// variable-length integers.
std::string pack_months(const std::vector<MonthState>& months);
// False when `packed` is not what pack_months gives.
bool unpack_months(std::string_view packed, std::vector<MonthState>& months);

// The days a chart's months end on (the months' last days, the last one the range's end, as
// portfolio_values has them), with their months.
struct MonthEnds {
  explicit MonthEnds(std::vector<Date> days);
  std::vector<Date> days;
  std::vector<int32_t> months;  // month_index of each
  int last_day = 0;             // the day of the month the range ends on inside it (0: at its end)
};

// Adds the security's value and cost at each of `ends` into `out`, one per end. False when the range ends
// inside a month in which something of the security is dated after that day, which these states cannot
// tell: everything but that last point is added then.
bool add_months(const std::vector<MonthState>& months, const MonthEnds& ends, std::vector<MonthValue>& out);

// The value and cost of one state.
void add_state(const MonthState& state, MonthValue& out);

}  // namespace quorix
