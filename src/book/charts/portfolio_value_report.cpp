// The portfolio value printed: the chart of the months, then each month's value, cost and gain.
#include "book/charts/portfolio_value.h"
#include "book/reports/report_parts.h"
#include "book/state/tags.h"
#include "data/display_format.h"

namespace quorix {

// Prints the list of months that run.state points to, or, when none is set, builds one for the
// job's dates from the tagged securities alone. The result is true on every path, also after a
// failed read or once the printer takes no more lines, so it does not tell whether the report was
// completed.
bool PORT_VALUE_REP(ReportRun& run) {
  Book& book = run.book;
  std::optional<std::vector<MonthValue>> built;
  const std::vector<MonthValue>* months = run.state.portfolio_values;
  if (!months) {
    built = portfolio_values(book, run.job.from, run.job.to,
                             [&book](int64_t pos) { return IS_TAG(book, pos) != 0; });
    if (!built) return true;  // stopped; nothing more to print
    months = &*built;
  }
  run.printer.set_header([&](int page) {
    PrintLine l;
    l.put(24, "Portfolio Value for");
    put_range_dates(l, 44, run.job, book.today());
    l.put(78, fmt_page(page));
    return std::vector<std::string>{l.str(), SET_LINE(book, 1)};
  });
  run.printer.new_page();

  const bool blocks = book.settings.line_draw;
  const Chart chart =
      draw_chart(portfolio_chart_input(*months),
                 ChartStyle{.width = kReportWidth, .height = 15, .blocks = blocks, .fit = 78});
  std::vector<std::string> picture;
  std::string text = chart_text(chart);
  // Cuts the chart's text at its newlines and sets each line in at column 3. The next start is
  // `end + 1`, so the last line has to end in a newline as well.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    picture.push_back(PrintLine().put(3, text.substr(at, end - at)).str());
    at = end + 1;
  }
  // Without months the page carries only the chart's own picture: the legend and the table heading
  // would have nothing to explain.
  if (!months->empty()) picture.push_back(PrintLine().put(3, portfolio_legend(blocks)).str());
  if (!run.printer.print(picture)) return true;
  if (!months->empty()) {
    PrintLine head;
    head.put(3, "Month End").put(22, "Value").put(39, "Cost").put(50, "Gain/Loss");
    if (!run.printer.print({"", head.str(), SET_LINE(book, 2)})) return true;
  }
  for (const MonthValue& m : *months) {
    PrintLine l;
    l.put(3, fmt_date(m.date))
        .put(13, fmt_money14(m.value))
        .put(29, fmt_money14(m.cost))
        .put(45, fmt_signed_money14(m.value - m.cost));
    if (!run.printer.print_line(l.str())) return true;
  }
  run.printer.finish();
  return true;
}

}  // namespace quorix
