// The portfolio value screen: the value of the chosen securities' open holdings month by month over the
// report dates, beside their cost; Left and Right move along the months and the line under the chart tells
// that month's value, cost and gain; F2 prints it.
#include <string>

#include "book/charts/portfolio_value.h"
#include "book/reports/report_jobs.h"
#include "book/state/tags.h"
#include "data/display_format.h"
#include "screens/reports/chart_view.h"
#include "screens/reports/reports.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace quorix {
namespace {

constexpr int kChartRow = 5;
constexpr int kChartCol = 3;
constexpr int kWidth = 76;
constexpr int kPlotRows = 13;

// The months on show, for the report printed from the screen, until the printing is over.
class ShownMonths {
 public:
  ShownMonths(App& app, const std::vector<MonthValue>& months) : app_(app) {
    app_.reports.portfolio_values = &months;
  }
  ~ShownMonths() { app_.reports.portfolio_values = nullptr; }
  ShownMonths(const ShownMonths&) = delete;
  ShownMonths& operator=(const ShownMonths&) = delete;

 private:
  App& app_;
};

}  // namespace

void SHOW_PORT_VALUE(App& app) {
  HelpTopic help(app.ui, "CHART");
  std::optional<std::vector<MonthValue>> months;
  {
    ProgressWindow building(app.ui, app.ui.colours(WinKind::kTables, Subject::kSecurity));
    building.put(28, "Building Portfolio Value");
    months = portfolio_values(app, app.report_from, app.report_to,
                              [&app](int64_t pos) { return IS_TAG(app, pos) != 0; });
  }
  if (!months) return;
  const bool blocks = chart_blocks(app);
  const Chart chart =
      draw_chart(portfolio_chart_input(*months),
                 ChartStyle{.width = kWidth, .height = kPlotRows, .blocks = blocks, .fit = kWidth});

  Window w(app.ui.screen(), WindowShape{25, 80}, app.ui.colours(WinKind::kOther, Subject::kOther));
  w.put_text(2, 33, "Portfolio Value");
  const std::string range =
      app.report_from == 0 ? "All dates" : fmt_date(app.report_from) + " to " + fmt_date(app.report_to);
  w.put_centred(3, 2, 78, range);
  w.single_separator(4);
  w.single_separator(21);
  if (!months->empty())
    w.put_text(kChartRow + static_cast<int>(chart.rows.size()), kChartCol, portfolio_legend(blocks));
  w.put_centred(24, 2, 78, "<-,->:Month  HOME,END:First,Last  ESC,CNTL-ESC:Quit  F2:Print");

  browse_chart(
      app, w, chart, kChartRow, kChartCol,
      [&](const ChartColumn& column) { return month_summary((*months)[static_cast<size_t>(column.point)]); },
      [&](const Key& k) {
        if (!k.is_fn(2)) return false;
        // The report prints the months on show: the device is asked, nothing is worked out again.
        const ShownMonths shown(app, *months);
        REPORT_PRT(app, Str<5>(), Str<30>(), false, Report::kPortfolioValue, 0, 0, false);
        w.screen().set_colour(w.colour());
        return true;
      });
}

}  // namespace quorix
