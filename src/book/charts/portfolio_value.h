// The value of the open holdings month by month: on each month's last day (the last month's: the end of the
// range) the shares then open of every security times its price on or before that day, rounded to the cent
// per security, beside the cost of those shares, so that the gap is the unrealised gain.
//
// The shares open on a day are the open lots bought by then and the closed lots bought by then and sold
// after it; a closed lot counts with its shares converted by the splits after its sale, as the open lots and
// the price history were. Its cost is GETOPN_AMT for an open lot and the cost it was sold at for a closed
// one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "book/charts/chart.h"
#include "book/state/book.h"
#include "data/decimal.h"

namespace quorix {

struct MonthValue {
  Date date = 0;  // the month's last day, or the range's end in its last month
  Money value;
  Money cost;
};

// The months from `from`'s (0: the first lot's) to `to`'s (0: today's), of the securities `chosen` takes by
// their record position (empty: all). Empty without any lot. nullopt after a failed read, which stopped
// with its file's prefix. The securities are shared out between `readers` threads (0: as the CPUs and
// their number suit), each reading on a connection of its own; with a write open, this thread alone reads.
std::optional<std::vector<MonthValue>> portfolio_values(Book& book, Date from, Date to,
                                                        const std::function<bool(int64_t)>& chosen = {},
                                                        size_t readers = 0);

// What draw_chart takes: the value as the line, the cost as the second line, in cents.
ChartInput portfolio_chart_input(const std::vector<MonthValue>& months);

// "06/30/26  Value $84.00  Cost $160.00  Loss $-76.00": one month's figures.
std::string month_summary(const MonthValue& month);

// The line under the chart that tells the two lines apart.
std::string portfolio_legend(bool blocks);

}  // namespace quorix
