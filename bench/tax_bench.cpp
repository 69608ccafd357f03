#include "bench/tax_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "book/reports/report_jobs.h"
#include "book/state/open_files.h"
#include "book/state/tags.h"
#include "book/state/types.h"

namespace quorix::bench {

namespace {

// The median of `runs` runs of `each`, in ms, printed with the range and the aim.
template <class Each>
double timed(const char* what, int runs, double aim_ms, Each&& each) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    each();
    ms.push_back(ms_since(t0));
  }
  const double med = median(ms);
  std::printf("  %-54s %10.3f ms  [%.3f .. %.3f, %d runs]", what, med,
              *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), runs);
  if (aim_ms > 0) std::printf("  aim < %g ms: %s", aim_ms, med < aim_ms ? "met" : "MISSED");
  std::printf("\n");
  return med;
}

}  // namespace

void bench_tax_and_portfolio(const std::filesystem::path& data, int busy_year, int runs) {
  Book book(data);
  open_data(book);
  BLD_SEC_TYPE(book);
  BLD_DIS_TYPE(book);
  TAG_ALL(book);
  const Date first = make_date(busy_year, 1, 1), last = make_date(busy_year, 12, 31);

  // 15. The year's closed lots walked security by security, as the worksheet reads them, against the
  // worksheet itself (its text made, not written anywhere).
  int64_t sales = 0;
  const double walk = timed("15. a plain walk over the busy year's closed lots", runs, 0, [&] {
    sales = 0;
    Money total;
    book.data().sec.scan([&](const SecRec& s, int64_t) {
      ClsRec from{};
      from.SYMBOL = s.SYMBOL;
      from.DATE = first;
      book.data().cls.walk(from, true, [&](const ClsRec& c, int64_t) {
        if (c.SYMBOL != s.SYMBOL || c.DATE > last) return false;
        ++sales;
        total += c.AMT;
        return true;
      });
      return true;
    });
  });
  std::printf("  %-54s %10lld sales\n", "    sales in the busy year", static_cast<long long>(sales));
  ReportState state;
  ReportJob job;
  job.device = kFileDevice;
  job.date = busy_year;
  std::string text;
  job.code = Report::kScheduleB;
  timed("15. Schedule B of the busy year", runs, 1000, [&] { report_text(book, job, state, text); });
  job.code = Report::kScheduleD;
  const double sched_d =
      timed("15. Schedule D of the busy year", runs, 1000, [&] { report_text(book, job, state, text); });
  std::printf("  %-54s %10.2f x   aim < 2 x: %s  (%.1f MiB)\n", "    Schedule D against the plain walk",
              sched_d / walk, sched_d < 2 * walk ? "met" : "MISSED",
              static_cast<double>(text.size()) / (1 << 20));

  // 15. Form 8949 of the busy year: every security's whole history read and its wash sales found, then the
  // year's rows printed.
  job.code = Report::kForm8949;
  const double form = timed("15. Form 8949 of the busy year (wash sales, all history)", runs, 1000,
                            [&] { report_text(book, job, state, text); });
  std::printf("  %-54s %10.2f x   (%.1f MiB)\n", "    Form 8949 against the plain walk", form / walk,
              static_cast<double>(text.size()) / (1 << 20));

  // 16. The portfolio report of all 2,000 securities, each valued at its latest of 2,000,000 prices.
  job = ReportJob{};
  job.device = kFileDevice;
  job.code = Report::kPortfolio;
  job.date = book.today();
  timed("16. portfolio report, 2,000 securities", runs, 1000, [&] { report_text(book, job, state, text); });
  job.subtotal = 1;
  timed("16. portfolio report, subtotals by broker", runs, 1000,
        [&] { report_text(book, job, state, text); });
  CLOSE_FILES(book);
}

}  // namespace quorix::bench
