// The price chart of one security: its stored prices over a date range, the lots bought and sold on their
// dates, and the average cost of its open shares as a level.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "book/charts/chart.h"
#include "book/state/book.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

// A lot bought or sold: an open lot or the purchase of a closed one (bought), or a closed lot's sale.
struct ChartLot {
  Date date = 0;
  bool sale = false;
  Shares shares;  // as recorded on the lot
  Price price;
};

struct PriceChartData {
  std::vector<ChartPoint> prices;  // Price units, in date order
  std::vector<ChartLot> lots;      // in date order, purchases before sales on one day
  std::optional<Price> avg_cost;   // SEC:OPN_AMT over SEC:OPN_SHARES; none without open shares
  Date from = 0;                   // the range asked for (0 and 0: all)
  Date to = 0;
};

// The security's prices from `from` to `to` (from 0: all) and every lot of it. nullopt after a failed
// read, which stopped with its file's prefix.
std::optional<PriceChartData> price_chart_data(Book& book, const SecRec& sec, Date from, Date to);

// What draw_chart takes: the prices as the line with the high and the low marked, the lots as trades, the
// average cost as the level.
ChartInput price_chart_input(const PriceChartData& data);

// "High $12.0000 on 03/04/26  Low $9.5000 on 01/02/26  Average cost $10.2500": the prices' high and low
// (on equal prices the later date) and the average cost of the open shares; "" without prices.
std::string price_summary(const PriceChartData& data);

// The line under the chart that tells its marks apart.
std::string price_legend(bool blocks);

// The cursor's line for a plot column, at most `width` characters: its day (or its first and last day),
// the price drawn there with its date when the column has several days, and the lots bought and sold on
// those days ("Bought 10.0000 at $20.5000"), counted instead when they do not fit.
std::string column_text(const PriceChartData& data, const ChartColumn& column, size_t width);

// The lots dated from `first` to `last`.
std::vector<ChartLot> lots_between(const PriceChartData& data, Date first, Date last);

}  // namespace quorix
