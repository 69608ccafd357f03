/*
 * Times the real program as a child process and prints figures 17 to 19. The trades are made up in
 * memory as CSV text, written to a work folder beside the data folder, and read from there by the
 * child. bench_commands takes the large import and then the worksheet command;
 * bench_import_against_load sets a smaller import against time_plain_load on the same rows.
 * Emptying folders stays outside the timed span, and a negative time from run_program means the
 * run has no figure.
 */
#include "bench/import_bench.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/load_baseline.h"
#include "bench/timing.h"

extern char** environ;

namespace quorix::bench {

namespace fs = std::filesystem;

double run_program(const std::vector<std::string>& args) {
  // argv holds bare pointers into bin and copy, so both must stay alive and unchanged until
  // posix_spawn has returned. The arguments are copied because argv wants writable char pointers
  // and args is const.
  std::vector<char*> argv;
  // QUORIX_BENCH_PROGRAM runs another build of the program (an older one, side by side) in its place.
  const char* other = std::getenv("QUORIX_BENCH_PROGRAM");
  // An empty variable counts as unset. posix_spawn does not search PATH, so the value has to be a
  // path to the program.
  std::string bin = other && *other ? other : QUORIX_BIN;
  argv.push_back(bin.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only descriptor 1 is redirected; the child's error messages still reach the bench's standard
  // error.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto t0 = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  const double s = seconds_since(t0);
  // A child ended by a signal or with an exit code other than 0 gives -1, so the short time of an
  // early failure cannot pass for a fast run.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

namespace {

struct Trades {
  std::string csv;
  int buys = 0, sells = 0, distributions = 0;
};

// 100,000 trades over 300 stocks (100 each under FIFO, LIFO and MIN) from 2010 on, about 40 a day: buys,
// sales of up to half the shares held, dividends.
Trades make_trades(int count) {
  Trades t;
  std::mt19937_64 rng(20101231);
  auto between = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
  t.csv = "kind,symbol,date,shares,price,amount,commission,name,type,method,broker,ira,distribution_type\n";
  t.csv += "broker,,,,,,,Bench Brokerage,,,,,\n";
  constexpr int kSecurities = 300;
  // Dealt out in turn by s % 3: T000 gets FIFO, T001 LIFO, T002 MIN, T003 FIFO again.
  const char* methods[] = {"FIFO", "LIFO", "MIN"};
  char line[256];
  for (int s = 0; s < kSecurities; ++s) {
    std::snprintf(line, sizeof line, "security,T%03d,,,,,,Trade %03d Inc,S,%s,Bench Brokerage,N,\n", s, s,
                  methods[s % 3]);
    t.csv += line;
  }
  std::vector<int64_t> held(kSecurities, 0);  // whole shares
  int day = 0;
  for (int i = 0; i < count; ++i) {
    if (i % 40 == 0) ++day;
    // A calendar of 12 months of 20 days keeps the dates valid and rising. Day 1 is 2010-01-02,
    // day 240 is 2011-01-01, and day 2500, the last of 100,000 trades, is 2020-06-01.
    const int y = 2010 + day / 240, m = 1 + (day % 240) / 20, d = 1 + day % 20;
    const int s = static_cast<int>(between(0, kSecurities - 1));
    const int64_t roll = between(0, 99);
    // A sale takes at most half of the holding, so a security once bought never falls back to
    // zero: from 5 shares at most 2 go and 3 stay. With 1 share a roll under 30 becomes a
    // dividend, and with none it becomes a buy.
    if (roll < 30 && held[s] >= 2) {
      const int64_t shares = between(1, held[s] / 2);
      held[s] -= shares;
      std::snprintf(line, sizeof line, "sell,T%03d,%04d-%02d-%02d,%lld,%lld.%02lld,,%lld.00,,,,,,\n", s, y, m,
                    d, static_cast<long long>(shares), static_cast<long long>(between(5, 200)),
                    static_cast<long long>(between(0, 99)), static_cast<long long>(between(0, 20)));
      ++t.sells;
    } else if (roll < 40 && held[s] > 0) {
      std::snprintf(line, sizeof line, "distribution,T%03d,%04d-%02d-%02d,,,%lld.%02lld,,,,,,,DIV\n", s, y, m,
                    d, static_cast<long long>(between(1, 500)), static_cast<long long>(between(0, 99)));
      ++t.distributions;
    } else {
      const int64_t shares = between(1, 200);
      held[s] += shares;
      std::snprintf(line, sizeof line, "buy,T%03d,%04d-%02d-%02d,%lld,%lld.%02lld,,%lld.00,,,,,,\n", s, y, m,
                    d, static_cast<long long>(shares), static_cast<long long>(between(5, 200)),
                    static_cast<long long>(between(0, 99)), static_cast<long long>(between(0, 20)));
      ++t.buys;
    }
    t.csv += line;
  }
  return t;
}

}  // namespace

void bench_commands(const fs::path& data, int busy_year, int runs) {
  // 17. The import, each run into a new empty folder.
  constexpr int kTrades = 100000;
  const Trades trades = make_trades(kTrades);
  const fs::path work = data.string() + "-import";
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work / "folder", ec);
  const fs::path csv = work / "trades.csv";
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the child opens it.
  std::ofstream(csv, std::ios::binary) << trades.csv;
  std::vector<double> secs;
  // Imports are capped at three: with runs at 10 there are 3 imports and 10 worksheets.
  const int import_runs = std::min(runs, 3);
  for (int i = 0; i < import_runs; ++i) {
    fs::remove_all(work / "folder", ec);
    fs::create_directories(work / "folder", ec);
    const double s = run_program({"import", csv.string(), "--data", (work / "folder").string()});
    // One failed import drops figure 17 and leaves the function, so figure 18 is not taken either.
    if (s < 0) {
      std::printf("  17. the import failed\n");
      fs::remove_all(work, ec);
      return;
    }
    secs.push_back(s);
  }
  const double med = median(secs);
  std::printf("  %-54s %10.3f s   [%d runs] (%d buys, %d sales, %d dividends)\n",
              "17. quorix import of 100,000 trades, empty folder", med, import_runs, trades.buys,
              trades.sells, trades.distributions);
  std::printf("  %-54s %10.3f ms\n", "    per trade", med * 1000 / kTrades);

  // 18. The worksheet as a command: the program started, the folder opened, the text written, the end.
  const std::string year = std::to_string(busy_year);
  secs.clear();
  for (int i = 0; i < runs; ++i) {
    // The text goes to standard output, the child's /dev/null: --output takes regular files only.
    const double s = run_program({"report", "schedule-d", "--year", year, "--data", data.string()});
    if (s < 0) {
      std::printf("  18. quorix report schedule-d failed\n");
      return;
    }
    secs.push_back(s);
  }
  std::printf("  %-54s %10.3f ms  [%d runs]\n", "18. quorix report schedule-d of the busy year",
              median(secs) * 1000, runs);
}

void bench_import_against_load(const fs::path& data, int runs) {
  // 19. The import of 10,000 trades beside the plain load of the rows it left, in the same run.
  const fs::path work = data.string() + "-import";
  const fs::path csv = work / "trades.csv";
  std::error_code ec;
  fs::remove_all(work, ec);
  constexpr int kFew = 10000;
  const Trades few = make_trades(kFew);
  fs::create_directories(work, ec);
  std::ofstream(csv, std::ios::binary) << few.csv;
  // Each import is followed by a load of what it left, so that both meet the same load of the machine.
  std::vector<double> import_secs, load;
  for (int i = 0; i < runs; ++i) {
    fs::remove_all(work / "folder", ec);
    fs::create_directories(work / "folder", ec);
    const double s = run_program({"import", csv.string(), "--data", (work / "folder").string()});
    // One load per import, hence front() below. The child has ended by now, so its folder can be
    // read as it left it.
    const std::vector<double> l =
        s < 0 ? std::vector<double>() : time_plain_load(work / "folder", work / "load", 1);
    // A failure ends the loop, but the pairs measured before it still give a figure. Both vectors
    // grow together, so they have the same length.
    if (l.empty()) break;
    import_secs.push_back(s);
    load.push_back(l.front());
  }
  if (import_secs.empty() || load.empty()) {
    std::printf("  19. the import of 10,000 trades or its plain load failed\n");
  } else {
    // Medians of 120 ms and 100 ms give 1.20 x, which is met; exactly 1.5 counts as missed.
    const double ratio = median(import_secs) / median(load);
    std::printf("  %-54s %10.1f ms  [%.1f .. %.1f, %zu runs]\n",
                "19. quorix import of 10,000 trades, empty folder", median(import_secs) * 1000,
                *std::min_element(import_secs.begin(), import_secs.end()) * 1000,
                *std::max_element(import_secs.begin(), import_secs.end()) * 1000, import_secs.size());
    std::printf("  %-54s %10.1f ms  [%.1f .. %.1f, %zu runs]\n", "    the plain load of the rows it left",
                median(load) * 1000, *std::min_element(load.begin(), load.end()) * 1000,
                *std::max_element(load.begin(), load.end()) * 1000, load.size());
    std::printf("  %-54s %10.2f x   aim < 1.5 x: %s\n", "    the import against the plain load", ratio,
                ratio < 1.5 ? "met" : "MISSED");
  }
  fs::remove_all(work, ec);
}

}  // namespace quorix::bench
