/*
 * Times a stock split and the recomputing of totals on a throwaway copy of the data set. The copy
 * is opened as a Book, filled up with extra prices and then split. The totals are taken from the
 * same Book afterwards, so they see the lots as the split left them. The files are closed before
 * the scratch folder is removed.
 */
#include "bench/maintenance_bench.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/generate.h"
#include "bench/timing.h"
#include "book/state/open_files.h"
#include "book/trades/maintenance.h"
#include "book/trades/splits.h"

namespace quorix::bench {

namespace {

namespace fs = std::filesystem;
bool copy_data_set(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::remove_all(to, ec);
  fs::create_directories(to, ec);
  for (const char* name :
       {"SECURITY.DAT", "PRC_HST.DAT", "OPEN.DAT", "CLOSE.DAT", "DISTR.DAT", "BROKER.DAT"}) {
    fs::copy_file(from / name, to / name, ec);
    if (ec) return false;
  }
  return true;
}

}  // namespace

void bench_maintenance(const fs::path& data) {
  const fs::path scratch = data.string() + "-scratch";
  if (!copy_data_set(data, scratch)) {
    std::printf("  cannot copy the data set to %s\n", scratch.c_str());
    return;
  }
  Book book(scratch);
  open_data(book);

  // 11. S0001 with its 1,000 lots and distributions, and 20,000 prices: the set's 1,000 and 19,000 more
  // on the days from 1940 on, before the set's own.
  {
    Bulk bulk(book.data().db());
    // One price for each calendar day; the last, i = 18999, falls on 1992-01-07. Prices run from
    // 10 to 16 and start over.
    for (int i = 0; i < 19000; ++i) {
      book.PRC = PrcRec{kChosenSymbol, make_date(1940, 1, 1) + i, Price::whole(10 + i % 7)};
      book.data().prc.add();
    }
    // Committed here, with the block closed before the clock starts, so writing these prices is
    // not counted in the split.
    bulk.commit();
  }
  auto t0 = Clock::now();
  const Written split =
      split_security(book, {kChosenSymbol, book.today(), SplitRatio::whole(1), SplitRatio::whole(2)});
  const double split_ms = ms_since(t0);
  if (!split) std::printf("  the split failed: %s\n", split.refused->message.c_str());
  std::printf("  %-54s %10.3f ms\n", "11. split of S0001 (1,000 lots, 20,000 prices), 2 for 1", split_ms);

  // 12. The fix-up's totals of every security, recomputed from their lots (read only).
  int securities = 0;
  t0 = Clock::now();
  book.data().sec.scan([&](const SecRec& s, int64_t) {
    // fix_totals gets a copy because it takes a record it may change, while the scanned one is
    // const.
    SecRec fixed = s;
    fix_totals(book, fixed);
    ++securities;
    return true;
  });
  const double fix_ms = ms_since(t0);
  const std::string what = "12. totals of all " + std::to_string(securities) + " securities from their lots";
  std::printf("  %-54s %10.3f ms\n", what.c_str(), fix_ms);
  CLOSE_FILES(book);
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

}  // namespace quorix::bench
