#include "data/data_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "data/chart_summary.h"
#include "data/file_probe.h"
#include "data/folder_files.h"
#include "data/sqlite_util.h"

namespace quorix {
namespace fs = std::filesystem;

namespace {
// Left by a run that met a damaged page: the next start reads every page of every file.
constexpr const char* kCheckMarker = kCheckMarkerFile;
// The leftover journals every page was read after, by name, size and change time: once checked they no
// longer mean that a run ended uncleanly.
constexpr const char* kCheckedJournals = kCheckedJournalsFile;

std::string journal_line(const fs::path& journal) {
  struct stat st {};
  if (::stat(journal.c_str(), &st) != 0) return "";
  return journal.filename().string() + " " + std::to_string(st.st_size) + " " +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// Held by the copy of the program that has the folder, from before its first file is read until its files
// are closed: two copies starting at once settle here, one at a time, before either touches a data file.
constexpr const char* kFolderLock = kFolderLockFile;
// The securities find() keeps between the writes to them (RecordFileBase::keep_records).
constexpr size_t kKeptSecurities = 4096;

// True when another copy holds the folder lock (`shared`: a copy that writes); the file is never created
// here.
bool lock_held_elsewhere(const fs::path& dir, bool shared) {
  const int fd = ::open((dir / kFolderLock).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The super-journal a rollback journal names at its end (empty when none): the full path of the file that
// ties the six files' journals of one commit together.
std::string super_journal_of(const fs::path& journal) {
  std::ifstream in(journal, std::ios::binary);
  if (!in) return "";
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 16) return "";
  unsigned char tail[16];
  in.seekg(size - 16);
  in.read(reinterpret_cast<char*>(tail), 16);
  static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  if (!std::equal(tail + 8, tail + 16, kMagic)) return "";
  const uint32_t len =
      (uint32_t{tail[0]} << 24) | (uint32_t{tail[1]} << 16) | (uint32_t{tail[2]} << 8) | tail[3];
  if (len == 0 || len > 4096 || static_cast<std::streamoff>(len) + 16 > size) return "";
  std::string name(len, '\0');
  in.seekg(size - 16 - len);
  in.read(name.data(), len);
  return in ? name : "";
}
}  // namespace

std::string moved_after_interrupted_commit(const fs::path& dir) {
  std::error_code ec;
  for (FileId id : kOpenOrder) {
    const char* file = file_name(id);
    const std::string super = super_journal_of(dir / (std::string(file) + "-journal"));
    if (super.empty() || fs::exists(super, ec)) continue;
    // The super-journal is not where the journal says, but one of that name is here: the folder moved.
    if (fs::exists(dir / fs::path(super).filename(), ec)) {
      return std::string(file) +
             " has an interrupted save that must be undone in the folder where it was made: "
             "move this folder back to " +
             fs::path(super).parent_path().string() + " and start QUORIX there once";
    }
  }
  return "";
}

namespace {
struct FileNames {
  FileId id;
  const char* schema;
  const char* file;
};
constexpr FileNames kNames[] = {
    {FileId::kSec, "main", SecRec::kFile}, {FileId::kPrc, "prc", PrcRec::kFile},
    {FileId::kOpn, "opn", OpnRec::kFile},  {FileId::kCls, "cls", ClsRec::kFile},
    {FileId::kDis, "dis", DisRec::kFile},  {FileId::kBrk, "brk", BrkRec::kFile},
};
static_assert(kNames[static_cast<int>(FileId::kBrk)].id == FileId::kBrk, "one row per file, in FileId order");
}  // namespace

std::vector<Schema> tables_beside(FileId id) {
  if (id != FileId::kSec) return {};
  Schema splits = schema_of<SplRec>();
  splits.since_version = kSplitsVersion;
  Schema booked = schema_of<FitRec>();
  booked.since_version = kBookedVersion;
  return {splits, booked};
}

const char* schema_name(FileId id) {
  return kNames[static_cast<int>(id)].schema;
}
const char* file_name(FileId id) {
  return kNames[static_cast<int>(id)].file;
}

DataFiles::DataFiles(fs::path dir, RecordBuffers b, bool read_only)
    : sec(b.SEC),
      prc(b.PRC),
      opn(b.OPN),
      cls(b.CLS),
      dis(b.DIS),
      brk(b.BRK),
      dir_(std::move(dir)),
      read_only_(read_only) {}

DataFiles::~DataFiles() {
  close();
}

RecordFileBase& DataFiles::file(FileId id) {
  switch (id) {
    case FileId::kSec:
      return sec;
    case FileId::kPrc:
      return prc;
    case FileId::kOpn:
      return opn;
    case FileId::kCls:
      return cls;
    case FileId::kDis:
      return dis;
    case FileId::kBrk:
      return brk;
  }
  return sec;
}

bool DataFiles::hold_folder() {
  if (lock_fd_ >= 0) return true;
  if (read_only_) {
    // A shared hold keeps a copy that writes out; without the lock file SQLite's shared locks do.
    const int fd = ::open((dir_ / kFolderLock).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
      const bool held = errno == EWOULDBLOCK;
      ::close(fd);
      return !held;
    }
    lock_fd_ = fd;
    return true;
  }
  const int fd = ::open((dir_ / kFolderLock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // Without the lock file (a read-only folder, no room for it) SQLite's own locks still keep a second copy
  // out; only the tie between two starts at once is lost.
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
  }
  lock_fd_ = fd;
  return true;
}

OpenStatus DataFiles::in_use(FileId id) {
  return OpenStatus{OpenResult::kError,
                    std::string(file_name(id)) + " is in use: QUORIX is already running in this folder",
                    true};
}

OpenStatus DataFiles::open(FileId id) {
  if (!hold_folder()) return in_use(id);
  if (!checked_start_) {
    // A rollback journal left beside a file, or the damage marker, means the last run did not end cleanly.
    checked_start_ = true;
    std::error_code ec;
    moved_ = moved_after_interrupted_commit(dir_);
    full_check_ = fs::exists(dir_ / kCheckMarker, ec);
    const std::string checked = read_text(dir_ / kCheckedJournals);
    for (FileId f : kOpenOrder) {
      const fs::path journal = path(f).string() + "-journal";
      if (!fs::exists(journal, ec)) continue;
      full_check_ = full_check_ || checked.find(journal_line(journal) + "\n") == std::string::npos;
    }
  }
  if (file(id).is_open()) return {};
  // Opening anything would let SQLite take the moved journals for finished ones and tear the files apart.
  if (!moved_.empty()) return OpenStatus{OpenResult::kError, moved_};
  // A file of an earlier version first gains the fields added since; one only read is left as it is.
  if (OpenStatus up = read_only_ ? OpenStatus{} : upgrade_file(path(id), file(id).schema());
      up.result != OpenResult::kOpened)
    return up;
  OpenStatus st = probe_file(path(id), file(id).schema(), full_check_, read_only_, tables_beside(id));
  if (st.result != OpenResult::kOpened) return st;
  return join(id);
}

OpenStatus DataFiles::create(FileId id) {
  if (read_only_) return OpenStatus{OpenResult::kError, std::string(file_name(id)) + " not found"};
  if (!hold_folder()) return in_use(id);
  OpenStatus st = create_file(path(id), file(id).schema(), tables_beside(id));
  if (st.result != OpenResult::kOpened) return st;
  return join(id);
}

OpenStatus DataFiles::rebuild(FileId id) {
  if (read_only_) {
    return OpenStatus{
        OpenResult::kError,
        std::string(file_name(id)) + ": index must be rebuilt, which needs a folder that may be written"};
  }
  if (!hold_folder()) return in_use(id);
  OpenStatus st = rebuild_file(path(id), file(id).schema(), tables_beside(id));
  if (st.result != OpenResult::kOpened) return st;
  return join(id);
}

OpenStatus DataFiles::join(FileId id) {
  std::string error;
  int rc = SQLITE_OK;
  if (!db_.is_open()) {
    // SECURITY.DAT is the main database; when it could not be opened the others still open, around an
    // in-memory stand-in.
    rc = db_.open(id == FileId::kSec ? path(id).string() : "", error, read_only_);
    if (rc == SQLITE_OK && id != FileId::kSec) rc = db_.attach(path(id).string(), schema_name(id), error);
  } else if (id == FileId::kSec) {
    return OpenStatus{OpenResult::kError, "SECURITY.DAT must be opened first"};
  } else {
    rc = db_.attach(path(id).string(), schema_name(id), error);
  }
  if (rc == SQLITE_OK) rc = db_.lock_all(file_name(id), schema_name(id), error);
  if (rc != SQLITE_OK) {
    if (id == FileId::kSec) db_.close();
    return OpenStatus{OpenResult::kError, error, (rc & 0xff) == SQLITE_BUSY};
  }
  if (id == FileId::kSec) {
    if (OpenStatus st = add_split_table(); st.result != OpenResult::kOpened) {
      db_.close();
      return st;
    }
    if (OpenStatus st = add_booked_table(); st.result != OpenResult::kOpened) {
      db_.close();
      return st;
    }
    spl.attach(&db_, schema_name(id));
    chart_marks_ = 0;
    fit.attach(&db_, schema_name(id));
    // Every entry reads its security, often several times, and a batch comes back to the same few.
    sec.keep_records(kKeptSecurities);
  }
  // The summary's stale marks, made at the first open of an older file or when one was lost; a file only
  // read that lacks them leaves the summary unread.
  bool intact = false;
  if (const int marks = keep_chart_marks(db_.handle(), id, read_only_, intact, error); marks != SQLITE_OK) {
    OpenStatus failed{OpenResult::kError, error, (marks & 0xff) == SQLITE_BUSY};
    if (id == FileId::kSec) db_.close();
    return failed;
  }
  if (intact) chart_marks_ |= 1u << static_cast<int>(id);
  file(id).attach(&db_, schema_name(id));

  bool all = true;
  for (FileId f : kOpenOrder) all = all && file(f).is_open();
  if (all && !read_only_) {
    remove_orphan_journals();
    if (full_check_) note_checked_journals();
    std::error_code ec;
    fs::remove(dir_ / kCheckMarker, ec);
  }
  return {};
}

// A SECURITY.DAT from before the splits were recorded gains their table. Each security filed then gets the
// row that marks today as the day its splits began to be recorded, and the file its new version, in the same
// transaction: an interrupted start leaves the file as it was, to be upgraded at the next.
OpenStatus DataFiles::add_split_table() {
  sqlite3* db = db_.handle();
  int rc = SQLITE_OK;
  const Schema splits = tables_beside(FileId::kSec).front();
  if (main_has_table(db, splits.table, rc) || rc != SQLITE_OK) {
    if (rc == SQLITE_OK) return {};
    return OpenStatus{OpenResult::kError, describe_sqlite_error(db, rc, SecRec::kFile)};
  }
  rc = exec_sql(db, "BEGIN; " + splits.create_table_sql("main") + "; " + splits.create_index_sql("main"));
  if (rc == SQLITE_OK) {  // the statement is finished before the commit
    Stmt mark(db, "INSERT INTO main." + splits.table +
                      " (SYMBOL, DATE, OLD_SHARES, NEW_SHARES) SELECT SYMBOL, ?1, 0, 0 FROM main." +
                      SecRec::kTable);
    rc = mark.prepare_rc();
    if (rc == SQLITE_OK) {
      sqlite3_bind_int64(mark.get(), 1, today());
      rc = sqlite3_step(mark.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
    }
  }
  if (rc == SQLITE_OK) rc = exec_sql(db, "PRAGMA main.user_version=" + std::to_string(kSplitsVersion));
  if (rc == SQLITE_OK) rc = exec_sql(db, "COMMIT");
  if (rc == SQLITE_OK) return {};
  OpenStatus failed{OpenResult::kError, describe_sqlite_error(db, rc, SecRec::kFile)};
  exec_sql(db, "ROLLBACK");
  return failed;
}

// A SECURITY.DAT from before the import booked statement transactions gains their table, empty, and the file
// its new version, in one transaction. A file only read is left as it is: nothing there reads the table.
OpenStatus DataFiles::add_booked_table() {
  sqlite3* db = db_.handle();
  int rc = SQLITE_OK;
  const Schema booked = tables_beside(FileId::kSec).back();
  if (main_has_table(db, booked.table, rc) || rc != SQLITE_OK || read_only_) {
    if (rc == SQLITE_OK) return {};
    return OpenStatus{OpenResult::kError, describe_sqlite_error(db, rc, SecRec::kFile)};
  }
  rc = exec_sql(db, "BEGIN; " + booked.create_table_sql("main") + "; " + booked.create_index_sql("main") +
                        "; PRAGMA main.user_version=" + std::to_string(kBookedVersion) + "; COMMIT");
  if (rc == SQLITE_OK) return {};
  OpenStatus failed{OpenResult::kError, describe_sqlite_error(db, rc, SecRec::kFile)};
  exec_sql(db, "ROLLBACK");
  return failed;
}

// Every file was read (a hot journal is rolled back and deleted at its file's first read) and checked, under
// the exclusive locks. A zero-length journal is never hot and goes; a non-empty one is only noted, so the
// next start does not read every page again because of it. Nothing is lost when the note cannot be written.
void DataFiles::note_checked_journals() {
  // A journal this connection has written may still be open in it, so none is touched after a write.
  if (sqlite3_total_changes(db_.handle()) != 0) return;
  std::error_code ec;
  std::string lines;
  for (FileId f : kOpenOrder) {
    const fs::path journal = path(f).string() + "-journal";
    const auto size = fs::file_size(journal, ec);
    if (ec) continue;
    if (size == 0 && fs::remove(journal, ec)) continue;
    lines += journal_line(journal) + "\n";
  }
  const fs::path note = dir_ / kCheckedJournals;
  if (lines.empty()) {
    fs::remove(note, ec);
    return;
  }
  std::ofstream out(note, std::ios::binary | std::ios::trunc);
  out << lines;
  out.close();
  if (!out) fs::remove(note, ec);
}

// Super-journals of commits that finished or never began; once every file has been read under the exclusive
// locks no journal can still name one.
void DataFiles::remove_orphan_journals() {
  std::error_code ec;
  const std::string prefix = "SECURITY.DAT-mj";
  for (const auto& e : fs::directory_iterator(dir_, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0) fs::remove(e.path(), ec);
  }
}

bool DataFiles::chart_summary_kept() const {
  unsigned want = 0;
  for (FileId f : kOpenOrder) {
    if (holds_chart_marks(f)) want |= 1u << static_cast<int>(f);
  }
  return db_.is_open() && (chart_marks_ & want) == want;
}

OpenStatus open_or_create_all(DataFiles& files) {
  for (FileId id : kOpenOrder) {
    OpenStatus st = files.open(id);
    if (st.result == OpenResult::kNotFound) st = files.create(id);
    if (st.result == OpenResult::kRebuild) st = files.rebuild(id);
    if (st.result != OpenResult::kOpened) return st;
  }
  return {};
}

bool folder_writable(const fs::path& dir) {
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return false;
  for (FileId id : kOpenOrder) {
    const fs::path p = dir / file_name(id);
    if (::access(p.c_str(), F_OK) == 0 && ::access(p.c_str(), W_OK) != 0) return false;
  }
  return true;
}

bool folder_in_use(const fs::path& dir, bool to_read) {
  if (lock_held_elsewhere(dir, to_read)) return true;
  // A copy holding the files without the folder lock (it could not create the lock file).
  const fs::path p = dir / SecRec::kFile;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return false;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 0);
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(db);
  return (rc & 0xff) == SQLITE_BUSY;
}

void DataFiles::close() {
  if (db_.damage_seen() && !read_only_) {
    std::ofstream(dir_ / kCheckMarker) << "A damaged page was met; the next start checks every file.\n";
  }
  db_.close();
  checked_start_ = false;
  chart_marks_ = 0;
  // The lock file stays: removing it could let a starting copy lock a name that is already gone.
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

}  // namespace quorix
