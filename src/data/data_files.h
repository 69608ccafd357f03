// The six data files of a folder, opened into one connection in the order the start-up shows them, and the
// splits and the booked statement transactions kept in SECURITY.DAT.
//
// open() tells a missing file (kNotFound: create it) and a file whose index must be rebuilt (kRebuild) apart
// from every other failure (kError with a clear text; nothing is written to such a file). A file is ours when
// it is an SQLite database with our application id and schema; a zero-length file, random bytes, another
// program's database or a truncated file is not.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/database.h"
#include "data/date.h"
#include "data/record_file.h"
#include "data/records.h"

namespace quorix {

enum class FileId { kSec, kPrc, kOpn, kCls, kDis, kBrk };
inline constexpr FileId kOpenOrder[] = {FileId::kSec, FileId::kPrc, FileId::kOpn,
                                        FileId::kCls, FileId::kDis, FileId::kBrk};
inline constexpr int kFileCount = 6;

enum class OpenResult { kOpened, kNotFound, kRebuild, kError };
struct OpenStatus {
  OpenResult result = OpenResult::kOpened;
  std::string error;    // the text for the stop prompt
  bool locked = false;  // another copy of the program has the folder
};

inline constexpr int kApplicationId = 0x51524958;  // "QRIX" in the SQLite header
// 2: the price history keeps what stored each price (PrcRec::STORED_BY); SECURITY.DAT holds the splits.
// 3: SECURITY.DAT holds the ids of the statement transactions the import booked.
// 4: the portfolio value's monthly summary in SECURITY.DAT, the stale marks beside the records it is worked
//    out from (chart_summary.h).
inline constexpr int kSchemaVersion = 4;
// The version from which SECURITY.DAT holds the splits beside the securities.
inline constexpr int kSplitsVersion = 2;
// The version from which SECURITY.DAT holds the booked statement transactions.
inline constexpr int kBookedVersion = 3;

// The record buffers the files read into and write from; they live in the App and outlast the files.
struct RecordBuffers {
  SecRec& SEC;
  PrcRec& PRC;
  OpnRec& OPN;
  ClsRec& CLS;
  DisRec& DIS;
  BrkRec& BRK;
};

// A set of the six buffers of its own, for tools and tests that have no App.
struct RecordBufferSet {
  SecRec SEC;
  PrcRec PRC;
  OpnRec OPN;
  ClsRec CLS;
  DisRec DIS;
  BrkRec BRK;
  RecordBuffers refs() { return RecordBuffers{SEC, PRC, OPN, CLS, DIS, BRK}; }
};

class DataFiles {
 public:
  // `read_only`: the files are only read (a command in a folder it may not write): nothing is created,
  // rebuilt, recovered or removed, and the locks are shared, so readers run side by side and a writer waits.
  DataFiles(std::filesystem::path dir, RecordBuffers buffers, bool read_only = false);
  ~DataFiles();
  DataFiles(const DataFiles&) = delete;
  DataFiles& operator=(const DataFiles&) = delete;

  OpenStatus open(FileId id);
  OpenStatus create(FileId id);   // a new empty file, then open
  OpenStatus rebuild(FileId id);  // the index rebuilt from the records, then open
  void close();                   // every file; an open transaction is rolled back

  RecordFileBase& file(FileId id);
  bool is_open(FileId id) { return file(id).is_open(); }
  Database& db() { return db_; }
  const std::filesystem::path& dir() const { return dir_; }
  bool read_only() const { return read_only_; }
  std::filesystem::path path(FileId id) { return dir_ / file(id).schema().file; }
  // This start reads every page: the previous run did not end cleanly or met a damaged page.
  bool full_check() const { return full_check_; }
  // Every file the portfolio value's summary is worked out from is open with its stale marks intact, so
  // that the summary may be read (chart_summary.h).
  bool chart_summary_kept() const;

  RecordFile<SecRec> sec;
  RecordFile<PrcRec> prc;
  RecordFile<OpnRec> opn;
  RecordFile<ClsRec> cls;
  RecordFile<DisRec> dis;
  RecordFile<BrkRec> brk;
  // The splits, a table of SECURITY.DAT, open with it; their buffer is their own.
  SplRec SPL;
  RecordFile<SplRec> spl{SPL};
  // The statement transactions the import booked, a table of SECURITY.DAT, open with it.
  FitRec FIT;
  RecordFile<FitRec> fit{FIT};

  // The day an older SECURITY.DAT gains the split table: its securities' earlier splits are unrecorded.
  std::function<Date()> today = system_today;

 private:
  OpenStatus add_split_table();
  OpenStatus add_booked_table();
  OpenStatus join(FileId id);
  void remove_orphan_journals();
  void note_checked_journals();
  bool hold_folder();  // false when another copy has the folder
  static OpenStatus in_use(FileId id);

  std::filesystem::path dir_;
  bool read_only_ = false;
  Database db_;
  int lock_fd_ = -1;  // the folder lock, held while any file is open
  bool checked_start_ = false;
  unsigned chart_marks_ = 0;  // the files (bits of 1 << FileId) joined with their stale marks intact
  bool full_check_ = false;   // the previous run did not end cleanly: check every page once
  std::string moved_;         // the folder was moved after an interrupted commit: nothing may be opened
};

// Opens every file in order, creating the missing ones and rebuilding damaged indexes; stops at the first
// other failure. For tools and tests; the start-up shows each step as it goes.
OpenStatus open_or_create_all(DataFiles& files);

// Non-empty (the text for the stop prompt) when a journal left by a commit that was interrupted names its
// super-journal in another folder while that file lies here: the folder was moved or renamed after the
// crash. Recovery needs the old path, so the files must not be opened until the folder is moved back.
std::string moved_after_interrupted_commit(const std::filesystem::path& dir);

// True when another copy of the program has the folder (its lock file QUORIX.LCK) or its data files open;
// checked before anything is read or written, so that a second copy touches nothing. `to_read`: only a
// copy that writes counts, since readers share the folder.
bool folder_in_use(const std::filesystem::path& dir, bool to_read = false);

// The folder and every data file in it that exists may be written.
bool folder_writable(const std::filesystem::path& dir);

// The tables a file holds beside its records (SECURITY.DAT: the splits, the booked statement transactions).
std::vector<Schema> tables_beside(FileId id);

// Schema name of a file inside the connection ("main", "prc", ...) and its file name ("PRC_HST.DAT").
const char* schema_name(FileId id);
const char* file_name(FileId id);

}  // namespace quorix
