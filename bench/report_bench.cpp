/*
 * Times a plain scan of the closed lots, then the closed detail report written to a file, first
 * for all dates and then for 2023. The scan's figure is printed after the reports, so their cost
 * can be read against that of merely reading the same records. Opening the book and building its
 * types and tags come before the first clock reading and are in no figure.
 */
#include "bench/report_bench.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/timing.h"
#include "book/reports/report_jobs.h"
#include "book/state/open_files.h"
#include "book/state/tags.h"
#include "book/state/types.h"

namespace quorix::bench {

namespace {}  // namespace

void bench_reports(const std::filesystem::path& data) {
  Book book(data);
  open_data(book);
  BLD_SEC_TYPE(book);
  TAG_ALL(book);
  constexpr const char* kOut = "BENCH-CLOSED.TXT";

  // 14. A plain scan of the 200,000 closed lots, then the report of all of them and of one year.
  auto t0 = Clock::now();
  int64_t rows = 0;
  Money total;
  // The sum is not printed; it makes the scan use a field of the lots it visits.
  book.data().cls.scan([&](const ClsRec& c, int64_t) {
    ++rows;
    total += c.AMT;
    return true;
  });
  const double scan_ms = ms_since(t0);
  const struct {
    const char* what;
    Date from, to;
  } runs[] = {{"all dates", 0, 0}, {"one year (2023)", make_date(2023, 1, 1), make_date(2023, 12, 31)}};
  for (const auto& r : runs) {
    ReportJob job;
    job.device = "FILE";
    job.file = kOut;
    job.code = 10;  // the closed detail report
    job.from = r.from;
    job.to = r.to;
    book.settings.append_reports = false;
    ReportState state;
    t0 = Clock::now();
    const ReportOutcome out = run_report(book, job, state);
    const double ms = ms_since(t0);
    std::error_code ec;
    // On failure file_size sets ec and returns the largest value of its type, so the print below
    // tests ec and shows 0.
    const auto size = std::filesystem::file_size(data / kOut, ec);
    const std::string what = std::string("14. closed detail report, ") + r.what;
    std::printf("  %-54s %10.3f ms  (%.1f MiB%s)\n", what.c_str(), ms,
                static_cast<double>(ec ? 0 : size) / (1 << 20),
                out.kind == ReportOutcome::Kind::kPrinted ? "" : ", not printed");
  }
  std::printf("  %-54s %10.3f ms  (%lld closed lots)\n", "    a plain scan of the closed lots", scan_ms,
              static_cast<long long>(rows));
  std::error_code ec;
  std::filesystem::remove(data / kOut, ec);
  CLOSE_FILES(book);
}

}  // namespace quorix::bench
