/*
 * Times the opening of the price history of one security, driven by queued keys on a virtual
 * terminal. Opening the data files comes before the loop and is not timed; each run then calls
 * PRICE_TAB once, and the middle time is printed against the aim.
 */
#include "bench/price_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/generate.h"
#include "book/state/open_files.h"
#include "screens/income/prices.h"
#include "shell/app.h"
#include "ui/virtual_terminal.h"

namespace quorix::bench {

void bench_price_list(const std::filesystem::path& data, int runs) {
  VirtualTerminal term;
  App app(data, term);
  app.stop = [&app](const std::string& m) { app.last_stop = m; };
  open_data(app);

  // 10. Every date, the history table built and its first page shown; ESC leaves at once.
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    // Queued ahead of the clock; the Escape is needed for PRICE_TAB to return without a user.
    term.push({Key::of(KeyCode::kEnter), Key::of(KeyCode::kEsc)});
    int changed = 0;
    const auto t0 = std::chrono::steady_clock::now();
    PRICE_TAB(app, changed, kChosenSymbol);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  // With 5 runs this is the third fastest time, so one slow first run does not set the figure.
  const double m = ms.empty() ? 0 : ms[ms.size() / 2];
  std::printf("  %-54s %10.3f ms  (aim < 50 ms: %s)\n", "10. price history of 1,000 prices, opened", m,
              m < 50 ? "met" : "MISSED");
  CLOSE_FILES(app);
}

}  // namespace quorix::bench
