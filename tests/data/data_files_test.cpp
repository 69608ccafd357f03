#include "data/data_files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/as_other_user.h"
#include "support/data_fixture.h"

namespace quorix {
namespace {

namespace fs = std::filesystem;
using test::Buffers;
using test::read_file;
using test::TempDir;
using test::write_file;

class DataFilesTest : public ::testing::Test {
 protected:
  std::unique_ptr<DataFiles> make() { return std::make_unique<DataFiles>(dir.path(), buf.refs()); }

  // A data set of six files with `lots` open lots of "A".
  void populate(int lots) {
    auto f = make();
    ASSERT_EQ(open_or_create_all(*f).result, OpenResult::kOpened);
    Bulk bulk(f->db());
    for (int i = 0; i < lots; ++i) {
      buf.OPN = OpnRec{};
      buf.OPN.SYMBOL = "A";
      buf.OPN.DATE = 1000 + i % 50;
      buf.OPN.NOTES = "lot " + std::to_string(i);
      ASSERT_EQ(f->opn.add(), Rc::kOk);
    }
    ASSERT_EQ(bulk.commit(), "");
  }

  // Notes of every open lot in key order, or the error met.
  std::string lots_in_key_order(DataFiles& f) {
    std::string out;
    f.opn.set_start();
    Rc rc;
    while ((rc = f.opn.next()) == Rc::kOk) out += buf.OPN.NOTES.str() + "|";
    return rc == Rc::kEnd ? out : "error: " + f.opn.error();
  }

  void sql(const fs::path& file, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  std::vector<int> pages_of(const fs::path& file, const std::string& name) {
    std::vector<int> pages;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) pages.push_back(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return pages;
  }

  void scribble_pages(const fs::path& file, const std::vector<int>& pages) {
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    std::mt19937 rng(7);
    for (int p : pages) {
      std::string junk(4096, '\0');
      for (char& c : junk) c = static_cast<char>(rng());
      io.seekp(static_cast<std::streamoff>(p - 1) * 4096);
      io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
  }

  TempDir dir;
  Buffers buf;
};

TEST_F(DataFilesTest, EmptyFolderCreatesEveryFileThenOpensThem) {
  auto f = make();
  for (FileId id : kOpenOrder) {
    EXPECT_EQ(f->open(id).result, OpenResult::kNotFound);
    OpenStatus st = f->create(id);
    ASSERT_EQ(st.result, OpenResult::kOpened) << st.error;
  }
  f.reset();
  EXPECT_FALSE(fs::exists(dir / "SECURITY.DAT-journal"));
  f = make();
  for (FileId id : kOpenOrder) EXPECT_EQ(f->open(id).result, OpenResult::kOpened);
  int64_t n = -1;
  EXPECT_EQ(f->brk.count(n), Rc::kOk);
  EXPECT_EQ(n, 0);
}

TEST_F(DataFilesTest, MissingIndexIsRebuiltFromTheRecords) {
  populate(200);
  std::string before;
  {
    auto f = make();
    ASSERT_EQ(open_or_create_all(*f).result, OpenResult::kOpened);
    before = lots_in_key_order(*f);
  }
  sql(dir / "OPEN.DAT", "DROP INDEX open_lot_key");
  auto f = make();
  ASSERT_EQ(f->open(FileId::kSec).result, OpenResult::kOpened);
  ASSERT_EQ(f->open(FileId::kPrc).result, OpenResult::kOpened);
  OpenStatus st = f->open(FileId::kOpn);
  EXPECT_EQ(st.result, OpenResult::kRebuild) << st.error;
  ASSERT_EQ(f->rebuild(FileId::kOpn).result, OpenResult::kOpened);
  EXPECT_EQ(lots_in_key_order(*f), before);
}

TEST_F(DataFilesTest, FailedRebuildGivesItsCauseAndLeavesTheFileAsItWas) {
  {
    auto f = make();
    ASSERT_EQ(open_or_create_all(*f).result, OpenResult::kOpened);
    buf.BRK = BrkRec{};
    buf.BRK.NAME = "Big Broker";
    ASSERT_EQ(f->brk.add(), Rc::kOk);
  }
  // Without its index the file takes a second record of the same key, so the unique index cannot come back.
  sql(dir / "BROKER.DAT", "DROP INDEX broker_key; INSERT INTO broker (NAME) VALUES ('Big Broker')");
  const std::string before = read_file(dir / "BROKER.DAT");
  auto f = make();
  for (FileId id : kOpenOrder) {
    if (id != FileId::kBrk) {
      ASSERT_EQ(f->open(id).result, OpenResult::kOpened);
    }
  }
  ASSERT_EQ(f->open(FileId::kBrk).result, OpenResult::kRebuild);
  const OpenStatus st = f->rebuild(FileId::kBrk);
  EXPECT_EQ(st.result, OpenResult::kError);
  EXPECT_NE(st.error.find("UNIQUE constraint failed"), std::string::npos) << st.error;
  f.reset();
  EXPECT_EQ(read_file(dir / "BROKER.DAT"), before);
}

TEST_F(DataFilesTest, DamagedIndexPagesAreRebuiltByCopyingTheRecords) {
  populate(3000);
  std::string before;
  int64_t last_pos = 0;
  {
    auto f = make();
    ASSERT_EQ(open_or_create_all(*f).result, OpenResult::kOpened);
    before = lots_in_key_order(*f);
    f->opn.set_end();
    f->opn.previous();
    last_pos = f->opn.position();
  }
  std::vector<int> pages = pages_of(dir / "OPEN.DAT", "open_lot_key");
  ASSERT_FALSE(pages.empty());
  scribble_pages(dir / "OPEN.DAT", pages);

  // A normal start checks the schema only; the first walk along the key meets the damage, and the next start
  // reads every page, finds the records intact and asks for the index to be rebuilt.
  {
    auto f = make();
    ASSERT_EQ(open_or_create_all(*f).result, OpenResult::kOpened);
    EXPECT_EQ(lots_in_key_order(*f).rfind("error: OPEN.DAT is damaged", 0), 0u);
  }
  auto f = make();
  f->open(FileId::kSec);
  f->open(FileId::kPrc);
  OpenStatus st = f->open(FileId::kOpn);
  ASSERT_EQ(st.result, OpenResult::kRebuild) << st.error;
  st = f->rebuild(FileId::kOpn);
  ASSERT_EQ(st.result, OpenResult::kOpened) << st.error;
  EXPECT_EQ(lots_in_key_order(*f), before);
  ASSERT_EQ(f->opn.get(last_pos), Rc::kOk);  // positions survive the copy
  buf.OPN.SYMBOL = "B";
  ASSERT_EQ(f->opn.add(), Rc::kOk);
  EXPECT_GT(f->opn.position(), last_pos);
}

// The splits in SECURITY.DAT, in key order, as "symbol date old new|".
std::string splits_of(DataFiles& f) {
  std::string out;
  const Rc rc = f.spl.scan([&](const SplRec& s, int64_t) {
    out += s.SYMBOL.str() + " " + std::to_string(s.DATE) + " " + s.OLD_SHARES.to_string() + " " +
           s.NEW_SHARES.to_string() + "|";
    return true;
  });
  return rc == Rc::kOk ? out : "error: " + f.spl.error();
}

long long user_version(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
  const long long v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return v;
}

// A SECURITY.DAT from before the splits were recorded gains their table once, with each security it holds
// marked as having unrecorded splits before the day of the upgrade.
TEST_F(DataFilesTest, AnOlderSecurityFileGainsTheSplitTableWithItsSecuritiesMarked) {
  {
    auto f = make();
    ASSERT_EQ(open_or_create_all(*f).result, OpenResult::kOpened);
    for (const char* symbol : {"B", "A"}) {
      buf.SEC = SecRec{};
      buf.SEC.SYMBOL = symbol;
      ASSERT_EQ(f->sec.add(), Rc::kOk);
    }
  }
  EXPECT_EQ(user_version(dir / "SECURITY.DAT"), kSchemaVersion);
  sql(dir / "SECURITY.DAT", "DROP TABLE split; DROP TABLE booked; PRAGMA user_version=1");
  for (int start = 0; start < 2; ++start) {
    auto f = make();
    f->today = [start] { return 5000 + start; };
    const OpenStatus st = open_or_create_all(*f);
    ASSERT_EQ(st.result, OpenResult::kOpened) << st.error;
    EXPECT_EQ(splits_of(*f), "A 5000 0.0 0.0|B 5000 0.0 0.0|") << "start " << start;
  }
  EXPECT_EQ(user_version(dir / "SECURITY.DAT"), kSchemaVersion);
}

// The booked statement transactions: a file of the version before them gains their table, empty; a file of
// their version without it is damaged and left as it is.
TEST_F(DataFilesTest, AnOlderSecurityFileGainsTheBookedTableAndACurrentOneMustHaveIt) {
  {
    auto f = make();
    ASSERT_EQ(open_or_create_all(*f).result, OpenResult::kOpened);
    f->FIT = FitRec{"broker 123", "T-1", 700};
    ASSERT_EQ(f->fit.add(), Rc::kOk);
    EXPECT_EQ(f->fit.add(), Rc::kDuplicate);
  }
  const std::string good = read_file(dir / "SECURITY.DAT");
  sql(dir / "SECURITY.DAT", "DROP TABLE booked; PRAGMA user_version=2");
  {
    auto f = make();
    const OpenStatus st = open_or_create_all(*f);
    ASSERT_EQ(st.result, OpenResult::kOpened) << st.error;
    int64_t n = -1;
    EXPECT_EQ(f->fit.count(n), Rc::kOk);
    EXPECT_EQ(n, 0);
  }
  EXPECT_EQ(user_version(dir / "SECURITY.DAT"), kSchemaVersion);
  write_file(dir / "SECURITY.DAT", good);
  sql(dir / "SECURITY.DAT", "DROP TABLE booked");
  const std::string bytes = read_file(dir / "SECURITY.DAT");
  auto f = make();
  const OpenStatus st = f->open(FileId::kSec);
  EXPECT_EQ(st.result, OpenResult::kError);
  EXPECT_EQ(st.error, "SECURITY.DAT is damaged: its table booked is missing or altered");
  f.reset();
  EXPECT_EQ(read_file(dir / "SECURITY.DAT"), bytes);
}

TEST_F(DataFilesTest, TheSplitTableIsCheckedAndRebuiltWithTheSecurities) {
  {
    auto f = make();
    ASSERT_EQ(open_or_create_all(*f).result, OpenResult::kOpened);
    EXPECT_EQ(splits_of(*f), "");
    f->SPL = SplRec{"A", 700, SplitRatio::whole(1), SplitRatio::whole(2)};
    ASSERT_EQ(f->spl.add(), Rc::kOk);
  }
  const std::string good = read_file(dir / "SECURITY.DAT");
  struct Case {
    const char* what;
    const char* damage;
    OpenResult result;
  } cases[] = {
      {"index dropped", "DROP INDEX split_key", OpenResult::kRebuild},
      {"table dropped", "DROP TABLE split", OpenResult::kError},
      {"table altered", "ALTER TABLE split ADD COLUMN extra INTEGER", OpenResult::kError},
  };
  for (const Case& c : cases) {
    write_file(dir / "SECURITY.DAT", good);
    sql(dir / "SECURITY.DAT", c.damage);
    const std::string bytes = read_file(dir / "SECURITY.DAT");
    auto f = make();
    OpenStatus st = f->open(FileId::kSec);
    ASSERT_EQ(st.result, c.result) << c.what << ": " << st.error;
    if (c.result == OpenResult::kError) {
      EXPECT_EQ(st.error, "SECURITY.DAT is damaged: its table split is missing or altered") << c.what;
      f.reset();
      EXPECT_EQ(read_file(dir / "SECURITY.DAT"), bytes) << c.what;
      continue;
    }
    st = f->rebuild(FileId::kSec);
    ASSERT_EQ(st.result, OpenResult::kOpened) << st.error;
    EXPECT_EQ(splits_of(*f), "A 700 1.0 2.0|");
  }
}

// The copy that replaces a file with damaged index pages carries the splits and the file's version with it.
TEST_F(DataFilesTest, DamagedSplitIndexPagesAreRebuiltByCopyingEveryTable) {
  std::string before;
  {
    auto f = make();
    ASSERT_EQ(open_or_create_all(*f).result, OpenResult::kOpened);
    Bulk bulk(f->db());
    buf.SEC = SecRec{};
    buf.SEC.SYMBOL = "A";
    ASSERT_EQ(f->sec.add(), Rc::kOk);
    for (int i = 0; i < 3000; ++i) {
      f->SPL = SplRec{"A", 1000 + i % 50, SplitRatio::whole(1), SplitRatio::whole(1 + i % 9)};
      ASSERT_EQ(f->spl.add(), Rc::kOk);
    }
    ASSERT_EQ(bulk.commit(), "");
    before = splits_of(*f);
  }
  const std::vector<int> pages = pages_of(dir / "SECURITY.DAT", "split_key");
  ASSERT_FALSE(pages.empty());
  scribble_pages(dir / "SECURITY.DAT", pages);
  write_file(dir / "QUORIX.CHK", "");  // the next start reads every page
  auto f = make();
  OpenStatus st = f->open(FileId::kSec);
  ASSERT_EQ(st.result, OpenResult::kRebuild) << st.error;
  st = f->rebuild(FileId::kSec);
  ASSERT_EQ(st.result, OpenResult::kOpened) << st.error;
  EXPECT_EQ(splits_of(*f), before);
  int64_t securities = 0;
  EXPECT_EQ(f->sec.count(securities), Rc::kOk);
  EXPECT_EQ(securities, 1);
  f.reset();
  EXPECT_EQ(user_version(dir / "SECURITY.DAT"), kSchemaVersion);
}

TEST_F(DataFilesTest, DamagedRecordsAreAnErrorNotARebuild) {
  populate(3000);
  std::vector<int> pages = pages_of(dir / "OPEN.DAT", "open_lot");
  ASSERT_GT(pages.size(), 2u);
  scribble_pages(dir / "OPEN.DAT", {pages[pages.size() / 2]});
  std::string bytes = read_file(dir / "OPEN.DAT");
  // After an unclean end every page is read; a leftover journal says the run did not end cleanly.
  write_file(dir / "OPEN.DAT-journal", "");
  auto f = make();
  f->open(FileId::kSec);
  f->open(FileId::kPrc);
  OpenStatus st = f->open(FileId::kOpn);
  EXPECT_EQ(st.result, OpenResult::kError);
  EXPECT_NE(st.error.find("OPEN.DAT is damaged"), std::string::npos) << st.error;
  EXPECT_EQ(read_file(dir / "OPEN.DAT"), bytes);
}

// The journals an unclean end leaves (emptied, or with a zeroed header) are not hot: after the one start that
// reads every page because of them, the next start is a normal one; a new unclean end brings the check back.
TEST_F(DataFilesTest, EveryPageIsReadOnceAfterAnUncleanEndNotAtEveryStart) {
  populate(10);
  const std::string zeroed(600, '\0');
  auto opens_with_full_check = [&] {
    auto f = make();
    EXPECT_EQ(open_or_create_all(*f).result, OpenResult::kOpened);
    return f->full_check();
  };
  write_file(dir / "SECURITY.DAT-journal", "");
  write_file(dir / "OPEN.DAT-journal", "");
  write_file(dir / "CLOSE.DAT-journal", zeroed);
  EXPECT_TRUE(opens_with_full_check());
  EXPECT_FALSE(opens_with_full_check());
  EXPECT_FALSE(fs::exists(dir / "SECURITY.DAT-journal"));
  EXPECT_EQ(read_file(dir / "CLOSE.DAT-journal"), zeroed);  // never deleted: only what is empty goes

  write_file(dir / "DISTR.DAT-journal", "");
  EXPECT_TRUE(opens_with_full_check());
  write_file(dir / "CLOSE.DAT-journal", zeroed + zeroed);
  EXPECT_TRUE(opens_with_full_check());
  EXPECT_FALSE(opens_with_full_check());
}

// A price history written before it kept what stored each price: it gains the field, blank (typed) in every
// record, and the current version; one that claims the current version without the field, or a newer one,
// is refused and left as it was.
TEST_F(DataFilesTest, AFileOfAnEarlierVersionGainsTheFieldsAddedSince) {
  {
    auto f = make();
    ASSERT_EQ(open_or_create_all(*f).result, OpenResult::kOpened);
    for (int d = 1; d <= 3; ++d) {
      buf.PRC = PrcRec{"A", d, Price::whole(d), "B"};
      ASSERT_EQ(f->prc.add(), Rc::kOk);
    }
  }
  const fs::path prc = dir / "PRC_HST.DAT";
  const auto version = [&] {
    sqlite3* db = nullptr;
    sqlite3_open(prc.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
    sqlite3_step(s);
    const int v = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
  };
  sql(prc, "ALTER TABLE price DROP COLUMN STORED_BY; PRAGMA user_version=1");
  {
    auto f = make();
    const OpenStatus st = open_or_create_all(*f);
    ASSERT_EQ(st.result, OpenResult::kOpened) << st.error;
    std::string read;
    f->prc.set_start();
    while (f->prc.next() == Rc::kOk) {
      read += std::to_string(f->prc.position()) + ":" + buf.PRC.PRICE.to_string() + ":" +
              buf.PRC.STORED_BY.str() + "|";
    }
    EXPECT_EQ(read, "1:1.0000:|2:2.0000:|3:3.0000:|");
  }
  EXPECT_EQ(version(), kSchemaVersion);

  const struct {
    std::string change;
    const char* error;
  } refused[] = {
      {"PRAGMA user_version=99", "PRC_HST.DAT was written by a newer version of QUORIX"},
      {"PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; ALTER TABLE price DROP COLUMN STORED_BY",
       "PRC_HST.DAT is damaged: its table of records is missing or altered"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.change);
    sql(prc, c.change);
    const std::string bytes = read_file(prc);
    auto f = make();
    ASSERT_EQ(f->open(FileId::kSec).result, OpenResult::kOpened);
    const OpenStatus st = f->open(FileId::kPrc);
    EXPECT_EQ(st.result, OpenResult::kError);
    EXPECT_EQ(st.error, c.error);
    f.reset();
    EXPECT_EQ(read_file(prc), bytes);
  }
}

TEST_F(DataFilesTest, FilesThatAreNotOursAreReportedAndLeftUntouched) {
  populate(10);
  std::string good = read_file(dir / "OPEN.DAT");
  std::mt19937 rng(3);
  std::string random(8192, '\0');
  for (char& c : random) c = static_cast<char>(rng());
  struct Case {
    const char* what;
    std::string bytes;  // empty with `foreign` means another program's database
    bool foreign;
    const char* expect;
  } cases[] = {
      {"zero length", "", false, "OPEN.DAT is empty (0 bytes): not a QUORIX data file"},
      {"random bytes", random, false, "OPEN.DAT is not a QUORIX data file"},
      {"text file", "just some text\n", false, "OPEN.DAT is not a QUORIX data file"},
      {"truncated", good.substr(0, 50), false, "OPEN.DAT is damaged"},
      {"half the pages", good.substr(0, good.size() / 2), false, "OPEN.DAT is damaged"},
      {"another program's database", "", true,
       "OPEN.DAT is not a QUORIX data file (another program's database)"},
  };
  for (const Case& c : cases) {
    fs::remove(dir / "OPEN.DAT");
    if (c.foreign) {
      sql(dir / "OPEN.DAT", "CREATE TABLE notes(x); INSERT INTO notes VALUES (1)");
    } else {
      write_file(dir / "OPEN.DAT", c.bytes);
    }
    std::string bytes = read_file(dir / "OPEN.DAT");
    auto f = make();
    ASSERT_EQ(f->open(FileId::kSec).result, OpenResult::kOpened);
    OpenStatus st = f->open(FileId::kOpn);
    EXPECT_EQ(st.result, OpenResult::kError) << c.what;
    EXPECT_EQ(st.error.rfind(c.expect, 0), 0u) << c.what << ": " << st.error;
    f.reset();
    EXPECT_EQ(read_file(dir / "OPEN.DAT"), bytes) << c.what;
  }
  fs::remove(dir / "OPEN.DAT");
  fs::create_directory(dir / "OPEN.DAT");
  auto f = make();
  EXPECT_EQ(f->open(FileId::kOpn).error, "OPEN.DAT is a folder, not a data file");
}

TEST_F(DataFilesTest, ASecondCopyInTheSameFolderIsRefused) {
  populate(1);
  auto first = make();
  ASSERT_EQ(open_or_create_all(*first).result, OpenResult::kOpened);
  Buffers other;
  DataFiles second(dir.path(), other.refs());
  OpenStatus st = second.open(FileId::kSec);
  EXPECT_EQ(st.result, OpenResult::kError);
  EXPECT_TRUE(st.locked);
  EXPECT_EQ(st.error, "SECURITY.DAT is in use: QUORIX is already running in this folder");
  first.reset();
  EXPECT_EQ(second.open(FileId::kSec).result, OpenResult::kOpened);
}

TEST_F(DataFilesTest, AnotherProcessHoldingTheFolderIsSeenBeforeAnythingIsTouched) {
  populate(1);
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    Buffers b;
    DataFiles f(dir.path(), b.refs());
    char c = open_or_create_all(f).result == OpenResult::kOpened ? 'y' : 'n';
    ssize_t w = ::write(ready[1], &c, 1);
    ssize_t r = ::read(done[0], &c, 1);  // hold the files until the parent has looked
    ::_exit(w == 1 && r >= 0 ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_TRUE(folder_in_use(dir.path()));
  OpenStatus st = make()->open(FileId::kSec);
  EXPECT_TRUE(st.locked) << st.error;
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_FALSE(folder_in_use(dir.path()));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// Files opened to read only share the folder with other readers and keep a copy that writes out, with the
// lock file and without it (a read-only folder may have none).
TEST_F(DataFilesTest, ReadersShareTheFolderAndKeepAWriterOut) {
  populate(3);
  for (const bool lock_file : {true, false}) {
    SCOPED_TRACE(lock_file ? "with the lock file" : "without it");
    if (!lock_file) fs::remove(dir / "QUORIX.LCK");
    Buffers b1, b2, b3;
    DataFiles first(dir.path(), b1.refs(), true), second(dir.path(), b2.refs(), true);
    ASSERT_EQ(open_or_create_all(first).result, OpenResult::kOpened);
    EXPECT_FALSE(folder_in_use(dir.path(), true));
    const OpenStatus st = open_or_create_all(second);
    ASSERT_EQ(st.result, OpenResult::kOpened) << st.error;
    int64_t lots = 0;
    EXPECT_EQ(first.opn.count(lots), Rc::kOk);
    EXPECT_EQ(lots, 3);
    if (lock_file) {
      EXPECT_TRUE(folder_in_use(dir.path()));
    }
    DataFiles writer(dir.path(), b3.refs());
    EXPECT_TRUE(open_or_create_all(writer).locked);
    writer.close();
    first.close();
    second.close();
  }
  EXPECT_FALSE(folder_in_use(dir.path()));
  EXPECT_EQ(open_or_create_all(*make()).result, OpenResult::kOpened);
}

// Two copies started at the same moment, as the program starts: the probe, then every file. Each trial, one
// opens and the other is told the folder is in use.
TEST_F(DataFilesTest, OfTwoCopiesStartedAtOnceExactlyOneOpens) {
  populate(1);
  constexpr int kTrials = 24;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    int go[2], told[2], done[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t pids[2];
    for (pid_t& pid : pids) {
      pid = ::fork();
      if (pid == 0) {
        ::close(done[1]);  // else the parent's close would not end the wait below
        char c = 0;
        bool ok = ::read(go[0], &c, 1) == 1;
        Buffers b;
        DataFiles f(dir.path(), b.refs());
        OpenStatus st;
        if (folder_in_use(dir.path())) {
          c = 'u';
        } else {
          st = open_or_create_all(f);
          c = st.result == OpenResult::kOpened ? 'y' : st.locked ? 'u' : 'n';
        }
        ok = ::write(told[1], &c, 1) == 1 && ok;
        ok = ::read(done[0], &c, 1) >= 0 && ok;  // holds the files until both have answered
        ::_exit(ok ? 0 : 1);
      }
    }
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    std::string answers(2, '?');
    for (char& a : answers) ASSERT_EQ(::read(told[0], &a, 1), 1);
    ::close(done[1]);
    for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, "uy");
    for (int fd : {go[0], go[1], told[0], told[1], done[0]}) ::close(fd);
  }
}

// With no room to write (a child whose files may not grow), the data still opens to be looked at.
TEST_F(DataFilesTest, StartingNeedsNoRoomToWrite) {
  populate(1);
  auto f = make();
  ASSERT_EQ(open_or_create_all(*f).result, OpenResult::kOpened);
  f.reset();  // the folder lock file exists from here on
  int answer[2];
  ASSERT_EQ(::pipe(answer), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
    Buffers b;
    DataFiles g(dir.path(), b.refs());
    const std::string error = open_or_create_all(g).error;
    const bool ok = ::write(answer[1], error.data(), error.size()) == static_cast<ssize_t>(error.size());
    ::_exit(ok ? 0 : 1);
  }
  ::close(answer[1]);
  std::string error;
  char c;
  while (::read(answer[0], &c, 1) == 1) error += c;
  ::close(answer[0]);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(error, "");
}

// A journal whose commit was interrupted names its super-journal by full path; after the folder is moved that
// path is gone, and opening would take the save for finished in some files only.
TEST_F(DataFilesTest, AFolderMovedAfterAnInterruptedCommitIsNotOpened) {
  populate(1);
  auto journal_naming = [](const std::string& super) {
    std::string tail = std::string(4, '\0') + super;
    const uint32_t n = static_cast<uint32_t>(super.size());
    tail += {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
             static_cast<char>(n)};
    tail += std::string(4, '\0');
    tail += "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
    return std::string(512, '\0') + tail;
  };
  write_file(dir / "SECURITY.DAT-mj0A1B2C3D", "super");
  write_file(dir / "OPEN.DAT-journal", journal_naming("/old/place/SECURITY.DAT-mj0A1B2C3D"));
  std::string bytes = read_file(dir / "SECURITY.DAT");
  EXPECT_EQ(moved_after_interrupted_commit(dir.path()).rfind("OPEN.DAT has an interrupted save", 0), 0u);
  auto f = make();
  OpenStatus st = f->open(FileId::kSec);
  EXPECT_EQ(st.result, OpenResult::kError);
  EXPECT_NE(st.error.find("move this folder back to /old/place"), std::string::npos) << st.error;
  EXPECT_EQ(read_file(dir / "SECURITY.DAT"), bytes);

  // Where the super-journal still is, nothing moved.
  write_file(dir / "OPEN.DAT-journal", journal_naming((dir / "SECURITY.DAT-mj0A1B2C3D").string()));
  EXPECT_EQ(moved_after_interrupted_commit(dir.path()), "");
}

TEST_F(DataFilesTest, ReadOnlyFolderAndUnreadableFileAreReported) {
  populate(1);
  std::string bytes = read_file(dir / "OPEN.DAT");
  fs::remove(dir / "CLOSE.DAT");
  ::chmod((dir / "OPEN.DAT").c_str(), 0666);  // writable itself, in a folder that is not
  ::chmod(dir.path().c_str(), 0555);
  std::string text = test::run_as_ordinary_user([&] {
    Buffers b;
    DataFiles f(dir.path(), b.refs());
    return f.open(FileId::kOpn).error;
  });
  EXPECT_EQ(text.rfind("OPEN.DAT cannot be changed: the folder is read-only", 0), 0u) << text;
  text = test::run_as_ordinary_user([&] {
    Buffers b;
    DataFiles f(dir.path(), b.refs());
    return f.open(FileId::kCls).result == OpenResult::kNotFound ? f.create(FileId::kCls).error : "found";
  });
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(text.rfind("CLOSE.DAT cannot be created: the folder is read-only", 0), 0u) << text;

  auto open_error = [&](mode_t mode) {
    ::chmod((dir / "OPEN.DAT").c_str(), mode);
    std::string e = test::run_as_ordinary_user([&] {
      Buffers b;
      DataFiles f(dir.path(), b.refs());
      return f.open(FileId::kOpn).error;
    });
    ::chmod((dir / "OPEN.DAT").c_str(), 0644);
    return e;
  };
  ::chmod(dir.path().c_str(), 0777);
  EXPECT_EQ(open_error(0), "OPEN.DAT cannot be opened: Permission denied");
  EXPECT_EQ(open_error(0444), "OPEN.DAT is read-only: Permission denied");
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(read_file(dir / "OPEN.DAT"), bytes);
}

}  // namespace
}  // namespace quorix
