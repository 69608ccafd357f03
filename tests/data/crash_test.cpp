// A child process changes records in all six files inside a logged transaction and is killed with SIGKILL at
// random moments, during its writes and during its commit. After the start-up rollback every file must hold
// one whole generation: the one before the transaction, or (only when the kill came after the commit had
// begun) the one after it; and "QUORIX.TX" must be gone.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "data/transaction.h"
#include "support/data_fixture.h"

namespace quorix {
namespace {

namespace fs = std::filesystem;
using test::Buffers;
using test::TempDir;

constexpr int kRecords = 150;  // base records per file; each transaction rewrites them all

// Every file's records carry the generation that last wrote them: the base records in one field, plus one
// record added per generation (the last three are kept).
class Generations {
 public:
  Generations(DataFiles& f, Buffers& b, int kill_at_write = -1) : f_(f), b_(b), kill_at_(kill_at_write) {}

  bool seed() {
    Bulk bulk(f_.db());
    for (int i = 0; i < kRecords; ++i) {
      const std::string s = std::string("B").append(std::to_string(i));
      b_.SEC = SecRec{};
      b_.SEC.SYMBOL = s;
      b_.PRC = PrcRec{"B", i + 1, {}};
      b_.OPN = OpnRec{};
      b_.OPN.SYMBOL = "B";
      b_.OPN.DATE = i % 7;
      b_.CLS = ClsRec{};
      b_.CLS.SYMBOL = "B";
      b_.DIS = DisRec{};
      b_.DIS.SYMBOL = "B";
      b_.BRK = BrkRec{};
      b_.BRK.NAME = s;
      b_.BRK.ZIP = "0";
      for (FileId id : kOpenOrder) {
        if (f_.file(id).add() != Rc::kOk) return false;
      }
    }
    return bulk.commit() == SQLITE_OK;
  }

  // The transaction from generation g to g + 1.
  bool advance(int g) {
    const int n = g + 1;
    bool ok = true;
    for (FileId id : kOpenOrder) {
      RecordFileBase& file = f_.file(id);
      file.set_start();
      while (ok && file.next() == Rc::kOk) {
        if (!is_base(id)) continue;
        stamp(id, n);
        ok = wrote(file.put());
      }
      add_generation_record(id, n);
      ok = ok && wrote(file.add());
      if (ok && n > 3) {  // drop generation n - 3
        add_generation_record(id, n - 3);
        ok = file.get_by_key() == Rc::kOk && wrote(file.erase());
      }
    }
    return ok;
  }

  // The generation every file holds, or -1 when some file is torn or two files disagree.
  int check() {
    int common = -2;
    for (FileId id : kOpenOrder) {
      RecordFileBase& file = f_.file(id);
      int base_gen = -1, base = 0, extra = 0, max_extra = 0, min_extra = 1 << 30;
      file.set_start();
      Rc rc;
      while ((rc = file.next()) == Rc::kOk) {
        if (is_base(id)) {
          int s = stamp_of(id);
          if (base_gen == -1) base_gen = s;
          if (s != base_gen) return -1;
          ++base;
        } else {
          ++extra;
          max_extra = std::max(max_extra, generation_of(id));
          min_extra = std::min(min_extra, generation_of(id));
        }
      }
      if (rc != Rc::kEnd || base != kRecords) return -1;
      if (base_gen > 0 &&
          (max_extra != base_gen || extra != std::min(base_gen, 3) || min_extra != base_gen - extra + 1)) {
        return -1;
      }
      if (base_gen == 0 && extra != 0) return -1;
      if (common == -2) common = base_gen;
      if (common != base_gen) return -1;
    }
    return common;
  }

 private:
  // Counts the writes; the child dies at the chosen one, in the middle of its transaction.
  bool wrote(Rc rc) {
    if (++writes_ == kill_at_) ::raise(SIGKILL);
    return rc == Rc::kOk;
  }
  bool is_base(FileId id) {
    switch (id) {
      case FileId::kSec:
        return b_.SEC.SYMBOL.str()[0] == 'B';
      case FileId::kPrc:
        return b_.PRC.SYMBOL == "B";
      case FileId::kOpn:
        return b_.OPN.SYMBOL == "B";
      case FileId::kCls:
        return b_.CLS.SYMBOL == "B";
      case FileId::kDis:
        return b_.DIS.SYMBOL == "B";
      case FileId::kBrk:
        return b_.BRK.NAME.str()[0] == 'B';
    }
    return false;
  }
  void stamp(FileId id, int g) {
    switch (id) {
      case FileId::kSec:
        b_.SEC.DCAT_SEL_FLG = g;
        break;
      case FileId::kPrc:
        b_.PRC.PRICE = Price::from_units(g);
        break;
      case FileId::kOpn:
        b_.OPN.SHARES = Shares::from_units(g);
        break;
      case FileId::kCls:
        b_.CLS.SHARES = Shares::from_units(g);
        break;
      case FileId::kDis:
        b_.DIS.AMT = Money::from_units(g);
        break;
      case FileId::kBrk:
        b_.BRK.ZIP = std::to_string(g);
        break;
    }
  }
  int stamp_of(FileId id) {
    switch (id) {
      case FileId::kSec:
        return b_.SEC.DCAT_SEL_FLG;
      case FileId::kPrc:
        return static_cast<int>(b_.PRC.PRICE.units());
      case FileId::kOpn:
        return static_cast<int>(b_.OPN.SHARES.units());
      case FileId::kCls:
        return static_cast<int>(b_.CLS.SHARES.units());
      case FileId::kDis:
        return static_cast<int>(b_.DIS.AMT.units());
      case FileId::kBrk:
        return std::stoi(b_.BRK.ZIP.str());
    }
    return -1;
  }
  // Generation records: symbol or name "G<g>", date g where the key has one.
  void add_generation_record(FileId id, int g) {
    const std::string s = std::string("G").append(std::to_string(g));
    switch (id) {
      case FileId::kSec:
        b_.SEC = SecRec{}, b_.SEC.SYMBOL = s;
        break;
      case FileId::kPrc:
        b_.PRC = PrcRec{s, g, {}};
        break;
      case FileId::kOpn:
        b_.OPN = OpnRec{}, b_.OPN.SYMBOL = s, b_.OPN.DATE = g;
        break;
      case FileId::kCls:
        b_.CLS = ClsRec{}, b_.CLS.SYMBOL = s, b_.CLS.DATE = g;
        break;
      case FileId::kDis:
        b_.DIS = DisRec{}, b_.DIS.SYMBOL = s, b_.DIS.DATE = g;
        break;
      case FileId::kBrk:
        b_.BRK = BrkRec{}, b_.BRK.NAME = s;
        break;
    }
  }
  int generation_of(FileId id) {
    auto num = [](const std::string& s) { return std::stoi(s.substr(1)); };
    switch (id) {
      case FileId::kSec:
        return num(b_.SEC.SYMBOL.str());
      case FileId::kPrc:
        return num(b_.PRC.SYMBOL.str());
      case FileId::kOpn:
        return num(b_.OPN.SYMBOL.str());
      case FileId::kCls:
        return num(b_.CLS.SYMBOL.str());
      case FileId::kDis:
        return num(b_.DIS.SYMBOL.str());
      case FileId::kBrk:
        return num(b_.BRK.NAME.str());
    }
    return -1;
  }

  DataFiles& f_;
  Buffers& b_;
  int kill_at_;
  int writes_ = 0;
};

constexpr int kWritesPerTransaction = 6 * (kRecords + 1);  // at least: the rewrites and one add per file

// The child: open, begin, rewrite everything, say "C" on the pipe, commit, say "D".
[[noreturn]] void run_child(const fs::path& dir, int gen, int out, int kill_at_write) {
  Buffers b;
  DataFiles files(dir, b.refs());
  Generations g(files, b, kill_at_write);
  bool ok = open_or_create_all(files).result == OpenResult::kOpened && rollback_logged_tx(files).ok &&
            begin_logged_tx(files).ok && g.advance(gen);
  if (ok && ::write(out, "C", 1) == 1) ok = commit_logged_tx(files).ok;
  if (ok && ::write(out, "D", 1) != 1) ok = false;
  ::_exit(ok ? 0 : 3);
}

struct Trial {
  bool commit_begun = false;
  bool finished = false;
};

// Forks the child, which dies at its write number `kill_at_write`, or is killed `delay` after it announced
// its commit.
Trial run_trial(const fs::path& dir, int gen, int kill_at_write, std::chrono::microseconds delay) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    run_child(dir, gen, fds[1], kill_at_write);
  }
  ::close(fds[1]);
  Trial t;
  auto read_byte = [&](int timeout_ms) {
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, timeout_ms) > 0 && ::read(fds[0], &c, 1) == 1) {
      if (c == 'C') t.commit_begun = true;
      if (c == 'D') t.finished = true;
      return true;
    }
    return false;
  };
  if (kill_at_write < 0) {
    while (!t.commit_begun && read_byte(10000)) {
    }
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  while (read_byte(0)) {
  }
  ::close(fds[0]);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child failed on its own";
  }
  return t;
}

TEST(CrashTest, KilledTransactionsLeaveEveryFileWhole) {
  TempDir dir;
  Buffers b;
  {
    DataFiles files(dir.path(), b.refs());
    ASSERT_EQ(open_or_create_all(files).result, OpenResult::kOpened);
    ASSERT_TRUE(Generations(files, b).seed());
  }
  std::mt19937 rng(20261220);
  int gen = 0, kills_before_commit = 0, kills_in_commit = 0, committed = 0, finished = 0;
  const int trials = 200;
  for (int i = 0; i < trials; ++i) {
    // Even trials die at a random write of the transaction; odd ones are killed within a few milliseconds of
    // the start of the commit (some of those finish first).
    const bool in_commit = i % 2 == 1;
    const int kill_at = in_commit ? -1 : 1 + static_cast<int>(rng() % kWritesPerTransaction);
    Trial t = run_trial(dir.path(), gen, kill_at, std::chrono::microseconds(rng() % 8000));
    DataFiles files(dir.path(), b.refs());
    OpenStatus st = open_or_create_all(files);
    ASSERT_EQ(st.result, OpenResult::kOpened) << "trial " << i << ": " << st.error;
    ASSERT_TRUE(rollback_logged_tx(files).ok);
    EXPECT_FALSE(tx_log_exists(dir.path())) << "trial " << i;
    const int now = Generations(files, b).check();
    ASSERT_GE(now, 0) << "trial " << i << ": a file is torn or the files disagree";
    if (now == gen + 1) {
      ASSERT_TRUE(t.commit_begun) << "trial " << i << ": changes kept although the commit never began";
      ++committed;
    } else {
      ASSERT_EQ(now, gen) << "trial " << i;
      ASSERT_FALSE(t.finished) << "trial " << i << ": a finished commit was lost";
    }
    if (!t.finished) ++(t.commit_begun ? kills_in_commit : kills_before_commit);
    finished += t.finished;
    gen = now;
  }
  RecordProperty("kills_before_commit", kills_before_commit);
  RecordProperty("kills_in_commit", kills_in_commit);
  RecordProperty("committed", committed);
  std::printf(
      "crash trials: %d, killed before the commit %d, killed during the commit %d, committed %d "
      "(finished %d)\n",
      trials, kills_before_commit, kills_in_commit, committed, finished);
  EXPECT_EQ(kills_before_commit, trials / 2);
  EXPECT_GT(kills_in_commit, trials / 10);
}

}  // namespace
}  // namespace quorix
