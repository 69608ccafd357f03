/*
 * Times the open-shares log driven by keys, with a virtual terminal in place of the screen. The
 * keys are queued before each call to OPNLOG_TAB, outside the timed span, so a run needs nobody at
 * the keyboard. The data files are opened once before the loop and closed after it, so neither is
 * in the figure.
 */
#include "bench/log_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/generate.h"
#include "book/state/open_files.h"
#include "book/state/sell_methods.h"
#include "book/state/types.h"
#include "screens/holdings/logs.h"
#include "shell/app.h"
#include "ui/virtual_terminal.h"

namespace quorix::bench {

void bench_log_page(const std::filesystem::path& data, int runs) {
  VirtualTerminal term;
  App app(data, term);
  app.stop = [&app](const std::string& m) { app.last_stop = m; };
  open_data(app);
  BLD_SEC_TYPE(app);
  BLD_SEL_METH(app);

  // 13. S0001's 1,000 lots for every date: the log opened at the symbol, three pages down, left.
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const Key pgdn = Key::of(KeyCode::kPgDn);
    // The queue has to lead out of the log again, here by the two Escapes.
    term.push({Key::of(KeyCode::kEnter), pgdn, pgdn, pgdn, Key::of(KeyCode::kEsc), Key::of(KeyCode::kEsc)});
    app.report_from = 0;
    app.report_to = 0;
    Str<5> symbol(kChosenSymbol);
    const auto t0 = std::chrono::steady_clock::now();
    OPNLOG_TAB(app, symbol);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  // The upper middle of the sorted times: of 4 runs the third is taken. No runs give 0.
  const double m = ms.empty() ? 0 : ms[ms.size() / 2];
  std::printf("  %-54s %10.3f ms  (aim < 50 ms: %s)\n", "13. open-shares log of 1,000 lots, opened, 3 pages",
              m, m < 50 ? "met" : "MISSED");
  CLOSE_FILES(app);
}

}  // namespace quorix::bench
