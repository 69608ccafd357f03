// A child process changes records in all six files inside a logged transaction and dies by SIGKILL at a
// random one of its writes, or at a chosen point of its commit. After the start-up rollback every file must
// hold one whole generation: the one before the transaction, or (only when the kill came after the commit had
// begun) the one after it; and "QUORIX.TX" must be gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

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
    return bulk.commit().empty();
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

// The child's SQLite files, through a VFS wrapped around the default one that counts the changes the commit
// makes to the disk (a file created, written, truncated, synced or deleted) and dies just before the chosen
// one: a kill lands at a known point of the commit, however fast the machine.
namespace killing_vfs {
sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods methods;
bool counting = false;
int changes = 0;
int kill_at = 0;  // 0: never

void change() {
  if (counting && ++changes == kill_at) ::raise(SIGKILL);
}
sqlite3_file* inner(sqlite3_file* f) {
  return f + 1;  // the default VFS's file follows ours
}

void install(int kill_at_change) {
  kill_at = kill_at_change;
  real_vfs = sqlite3_vfs_find(nullptr);
  methods.iVersion = 1;  // no shared memory or memory mapping: the files use rollback journals
  methods.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
  methods.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
    return inner(f)->pMethods->xRead(inner(f), p, n, off);
  };
  methods.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    change();
    return inner(f)->pMethods->xWrite(inner(f), p, n, off);
  };
  methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
    change();
    return inner(f)->pMethods->xTruncate(inner(f), size);
  };
  methods.xSync = [](sqlite3_file* f, int flags) {
    change();
    return inner(f)->pMethods->xSync(inner(f), flags);
  };
  methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
    return inner(f)->pMethods->xFileSize(inner(f), size);
  };
  methods.xLock = [](sqlite3_file* f, int lock) { return inner(f)->pMethods->xLock(inner(f), lock); };
  methods.xUnlock = [](sqlite3_file* f, int lock) { return inner(f)->pMethods->xUnlock(inner(f), lock); };
  methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
  };
  methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
  };
  methods.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
  methods.xDeviceCharacteristics = [](sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
  };
  vfs = *real_vfs;
  vfs.pNext = nullptr;
  vfs.zName = "quorix-crash";
  vfs.szOsFile = static_cast<int>(sizeof(sqlite3_file)) + real_vfs->szOsFile;
  vfs.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    if (flags & SQLITE_OPEN_CREATE) change();
    inner(f)->pMethods = nullptr;
    const int rc = real_vfs->xOpen(real_vfs, name, inner(f), flags, out_flags);
    f->pMethods = inner(f)->pMethods ? &methods : nullptr;
    return rc;
  };
  vfs.xDelete = [](sqlite3_vfs*, const char* name, int sync_dir) {
    change();
    return real_vfs->xDelete(real_vfs, name, sync_dir);
  };
  sqlite3_vfs_register(&vfs, 1);
}
}  // namespace killing_vfs

// The child: open, begin, rewrite everything, say "C" on the pipe, commit, say "D" and how many changes to
// the disk the commit made. It dies at its write number `kill_at_write`, or just before the commit's change
// to the disk number `kill_at_change` (when not 0).
[[noreturn]] void run_child(const fs::path& dir, int gen, int out, int kill_at_write, int kill_at_change) {
  killing_vfs::install(kill_at_change);
  Buffers b;
  DataFiles files(dir, b.refs());
  Generations g(files, b, kill_at_write);
  bool ok = open_or_create_all(files).result == OpenResult::kOpened && rollback_logged_tx(files).ok &&
            begin_logged_tx(files).ok && g.advance(gen);
  if (ok && ::write(out, "C", 1) == 1) {
    killing_vfs::counting = true;
    ok = commit_logged_tx(files).ok;
    killing_vfs::counting = false;
  }
  const std::string done = std::string("D").append(std::to_string(killing_vfs::changes));
  if (ok && ::write(out, done.data(), done.size()) != static_cast<ssize_t>(done.size())) ok = false;
  ::_exit(ok ? 0 : 3);
}

struct Trial {
  bool commit_begun = false;
  bool finished = false;
  int commit_changes = 0;  // of a finished commit
};

Trial run_trial(const fs::path& dir, int gen, int kill_at_write, int kill_at_change) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    run_child(dir, gen, fds[1], kill_at_write, kill_at_change);
  }
  ::close(fds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::string said;
  char buf[64];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, n);
  ::close(fds[0]);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child failed on its own";
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
  Trial t;
  t.commit_begun = said.starts_with("C");
  t.finished = said.starts_with("CD");
  if (t.finished) t.commit_changes = std::stoi(said.substr(2));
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
  // A first transaction commits whole and tells how many changes to the disk a commit makes.
  const Trial first = run_trial(dir.path(), 0, -1, 0);
  ASSERT_TRUE(first.finished);
  const int commit_changes = first.commit_changes;
  ASSERT_GT(commit_changes, 0);
  std::mt19937 rng(20261220);
  int gen = 1, kills_before_commit = 0, undone_in_commit = 0, kept_in_commit = 0, finished = 0;
  const int trials = 200;
  for (int i = 0; i < trials; ++i) {
    // Even trials die at a random write of the transaction; odd ones just before a change the commit makes to
    // the disk, swept from its first to one past its last (that trial finishes).
    const bool in_commit = i % 2 == 1;
    const int kill_at_write = in_commit ? -1 : 1 + static_cast<int>(rng() % kWritesPerTransaction);
    const int kill_at_change = in_commit ? 1 + (i / 2) * commit_changes / (trials / 2 - 1) : 0;
    Trial t = run_trial(dir.path(), gen, kill_at_write, kill_at_change);
    DataFiles files(dir.path(), b.refs());
    OpenStatus st = open_or_create_all(files);
    ASSERT_EQ(st.result, OpenResult::kOpened) << "trial " << i << ": " << st.error;
    ASSERT_TRUE(rollback_logged_tx(files).ok);
    EXPECT_FALSE(tx_log_exists(dir.path())) << "trial " << i;
    const int now = Generations(files, b).check();
    ASSERT_GE(now, 0) << "trial " << i << ": a file is torn or the files disagree";
    if (now == gen + 1) {
      ASSERT_TRUE(t.commit_begun) << "trial " << i << ": changes kept although the commit never began";
    } else {
      ASSERT_EQ(now, gen) << "trial " << i;
      ASSERT_FALSE(t.finished) << "trial " << i << ": a finished commit was lost";
    }
    if (t.finished) {
      ++finished;
    } else if (!t.commit_begun) {
      ++kills_before_commit;
    } else {
      ++(now == gen ? undone_in_commit : kept_in_commit);
    }
    gen = now;
  }
  RecordProperty("kills_before_commit", kills_before_commit);
  RecordProperty("undone_in_commit", undone_in_commit);
  RecordProperty("kept_in_commit", kept_in_commit);
  std::printf(
      "crash trials: %d, killed before the commit %d, killed during the commit %d (%d undone, %d kept), "
      "finished %d; a commit makes %d changes to the disk\n",
      trials, kills_before_commit, undone_in_commit + kept_in_commit, undone_in_commit, kept_in_commit,
      finished, commit_changes);
  EXPECT_EQ(kills_before_commit, trials / 2);
  // Kills on both sides of the commit point: the changes undone in every file, or kept in every file.
  EXPECT_GT(undone_in_commit, 0);
  EXPECT_GT(kept_in_commit, 0);
  EXPECT_GT(finished, 0);
}

}  // namespace
}  // namespace quorix
