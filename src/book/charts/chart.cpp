/*
 * Turns dated values into a character chart: rows of cells with a value scale, a plot, a date axis
 * and marks for purchases and sales. draw_chart fixes the date range, then the vertical scale,
 * then the labels, whose width limits how many columns fit; it assigns points to columns, paints
 * the plot in layers and pads the rows to one width. Values stay integers throughout, with eight
 * levels to a text row. chart_text flattens the result to plain lines, and share_bar separately
 * draws a proportion as a horizontal bar.
 */
#include "book/charts/chart.h"

#include <algorithm>

#include "data/display_format.h"
#include "data/utf8.h"

namespace quorix {
namespace {

using Wide = __int128;

constexpr int kEighths = 8;

// The vertical scale: `levels` steps from vmin (0) to vmax (levels - 1), in exact integers, halves up.
struct Scale {
  int64_t vmin = 0;
  int64_t vmax = 0;
  int levels = kEighths;

  int level(int64_t v) const {
    if (vmax == vmin) return levels / 2;
    // 128 bits hold the product of a large difference and the level count. With vmin 100, vmax 200
    // and 80 levels, 150 gives (50 * 79 * 2 + 100) / 200 = 40: 39.5 rounded up.
    const Wide num = Wide(v - vmin) * (levels - 1) * 2 + (vmax - vmin);
    return static_cast<int>(num / (Wide(vmax - vmin) * 2));
  }
  // The value at a level, rounded to the nearest unit.
  int64_t value(int lvl) const {
    if (vmax == vmin) return vmin;
    // The inverse of level() up to rounding: from 100 to 200 with 80 levels, level 40 gives 8079 /
    // 158 = 51, so 151. draw_chart sets at least 8 levels, so the divisor is not zero.
    const Wide num = Wide(vmax - vmin) * lvl * 2 + (levels - 1);
    return vmin + static_cast<int64_t>(num / (Wide(levels - 1) * 2));
  }
  int row(int lvl, int height) const { return height - 1 - lvl / kEighths; }
};

// A point's cell: the eighth block whose top edge is the value, or a plain mark by the third of the cell.
char32_t line_glyph(int lvl, bool blocks) {
  const int eighth = lvl % kEighths;
  if (blocks) return static_cast<char32_t>(chart_glyph::kLowerEighth + eighth);
  return eighth < 3 ? U'.' : eighth < 6 ? U'-' : U'\'';
}

ChartRow text_row(const std::string& utf8, ChartInk ink) {
  ChartRow row;
  for (char32_t c : from_utf8(utf8)) row.push_back(ChartCell{c, c == U' ' ? ChartInk::kBlank : ink});
  return row;
}

void put(ChartRow& row, size_t at, const std::string& text, ChartInk ink) {
  const ChartRow cells = text_row(text, ink);
  if (row.size() < at + cells.size()) row.resize(at + cells.size());
  std::copy(cells.begin(), cells.end(), row.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::string chart_number(int64_t units, int scale) {
  NumberOptions o;
  o.commas = true;
  const std::string s = format_number(units, scale, 40, scale, o);
  return s.substr(s.find_first_not_of(' '));
}

Chart draw_chart(const ChartInput& in, const ChartStyle& style) {
  Chart chart;
  // A 0 date leaves that end open, and the first or last point supplies it, which needs the points
  // in date order. A given `to` before the first date is raised to it, leaving one day.
  const Date first = in.from != 0 ? in.from : in.points.empty() ? 0 : in.points.front().date;
  const Date last = in.to != 0 ? std::max(in.to, first) : in.points.empty() ? 0 : in.points.back().date;
  auto inside = [&](Date d) { return d >= first && d <= last; };
  // Only `points` decides whether there is a chart; a second series or a level alone yields the
  // text.
  if (std::none_of(in.points.begin(), in.points.end(), [&](const ChartPoint& p) { return inside(p.date); })) {
    chart.rows.push_back(text_row(in.empty_text, ChartInk::kLabel));
    return chart;
  }

  // The vertical scale over everything drawn.
  const int height = std::max(style.height, 1);
  Scale scale;
  scale.levels = height * kEighths;
  bool seen = false;
  auto widen = [&](int64_t v) {
    scale.vmin = seen ? std::min(scale.vmin, v) : v;
    scale.vmax = seen ? std::max(scale.vmax, v) : v;
    seen = true;
  };
  for (const ChartPoint& p : in.points) {
    if (inside(p.date)) widen(p.units);
  }
  for (const ChartPoint& p : in.second) {
    if (inside(p.date)) widen(p.units);
  }
  if (in.level) widen(*in.level);

  // The value labels: the top and the bottom of the scale, and the level's value on its row or else the
  // middle of the middle row; a flat line has its one value.
  std::vector<std::string> labels(static_cast<size_t>(height));
  if (scale.vmax == scale.vmin) {
    labels[static_cast<size_t>(scale.row(scale.level(scale.vmin), height))] =
        chart_number(scale.vmin, in.scale);
  } else {
    labels.front() = chart_number(scale.vmax, in.scale);
    labels.back() = chart_number(scale.vmin, in.scale);
    // Row 0 stands for both no level and a level in the top row; there and in the bottom row the
    // scale's own label stays.
    const size_t level_row = in.level ? static_cast<size_t>(scale.row(scale.level(*in.level), height)) : 0;
    if (level_row > 0 && level_row + 1 < labels.size()) {
      labels[level_row] = chart_number(*in.level, in.scale);  // the level tells its own value
    } else if (height >= 5 && !in.level) {
      const int mid = height / 2;
      // The middle of the row's eight levels: with height 10, mid is 5 and lvl is (10 - 1 - 5) * 8
      // + 4 = 36, which row() maps back to 5.
      const int lvl = std::min(scale.levels - 1, (height - 1 - mid) * kEighths + kEighths / 2);
      labels[static_cast<size_t>(mid)] = chart_number(scale.value(lvl), in.scale);
    }
  }
  size_t label_w = 0;
  for (const std::string& l : labels) label_w = std::max(label_w, l.size());
  const size_t left = label_w + 2;
  chart.plot_left = static_cast<int>(left);
  chart.plot_rows = height;

  // The columns: each stands for an equal share of the days, one day at least.
  const int64_t span = int64_t(last) - first + 1;
  int most = std::max(style.width, 1);
  if (style.fit > 0) most = std::max(1, std::min(most, style.fit - static_cast<int>(left)));
  const int cols = static_cast<int>(std::min<int64_t>(most, span));
  auto col_of = [&](Date d) { return static_cast<int>((int64_t(d) - first) * cols / span); };
  chart.columns.resize(static_cast<size_t>(cols));
  for (int c = 0; c < cols; ++c) {
    ChartColumn& col = chart.columns[static_cast<size_t>(c)];
    // Rounding up here inverts the rounding down in col_of. With 10 days in 4 columns, column 1
    // starts at offset 13 / 4 = 3, and col_of puts offset 3 at 12 / 10 = 1 but offset 2 at 8 / 10
    // = 0.
    col.first = static_cast<Date>(first + (int64_t(c) * span + cols - 1) / cols);
    col.last = static_cast<Date>(first + (int64_t(c + 1) * span + cols - 1) / cols - 1);
  }
  for (size_t i = 0; i < in.points.size(); ++i) {
    const ChartPoint& p = in.points[i];
    if (!inside(p.date)) continue;
    // A column keeps the index of the last point that falls in it; the high and the low are
    // tracked apart, so they are found even when their column keeps another point.
    chart.columns[static_cast<size_t>(col_of(p.date))].point = static_cast<int>(i);
    if (!in.mark_high_low) continue;
    // On equal values the later date is the high and the low, as in the price-history list.
    if (chart.high < 0 || p.units >= in.points[static_cast<size_t>(chart.high)].units) chart.high = int(i);
    if (chart.low < 0 || p.units <= in.points[static_cast<size_t>(chart.low)].units) chart.low = int(i);
  }
  for (size_t i = 0; i < in.second.size(); ++i) {
    if (inside(in.second[i].date))
      chart.columns[static_cast<size_t>(col_of(in.second[i].date))].second = int(i);
  }
  if (in.steps) {
    // Goes left to right, so a value crosses a whole run of empty columns. Columns before the
    // first point stay negative and draw no line.
    for (size_t c = 1; c < chart.columns.size(); ++c) {
      ChartColumn& col = chart.columns[c];
      if (col.point < 0) {
        col.point = chart.columns[c - 1].point;
        col.carried = col.point >= 0;
      }
      if (col.second < 0) col.second = chart.columns[c - 1].second;
    }
  }
  bool traded = false;
  for (const ChartTrade& t : in.trades) {
    if (!inside(t.date)) continue;
    ChartColumn& col = chart.columns[static_cast<size_t>(col_of(t.date))];
    (t.sale ? col.sold : col.bought) = true;
    traded = true;
  }

  // The plot.
  std::vector<ChartRow> plot(static_cast<size_t>(height), ChartRow(static_cast<size_t>(cols)));
  auto cell = [&](int64_t v, int c) -> ChartCell& {
    return plot[static_cast<size_t>(scale.row(scale.level(v), height))][static_cast<size_t>(c)];
  };
  const char32_t across = style.blocks ? chart_glyph::kHorizontal : U'=';
  // Later layers overwrite earlier ones in a shared cell: the level, the second series, the line,
  // then the high and low marks.
  if (in.level) {
    for (int c = 0; c < cols; ++c) cell(*in.level, c) = ChartCell{across, ChartInk::kLevel};
  }
  for (int c = 0; c < cols; ++c) {
    const ChartColumn& col = chart.columns[static_cast<size_t>(c)];
    if (col.second >= 0)
      cell(in.second[static_cast<size_t>(col.second)].units, c) = ChartCell{across, ChartInk::kSecond};
  }
  for (int c = 0; c < cols; ++c) {
    const ChartColumn& col = chart.columns[static_cast<size_t>(c)];
    if (col.point < 0) continue;
    const int64_t v = in.points[static_cast<size_t>(col.point)].units;
    cell(v, c) = ChartCell{line_glyph(scale.level(v), style.blocks), ChartInk::kLine};
  }
  if (chart.high >= 0) {
    const ChartPoint& h = in.points[static_cast<size_t>(chart.high)];
    const ChartPoint& l = in.points[static_cast<size_t>(chart.low)];
    // The same index, not just the same value: a single point, or values all equal, where the
    // later one takes both marks. Otherwise H is drawn last and wins a shared cell.
    if (chart.high == chart.low) {
      cell(h.units, col_of(h.date)) = ChartCell{U'*', ChartInk::kHigh};
    } else {
      cell(l.units, col_of(l.date)) = ChartCell{U'L', ChartInk::kLow};
      cell(h.units, col_of(h.date)) = ChartCell{U'H', ChartInk::kHigh};
    }
  }

  for (size_t r = 0; r < plot.size(); ++r) {
    ChartRow row(left);
    put(row, label_w - labels[r].size(), labels[r], ChartInk::kLabel);
    row.resize(left);
    row[left - 1] = ChartCell{style.blocks ? chart_glyph::kVertical : U'|', ChartInk::kAxis};
    row.insert(row.end(), plot[r].begin(), plot[r].end());
    chart.rows.push_back(std::move(row));
  }
  ChartRow axis(left + static_cast<size_t>(cols),
                ChartCell{style.blocks ? chart_glyph::kHorizontal : U'-', ChartInk::kAxis});
  std::fill(axis.begin(), axis.begin() + static_cast<std::ptrdiff_t>(left) - 1, ChartCell{});
  axis[left - 1] = ChartCell{style.blocks ? chart_glyph::kCorner : U'+', ChartInk::kAxis};
  chart.rows.push_back(std::move(axis));
  if (traded) {
    ChartRow marks(left + static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
      const ChartColumn& col = chart.columns[static_cast<size_t>(c)];
      if (col.bought || col.sold) {
        marks[left + static_cast<size_t>(c)] = col.bought && col.sold ? ChartCell{U'X', ChartInk::kSell}
                                               : col.bought           ? ChartCell{U'B', ChartInk::kBuy}
                                                                      : ChartCell{U'S', ChartInk::kSell};
      }
    }
    chart.rows.push_back(std::move(marks));
  }
  // The dates: the first column's at the left, the last's at the right, the middle one's between them
  // where there is room.
  constexpr int kDateWidth = 8;
  ChartRow dates(left);
  put(dates, left, fmt_date(chart.columns.front().first), ChartInk::kLabel);
  // 17 columns hold two dates of 8 and one blank; the middle date needs 28, where it takes columns
  // 10..17 between 0..7 and 20..27.
  if (cols >= 2 * kDateWidth + 1) {
    put(dates, left + static_cast<size_t>(cols - kDateWidth), fmt_date(chart.columns.back().last),
        ChartInk::kLabel);
  }
  if (cols >= 3 * kDateWidth + 4) {
    const int mid = (cols - kDateWidth) / 2;
    put(dates, left + static_cast<size_t>(mid), fmt_date(chart.columns[static_cast<size_t>(mid)].first),
        ChartInk::kLabel);
  }
  chart.rows.push_back(std::move(dates));

  size_t width = 0;
  // The date row can be wider than a narrow plot, so the widest row sets the width.
  for (const ChartRow& r : chart.rows) width = std::max(width, r.size());
  for (ChartRow& r : chart.rows) r.resize(width);
  return chart;
}

std::string chart_text(const Chart& chart) {
  std::string out;
  for (const ChartRow& row : chart.rows) {
    std::u32string line;
    for (const ChartCell& c : row) line += c.ch;
    // On a blank row find_last_not_of returns npos, and npos + 1 is 0, so the whole line goes.
    line.erase(line.find_last_not_of(U' ') + 1);
    out += to_utf8(line);
    out += '\n';
  }
  return out;
}

std::u32string share_bar(int hundredths, int width, bool blocks) {
  const int64_t share = std::clamp(hundredths, 0, 10000);
  std::u32string bar;
  if (blocks) {
    // 10000 is the full width. At 3333 and width 10 this gives 271640 / 10000 = 27 eighths: 3 full
    // blocks and 3 eighths, picked 4 code points after the seven-eighths block because the blocks
    // narrow as the code points rise.
    const int64_t eighths = (share * width * kEighths + 5000) / 10000;
    bar.append(static_cast<size_t>(eighths / kEighths), chart_glyph::kFullBlock);
    if (eighths % kEighths != 0)
      bar += static_cast<char32_t>(chart_glyph::kLeftSevenEighths + 7 - eighths % kEighths);
  } else {
    // The same share gives 38330 / 10000 = 3 marks.
    bar.append(static_cast<size_t>((share * width + 5000) / 10000), U'#');
  }
  bar.resize(static_cast<size_t>(std::max(width, 0)), U' ');
  return bar;
}

}  // namespace quorix
