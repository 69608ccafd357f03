// The book: the bookkeeping state with no screen. The data folder, the open files with their record buffers,
// the settings, the code tables and the clock; every bookkeeping procedure takes it first. The screen
// program's App is a book with a Ui; a command or a test builds a book alone.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "book/state/code_tables.h"
#include "book/state/outside.h"
#include "book/state/refusal.h"
#include "data/data_files.h"
#include "data/date.h"
#include "data/records.h"
#include "data/settings.h"

namespace quorix {

inline constexpr const char* kProgramVersion = " 2.2";

// Where a record-level failure goes: the message is the file's prefix and the error text. The screen program
// shows the stop prompt (which may end the program by unwinding); a command prints it.
using StopHandler = std::function<void(const std::string& message)>;

// A line of progress for long work ("Creating OPEN file"); the screen program shows it on the status line.
using StatusLine = std::function<void(const std::string& text)>;

struct Book {
  explicit Book(std::filesystem::path folder) : dir(std::move(folder)) {}
  Book(const Book&) = delete;
  Book& operator=(const Book&) = delete;

  std::filesystem::path dir;  // the data folder

  // The record buffers, one per file; forms and lists pass records to each other through them.
  SecRec SEC;
  PrcRec PRC;
  OpnRec OPN;
  ClsRec CLS;
  DisRec DIS;
  BrkRec BRK;
  std::unique_ptr<DataFiles> files;  // null while the files are closed

  Settings settings;
  CodeTables codes;  // security types, sell methods, distribution types; built at start-up

  bool dcat_in_use = false;  // some security uses "DCAT"

  // The securities chosen for the reports (tags.h): record positions of SEC, and the switch that counts
  // every security as chosen. Kept here, not with the screens, because the reports that ask for them are
  // bookkeeping.
  std::unordered_set<int64_t> tags;
  bool all_tagged = false;

  // Today's date; tests set a fixed clock.
  std::function<Date()> clock = system_today;
  Date today() const { return clock(); }

  // The shell, the backup command and the print spooler.
  Outside outside = real_outside();

  // A book alone keeps the last failure's message; the App shows the stop prompt.
  std::string last_stop;
  StopHandler stop = [this](const std::string& m) { last_stop = m; };

  RecordBuffers buffers() { return RecordBuffers{SEC, PRC, OPN, CLS, DIS, BRK}; }
  DataFiles& data() { return *files; }
};

// Reports prefix + text ("NO REASON GIVEN" when the text is empty) through the book's stop handler.
void PROGRAM_STOP(Book& book, const std::string& prefix, const std::string& text);

// Runs body() as one group of writes: kept when body() returns true and the group commits, else undone as a
// whole. body() reports its own record failures; a group that cannot be opened or committed stops with
// `prefix` and the text. True when the writes were kept.
bool write_group(Book& book, const std::string& prefix, const std::function<bool()>& body);

// Runs write() and gives back what came of it: kept, or the message it stopped with (which went through the
// book's stop handler as well).
Written written_by(Book& book, const std::function<bool()>& write);

}  // namespace quorix
