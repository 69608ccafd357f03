// A chart of values over dates as rows of text cells, with no screen: the price chart of a security, the
// portfolio value with its cost beside it, and the bars of the allocation. The screens put the cells in a
// window in the colours of their ink; the command line prints them as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/date.h"

namespace quorix {

// What a cell shows, for the colour it is given.
enum class ChartInk : uint8_t { kBlank, kAxis, kLabel, kLine, kLevel, kSecond, kBuy, kSell, kHigh, kLow };

struct ChartCell {
  char32_t ch = U' ';
  ChartInk ink = ChartInk::kBlank;
  friend bool operator==(const ChartCell&, const ChartCell&) = default;
};
using ChartRow = std::vector<ChartCell>;

// A value on a date, in units of 10^-scale (a Dec<S>'s units), so that equal values scale alike.
struct ChartPoint {
  Date date = 0;
  int64_t units = 0;
};

// A purchase or a sale, marked under the plot on its date.
struct ChartTrade {
  Date date = 0;
  bool sale = false;
};

struct ChartInput {
  std::vector<ChartPoint> points;  // the line, in date order
  std::vector<ChartPoint> second;  // a second line in the same units (the cost), in date order
  std::optional<int64_t> level;    // a level across the plot (the average cost)
  std::vector<ChartTrade> trades;  // marked under the plot
  int scale = 4;                   // decimals of the units, 0 to 8
  bool mark_high_low = false;      // "H" and "L" on the highest and lowest point of the line
  bool steps = false;              // a value holds until the next one: columns between carry it
  Date from = 0;                   // the dates across; 0 and 0: the points' first to last
  Date to = 0;
  std::string empty_text = "Nothing to chart";  // the one row when there is no point
};

struct ChartStyle {
  int width = 60;      // plot columns at most (one per day at least)
  int height = 15;     // plot rows, 1 or more
  bool blocks = true;  // the eighth blocks and line characters; else plain ASCII
  int fit = 0;         // the widest row, value labels included, at most this; 0: no limit
};

// The dates one plot column stands for and what is drawn in it.
struct ChartColumn {
  Date first = 0;
  Date last = 0;
  int point = -1;        // the last point of the line dated in it (with steps: on or before its end); -1 none
  int second = -1;       // the same of the second line
  bool carried = false;  // with steps: no point of its own, the one before holds
  bool bought = false;
  bool sold = false;
};

struct Chart {
  // The plot rows with the value labels on the left, the axis, the trade marks (when there are trades) and
  // the date labels. Every row has the same width.
  std::vector<ChartRow> rows;
  int plot_left = 0;  // the 0-based cell of the first plot column in every row
  int plot_rows = 0;  // rows[0 .. plot_rows) are the plot
  std::vector<ChartColumn> columns;
  int high = -1;  // the point marked "H" and the one marked "L" (-1: none)
  int low = -1;
};

Chart draw_chart(const ChartInput& input, const ChartStyle& style);

// The rows as UTF-8 lines, each ended by "\n", trailing blanks dropped.
std::string chart_text(const Chart& chart);

// "12,345.6789": the units with their decimals and thousands separators.
std::string chart_number(int64_t units, int scale);

// A bar of `width` cells for a share of hundredths of a percent (2500 = 25 %, 10000 a full bar): left
// eighth blocks, or "#" for each whole cell in plain ASCII.
std::u32string share_bar(int hundredths, int width, bool blocks);

// The glyphs drawn.
namespace chart_glyph {
inline constexpr char32_t kLowerEighth = U'\u2581';  // ▁, up to U+2588 █ for eight eighths
inline constexpr char32_t kFullBlock = U'\u2588';
inline constexpr char32_t kLeftSevenEighths = U'\u2589';  // ▉, down to U+258F ▏ for one eighth
inline constexpr char32_t kHorizontal = U'\u2500';        // ─
inline constexpr char32_t kVertical = U'\u2502';          // │
inline constexpr char32_t kCorner = U'\u2514';            // └
inline constexpr char32_t kTeeUp = U'\u2534';             // ┴
}  // namespace chart_glyph

}  // namespace quorix
