// The price chart of one security: its prices over the dates chosen as a line, the high and the low, its
// lots bought and sold under their dates and the average cost of its open shares as a level; Left and
// Right move a cursor along the dates, and the line under the chart tells that day's price and lots.
#include <string>

#include "book/charts/price_chart.h"
#include "data/display_format.h"
#include "screens/income/dates.h"
#include "screens/income/prices.h"
#include "screens/reports/chart_view.h"
#include "shell/prompts.h"
#include "ui/window.h"

namespace quorix {
namespace {

constexpr int kChartRow = 5;
constexpr int kChartCol = 3;
constexpr int kWidth = 76;  // inside the frame, a blank on each side
constexpr int kPlotRows = 12;

std::string range_text(Date from, Date to) {
  return from == 0 ? "All dates" : fmt_date(from) + " to " + fmt_date(to);
}

}  // namespace

void SHOW_PRICE_CHART(App& app, const Str<5>& symbol, bool ask_dates) {
  if (ask_dates && FOR_DATES(app, 1) != 0) return;
  HelpTopic help(app.ui, "CHART");
  SecRec key;
  key.SYMBOL = symbol;
  const Found<SecRec> sec = app.data().sec.find(key);
  if (sec.rc == Rc::kError) PROGRAM_STOP(app, "SECURITY: ", app.data().sec.error());
  if (!sec) return;
  const std::optional<PriceChartData> data =
      price_chart_data(app, sec.record, app.report_from, app.report_to);
  if (!data) return;
  const bool blocks = chart_blocks(app);
  const Chart chart =
      draw_chart(price_chart_input(*data),
                 ChartStyle{.width = kWidth, .height = kPlotRows, .blocks = blocks, .fit = kWidth});

  Window w(app.ui.screen(), WindowShape{25, 80}, app.ui.colours(WinKind::kOther, Subject::kSecurity));
  w.put_text(2, 35, "Price Chart");
  w.put_text(3, 3, "Symbol :");
  w.put_text(3, 12, sec.record.SYMBOL.padded());
  w.put_text(3, 18, sec.record.NAME.str());
  const std::string range = range_text(data->from, data->to);
  w.put_text(3, 78 - static_cast<int>(range.size()), range);
  w.single_separator(4);
  w.single_separator(21);
  if (!data->prices.empty()) {
    w.put_text(kChartRow + static_cast<int>(chart.rows.size()), kChartCol, price_legend(blocks));
    w.put_text(23, 3, price_summary(*data));
  }
  w.put_centred(24, 2, 78, "<-,->:Move  HOME,END:First,Last  ESC,CNTL-ESC:Quit");

  browse_chart(app, w, chart, kChartRow, kChartCol,
               [&](const ChartColumn& column) { return column_text(*data, column, kWidth); });
}

}  // namespace quorix
