#include "bench/chart_bench.h"

#include <sqlite3.h>

#include <cstdio>
#include <vector>

#include "bench/generate.h"
#include "bench/timing.h"
#include "book/charts/portfolio_value.h"
#include "book/charts/price_chart.h"
#include "book/state/open_files.h"
#include "book/state/tags.h"
#include "screens/income/prices.h"
#include "screens/reports/reports.h"
#include "shell/app.h"
#include "ui/virtual_terminal.h"

namespace quorix::bench {
namespace {

void report(const char* what, const std::vector<double>& ms, double aim) {
  const double m = median(ms);
  std::printf("  %-54s %10.3f ms  [%.3f .. %.3f, %zu]  aim < %.0f ms: %s\n", what, m,
              *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), ms.size(),
              aim, m < aim ? "met" : "MISSED");
}

}  // namespace

void bench_charts(const std::filesystem::path& data, int runs) {
  VirtualTerminal term;
  App app(data, term);
  app.stop = [&app](const std::string& m) { app.last_stop = m; };
  open_data(app);

  // 20. The price chart of the chosen security: its prices, lots and average cost read, the chart drawn.
  SecRec key;
  key.SYMBOL = kChosenSymbol;
  const SecRec sec = app.data().sec.find(key).record;
  std::vector<double> ms;
  size_t cells = 0;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    const auto chart_data = price_chart_data(app, sec, 0, 0);
    const Chart chart =
        draw_chart(price_chart_input(*chart_data), ChartStyle{.width = 78, .height = 15, .fit = 78});
    ms.push_back(ms_since(t0));
    cells = chart_data->prices.size();
  }
  std::printf("  (%zu prices)\n", cells);
  report("20. price chart of 1,000 prices, read and drawn", ms, 100);

  // 20. The same through its window on a virtual terminal: opened over every date, left with ESC.
  ms.clear();
  app.report_from = 0;
  app.report_to = 0;
  for (int i = 0; i < runs; ++i) {
    term.push({Key::of(KeyCode::kEsc)});
    const auto t0 = Clock::now();
    SHOW_PRICE_CHART(app, kChosenSymbol, false);
    ms.push_back(ms_since(t0));
  }
  report("20. price chart window of 1,000 prices, opened", ms, 100);

  // 21. The portfolio value of every security, month by month over the whole span, and its chart.
  ms.clear();
  size_t months = 0;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    const auto values = portfolio_values(app, 0, 0);
    const Chart chart =
        draw_chart(portfolio_chart_input(*values), ChartStyle{.width = 78, .height = 15, .fit = 78});
    ms.push_back(ms_since(t0));
    months = values->size();
  }
  std::printf("  (%zu months)\n", months);
  report("21. portfolio value by month, every security", ms, 100);

  // 21. The same read on 2 readers, as a machine with 2 cores would.
  ms.clear();
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    const auto values = portfolio_values(app, 0, 0, {}, 2);
    const Chart chart =
        draw_chart(portfolio_chart_input(*values), ChartStyle{.width = 78, .height = 15, .fit = 78});
    ms.push_back(ms_since(t0));
  }
  report("21. portfolio value by month, 2 readers", ms, 100);

  // 21. The first open after every security changed: every one worked out from its records, and the
  // summary stored again. Each run first marks every security stale, as a write to each would.
  for (const size_t readers : {size_t{0}, size_t{2}}) {
    ms.clear();
    for (int i = 0; i < runs; ++i) {
      sqlite3_exec(app.data().db().handle(),
                   "INSERT INTO main.chart_stale SELECT SYMBOL FROM main.security "
                   "WHERE SYMBOL NOT IN (SELECT SYMBOL FROM main.chart_stale)",
                   nullptr, nullptr, nullptr);
      const auto t0 = Clock::now();
      const auto values = portfolio_values(app, 0, 0, {}, readers);
      const Chart chart =
          draw_chart(portfolio_chart_input(*values), ChartStyle{.width = 78, .height = 15, .fit = 78});
      ms.push_back(ms_since(t0));
    }
    report(readers == 0 ? "21. portfolio value, every security stale, and stored"
                        : "21. portfolio value, every security stale, 2 readers",
           ms, 1000);
  }

  // 21. The same through its screen, every security tagged, left with ESC.
  TAG_ALL(app);
  ms.clear();
  for (int i = 0; i < runs; ++i) {
    term.push({Key::of(KeyCode::kEsc)});
    const auto t0 = Clock::now();
    SHOW_PORT_VALUE(app);
    ms.push_back(ms_since(t0));
  }
  report("21. portfolio value screen, every security, opened", ms, 100);
  CLOSE_FILES(app);
}

}  // namespace quorix::bench
