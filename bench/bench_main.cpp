// quorix_bench: builds the large data set once (bench/generate.h) and times the record operations the
// program leans on: start-up, a price look-up, a security's lots, a bulk rewrite, one logged-off write.
// A plain timer rather than a benchmark framework: most figures are one-shot (a cold open, a rewrite that
// must be undone, an fsync'd add that must be removed again), so each run is set up by hand and the median
// of the runs is reported.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/chart_bench.h"
#include "bench/generate.h"
#include "bench/import_bench.h"
#include "bench/insert_baseline.h"
#include "bench/log_bench.h"
#include "bench/maintenance_bench.h"
#include "bench/price_bench.h"
#include "bench/purchase_bench.h"
#include "bench/report_bench.h"
#include "bench/sale_bench.h"
#include "bench/statement_bench.h"
#include "bench/tax_bench.h"
#include "bench/timing.h"
#include "data/data_files.h"

namespace quorix::bench {
namespace {
namespace fs = std::filesystem;
struct Options {
  fs::path data = "/tmp/quorix-bench";
  bool regenerate = false;
  bool plans = false;
  int runs = 7;
  std::string pragma;  // run on the connection after each open: trying a setting without changing data/
  std::string only;    // a comma-separated list of the figures' groups to run; empty: all
  bool runs_group(const char* group) const {
    if (only.empty()) return true;
    const std::string wanted = "," + only + ",";
    return wanted.find("," + std::string(group) + ",") != std::string::npos;
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// One figure: the median in `unit` (values are in seconds), the spread of the runs, and the aim if any.
void report(const char* what, const std::vector<double>& secs, const char* unit, double aim = 0) {
  const double scale = std::strcmp(unit, "s") == 0 ? 1 : std::strcmp(unit, "ms") == 0 ? 1e3 : 1e6;
  const double med = median(secs) * scale;
  std::printf("  %-54s %10.3f %-2s", what, med, unit);
  if (secs.size() > 1) {
    std::printf("  [%.3f .. %.3f, %zu runs]", *std::min_element(secs.begin(), secs.end()) * scale,
                *std::max_element(secs.begin(), secs.end()) * scale, secs.size());
  }
  if (aim > 0) std::printf("  aim < %g %s: %s", aim, unit, med < aim ? "met" : "MISSED");
  std::printf("\n");
}

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "quorix_bench: %s\n", what.c_str());
  std::exit(1);
}

using Buffers = RecordBufferSet;

// The six files opened as the program opens them at start: a new DataFiles with the start-up checks.
std::unique_ptr<DataFiles> open_files(const Options& opt, Buffers& buf) {
  auto files = std::make_unique<DataFiles>(opt.data, buf.refs());
  OpenStatus st = open_or_create_all(*files);
  if (st.result != OpenResult::kOpened) die(opt.data.string() + ": " + st.error);
  if (!opt.pragma.empty()) {
    char* err = nullptr;
    if (sqlite3_exec(files->db().handle(), opt.pragma.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      die("--pragma: " + std::string(err ? err : "failed"));
    }
  }
  return files;
}

void check(Rc rc, RecordFileBase& f, const char* what) {
  if (rc != Rc::kOk) die(std::string(what) + ": " + f.schema().file + ": " + f.error());
}

// ---- data set ----

void remove_data_set(const fs::path& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.find(".DAT") != std::string::npos || name == "QUORIX.CHK") fs::remove(e.path(), ec);
  }
}

void prepare_data_set(const Options& opt, const DataSetShape& shape) {
  std::error_code ec;
  if (opt.regenerate) remove_data_set(opt.data);
  if (fs::exists(opt.data / SecRec::kFile, ec)) {
    std::printf("Data set: %s (existing; --regenerate to build and time it again)\n", opt.data.c_str());
    if (std::string error; !write_settings(opt.data, error)) die("cannot write the settings: " + error);
    return;
  }
  std::printf("Generating the data set in %s ...\n", opt.data.c_str());
  std::fflush(stdout);
  std::string error;
  auto t0 = Clock::now();
  if (!generate_data_set(opt.data, shape, error)) die("generation failed: " + error);
  std::printf("  %-54s %10.3f s\n", "generation time", seconds_since(t0));
}

void print_data_set(const Options& opt, const DataSetShape& shape) {
  Buffers buf;
  auto files = open_files(opt, buf);
  const int64_t expected[] = {shape.securities,    int64_t(shape.securities) * shape.prices_per_security,
                              shape.open_lots,     shape.closed_lots,
                              shape.distributions, shape.brokers};
  uintmax_t total = 0;
  bool shaped = true;
  int i = 0;
  for (FileId id : kOpenOrder) {
    int64_t n = 0;
    check(files->file(id).count(n), files->file(id), "count");
    std::error_code ec;
    const uintmax_t size = fs::file_size(files->path(id), ec);
    total += size;
    shaped = shaped && n == expected[i++];
    std::printf("  %-14s %10lld records %12.1f MiB\n", files->file(id).schema().file.c_str(),
                static_cast<long long>(n), static_cast<double>(size) / (1 << 20));
  }
  std::printf("  %-14s %21s %12.1f MiB\n", "total", "", static_cast<double>(total) / (1 << 20));
  std::vector<int64_t> lots;
  buf.OPN.SYMBOL = kChosenSymbol;
  check(files->opn.positions(1, lots), files->opn, "positions");
  std::printf("  %s has %zu open lots\n", kChosenSymbol, lots.size());
  if (!shaped || static_cast<int>(lots.size()) != shape.chosen_open_lots) {
    die("the data set does not have the expected shape; run with --regenerate");
  }
}

// ---- measurements ----

void bench_open(const Options& opt) {
  std::vector<double> secs;
  for (int r = 0; r < opt.runs; ++r) {
    Buffers buf;
    auto t0 = Clock::now();
    auto files = std::make_unique<DataFiles>(opt.data, buf.refs());
    OpenStatus st = open_or_create_all(*files);
    if (st.result == OpenResult::kOpened && !opt.pragma.empty()) {
      sqlite3_exec(files->db().handle(), opt.pragma.c_str(), nullptr, nullptr, nullptr);
    }
    secs.push_back(seconds_since(t0));
    if (st.result != OpenResult::kOpened) die(st.error);
  }
  report("1. open the six files with the index check", secs, "ms", 200);
}

// The latest price on or before a day, as GET_PRICE finds it: position at (symbol, day) and read backwards.
void bench_price_lookup(const Options& opt, const DataSetShape& shape) {
  constexpr int kLookups = 10000;
  const PriceDays days = price_days(shape);
  uint64_t seed = 12345;
  auto rnd = [&seed](int64_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int64_t>((seed >> 33) % uint64_t(n));
  };
  std::vector<double> batch_means, each;
  int hits = 0, total = 0;
  for (int r = 0; r < opt.runs; ++r) {
    Buffers buf;
    auto files = open_files(opt, buf);  // each batch starts with an empty page cache
    auto t_batch = Clock::now();
    for (int i = 0; i < kLookups; ++i) {
      const std::string symbol = symbol_of(1 + static_cast<int>(rnd(shape.securities)));
      // Now and then a day before the first price: the look-up then meets the previous symbol.
      const Date day = days.first - 20 + static_cast<Date>(rnd(days.last - days.first + 40));
      auto t0 = Clock::now();
      buf.PRC.SYMBOL = symbol;
      buf.PRC.PRICE_DATE = day;
      files->prc.set();
      const bool found = files->prc.previous() == Rc::kOk && buf.PRC.SYMBOL.str() == symbol;
      each.push_back(seconds_since(t0));
      hits += found;
      ++total;
    }
    batch_means.push_back(seconds_since(t_batch) / kLookups);
  }
  report("2. latest price on or before a day (mean per look-up)", batch_means, "us", 20);
  std::printf("  %-54s %10.3f us, p99 %.3f us, max %.3f us; %d of %d found a price\n",
              "   single look-ups: median", median(each) * 1e6, percentile(each, 0.99) * 1e6,
              *std::max_element(each.begin(), each.end()) * 1e6, hits, total);
}

// The chosen security's lots in key order, as a sale or a lot list reads them.
int read_chosen_lots(DataFiles& files, Buffers& buf) {
  buf.OPN = OpnRec{};
  buf.OPN.SYMBOL = kChosenSymbol;
  buf.OPN.DATE = 0;
  files.opn.set();
  int n = 0;
  while (files.opn.next() == Rc::kOk && buf.OPN.SYMBOL.view() == kChosenSymbol) ++n;
  return n;
}

void bench_lots(const Options& opt, const DataSetShape& shape) {
  std::vector<double> first, warm;
  for (int r = 0; r < opt.runs; ++r) {
    Buffers buf;
    auto files = open_files(opt, buf);
    for (int k = 0; k < 4; ++k) {
      auto t0 = Clock::now();
      const int n = read_chosen_lots(*files, buf);
      (k == 0 ? first : warm).push_back(seconds_since(t0));
      if (n != shape.chosen_open_lots) die("read " + std::to_string(n) + " lots of " + kChosenSymbol);
    }
  }
  report("3. the 1,000 lots of S0001 in key order, after open", first, "ms", 2);
  report("   the same, read again (pages cached)", warm, "ms", 2);
}

// Seconds of CPU the process has used, in user and system mode.
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// An SQLite counter of the connection over every file, reset as it is read.
int64_t take_status(Database& db, int op) {
  int cur = 0, high = 0;
  sqlite3_db_status(db.handle(), op, &cur, &high, 1);
  return cur;
}

// Rewrites every record at `pos` in one bulk group; `change` alters a record so that applying it twice
// restores the record, and an even number of runs leaves the data set as it was. Below the times, what the
// page cache did in the last run: the pages read from the files, the pages written to them (spilled ones
// among them), and the journal's size before the commit.
template <class R>
void bench_rewrite(const Options& opt, const char* what, RecordFile<R>& file, const std::vector<int64_t>& pos,
                   Database& db, const std::function<void(R&)>& change) {
  std::vector<double> secs, commits, cpu;
  const int runs = opt.runs % 2 ? opt.runs + 1 : opt.runs;
  const fs::path journal = opt.data / (file.schema().file + "-journal");
  int64_t misses = 0, writes = 0, spills = 0;
  uintmax_t journal_bytes = 0;
  for (int r = 0; r < runs; ++r) {
    for (int op : {SQLITE_DBSTATUS_CACHE_MISS, SQLITE_DBSTATUS_CACHE_WRITE, SQLITE_DBSTATUS_CACHE_SPILL})
      take_status(db, op);
    const double cpu0 = cpu_seconds();
    auto t0 = Clock::now();
    Bulk bulk(db);
    if (!bulk.ok()) die("cannot begin a savepoint");
    check(file.rewrite(pos, change), file, "rewrite");
    auto t_commit = Clock::now();
    std::error_code ec;
    journal_bytes = fs::file_size(journal, ec);
    if (ec) journal_bytes = 0;
    if (const std::string e = bulk.commit(); !e.empty()) die("commit: " + e);
    commits.push_back(seconds_since(t_commit));
    secs.push_back(seconds_since(t0));
    cpu.push_back(cpu_seconds() - cpu0);
    misses = take_status(db, SQLITE_DBSTATUS_CACHE_MISS);
    writes = take_status(db, SQLITE_DBSTATUS_CACHE_WRITE);
    spills = take_status(db, SQLITE_DBSTATUS_CACHE_SPILL);
  }
  report(what, secs, "ms");
  report("     of which the commit", commits, "ms");
  report("     CPU time (user and system)", cpu, "ms");
  std::vector<double> per_row;
  for (double s : secs) per_row.push_back(s / static_cast<double>(pos.size()));
  report("     per record", per_row, "us");
  std::printf("       pages read %lld, written %lld (spilled %lld), journal %.1f MiB\n",
              static_cast<long long>(misses), static_cast<long long>(writes), static_cast<long long>(spills),
              static_cast<double>(journal_bytes) / (1024.0 * 1024.0));
}

void bench_rewrites(const Options& opt, const DataSetShape& shape) {
  constexpr size_t kRecords = 100000;
  Buffers buf;
  auto files = open_files(opt, buf);

  // Prices of the first 100 securities, as a split adjusts a price history.
  std::vector<int64_t> prices, some;
  auto t0 = Clock::now();
  for (int s = 1; s <= shape.securities && prices.size() < kRecords; ++s) {
    buf.PRC.SYMBOL = symbol_of(s);
    check(files->prc.positions(1, some), files->prc, "positions");
    prices.insert(prices.end(), some.begin(), some.end());
  }
  const double collect = seconds_since(t0);
  prices.resize(std::min(prices.size(), kRecords));
  std::printf("  %-54s %10.3f ms  (%zu positions)\n", "4. collect the positions of 100 securities' prices",
              collect * 1e3, prices.size());
  bench_rewrite<PrcRec>(opt, "   rewrite 100,000 prices in one bulk group", files->prc, prices, files->db(),
                        [](PrcRec& p) { p.PRICE = Price::from_units(p.PRICE.units() ^ 1); });
  std::vector<PrcRec> rows;
  for (int64_t p : prices) rows.push_back(files->prc.find_at(p).record);
  const std::vector<double> inserts = time_bound_inserts(opt.data, rows, opt.runs);
  report("   SQLite's bound INSERT of the same prices, one txn", inserts, "ms");
  std::vector<double> per_row;
  for (double s : inserts) per_row.push_back(s / static_cast<double>(rows.size()));
  report("     per record", per_row, "us");

  std::vector<int64_t> dists;
  for (int s = 1; s <= shape.securities && dists.size() < kRecords; ++s) {
    buf.DIS.SYMBOL = symbol_of(s);
    check(files->dis.positions(1, some), files->dis, "positions");
    dists.insert(dists.end(), some.begin(), some.end());
  }
  dists.resize(std::min(dists.size(), kRecords));
  bench_rewrite<DisRec>(opt, "   rewrite 100,000 distributions in one bulk group", files->dis, dists,
                        files->db(), [](DisRec& d) { d.AMT = Money::from_units(d.AMT.units() ^ 1); });
}

// Logging off: every add is its own transaction, committed and synced to disk before add() returns.
void bench_single_add(const Options& opt, const DataSetShape& shape) {
  constexpr int kAdds = 50;
  Buffers buf;
  auto files = open_files(opt, buf);
  std::vector<double> secs;
  std::vector<int64_t> added;
  for (int i = 0; i < kAdds; ++i) {
    buf.OPN = OpnRec{};
    buf.OPN.SYMBOL = symbol_of(shape.securities);
    buf.OPN.DATE = shape.last_date - i;
    buf.OPN.SHARES = Shares::whole(10);
    buf.OPN.PRICE = Price::whole(25);
    buf.OPN.AMT = Money::whole(250);
    buf.OPN.NOTES = "BENCH";
    auto t0 = Clock::now();
    check(files->opn.add(), files->opn, "add");
    secs.push_back(seconds_since(t0));
    added.push_back(files->opn.position());
  }
  report("5. add one lot, logging off (own commit + fsync)", secs, "ms");
  Bulk bulk(files->db());  // take them out again, so the data set stays as generated
  for (int64_t p : added) check(files->opn.erase(p), files->opn, "erase");
  bulk.commit();
}

// The query plan of every statement the record files prepare for the figures above, after running each
// operation once (the writes inside a savepoint that is rolled back).
void print_plans(const Options& opt) {
  Buffers buf;
  auto files = open_files(opt, buf);
  buf.PRC.SYMBOL = kChosenSymbol;
  buf.PRC.PRICE_DATE = kMaxDate;
  files->prc.set();
  files->prc.previous();
  read_chosen_lots(*files, buf);
  std::vector<int64_t> pos;
  files->prc.positions(1, pos);
  {
    Bulk undone(files->db());
    files->prc.get(pos.at(0));
    files->prc.put();
    files->opn.add();
    files->opn.erase();
  }
  sqlite3* db = files->db().handle();
  std::printf("\nQuery plans of the record files' statements:\n");
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
    std::printf("  %s\n", sqlite3_sql(s));
    sqlite3_stmt* eqp = nullptr;
    const std::string sql = std::string("EXPLAIN QUERY PLAN ") + sqlite3_sql(s);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &eqp, nullptr) != SQLITE_OK) continue;
    while (sqlite3_step(eqp) == SQLITE_ROW) {
      std::printf("      %s\n", reinterpret_cast<const char*>(sqlite3_column_text(eqp, 3)));
    }
    sqlite3_finalize(eqp);
  }
}

Options parse(int argc, char** argv) {
  Options opt;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--data" && i + 1 < argc) {
      opt.data = argv[++i];
    } else if (a == "--regenerate") {
      opt.regenerate = true;
    } else if (a == "--plans") {
      opt.plans = true;
    } else if (a == "--pragma" && i + 1 < argc) {
      opt.pragma = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      opt.only = argv[++i];
    } else if (a == "--runs" && i + 1 < argc) {
      opt.runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(
          stderr,
          "usage: quorix_bench [--data DIR] [--regenerate] [--runs N] [--plans]\n"
          "  --data DIR     the data set's folder (default /tmp/quorix-bench); generated when it has\n"
          "                 no SECURITY.DAT\n"
          "  --regenerate   remove the data files there and generate them again\n"
          "  --runs N       runs per figure (default 7); the median is reported\n"
          "  --plans        print the query plan of every statement the record files prepared\n"
          "  --pragma SQL   run SQL on the connection after each open (to try a setting)\n"
          "  --only GROUPS  run only these groups of figures, comma-separated: open, prices, lots,\n"
          "                 rewrites, add, purchases, sales, price-list, charts, maintenance, logs,\n"
          "                 reports, tax, commands, import, statement\n");
      std::exit(2);
    }
  }
  return opt;
}

}  // namespace
}  // namespace quorix::bench

int main(int argc, char** argv) {
  using namespace quorix::bench;
  const Options opt = parse(argc, argv);
  const DataSetShape shape;
  std::printf("quorix_bench (%s build): SQLite %s, %d run(s) per figure, medians\n", QUORIX_BUILD_TYPE,
              sqlite3_libversion(), opt.runs);
  if (std::string(QUORIX_BUILD_TYPE) != "Release")
    std::printf("warning: figures are meant for a Release build\n");
  if (!opt.pragma.empty()) std::printf("after each open: %s\n", opt.pragma.c_str());
  prepare_data_set(opt, shape);
  print_data_set(opt, shape);
  std::printf("\nFigures (warm OS file cache; each 'after open' run uses a new DataFiles object):\n");
  if (opt.runs_group("open")) bench_open(opt);
  if (opt.runs_group("prices")) bench_price_lookup(opt, shape);
  if (opt.runs_group("lots")) bench_lots(opt, shape);
  if (opt.runs_group("rewrites")) bench_rewrites(opt, shape);
  if (opt.runs_group("add")) bench_single_add(opt, shape);
  if (opt.runs_group("purchases")) bench_purchases(opt.data, opt.runs);
  if (opt.runs_group("sales")) bench_sales(opt.data, std::min(opt.runs, 3));
  if (opt.runs_group("price-list")) bench_price_list(opt.data, opt.runs);
  if (opt.runs_group("charts")) bench_charts(opt.data, opt.runs);
  if (opt.runs_group("maintenance")) bench_maintenance(opt.data);
  if (opt.runs_group("logs")) bench_log_page(opt.data, opt.runs);
  if (opt.runs_group("reports")) bench_reports(opt.data);
  if (opt.runs_group("tax")) bench_tax_and_portfolio(opt.data, shape.busy_year, opt.runs);
  if (opt.runs_group("commands")) bench_commands(opt.data, shape.busy_year, std::min(opt.runs, 5));
  if (opt.runs_group("import")) bench_import_against_load(opt.data, opt.runs);
  if (opt.runs_group("statement")) bench_statement(opt.data, opt.runs);
  if (opt.plans) print_plans(opt);
  return 0;
}
