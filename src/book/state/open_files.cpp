#include "book/state/open_files.h"

namespace quorix {

const DataFileInfo& data_file_info(FileId id) {
  for (const DataFileInfo& f : kDataFileTable) {
    if (f.id == id) return f;
  }
  return kDataFileTable[0];
}

std::string OPEN_SET(Book& book) {
  LoadedSettings loaded = load_settings(book.dir);
  book.settings = loaded.settings;
  if (loaded.outcome == SettingsOutcome::kError) PROGRAM_STOP(book, "Settings : ", loaded.error);
  if (loaded.outcome == SettingsOutcome::kDefaults) {
    PROGRAM_STOP(book, "Settings : ", loaded.error + "; the defaults are in use and the file is kept");
    // A file not read tells nothing of the version that wrote it, so it brings no upgrade.
    return kProgramVersion;
  }
  return loaded.previous_version;
}

std::string open_data(Book& book, const StatusLine& status) {
  auto show = [&](const std::string& text) {
    if (status) status(text);
  };
  std::string previous = OPEN_SET(book);
  if (!book.files) {
    book.files = std::make_unique<DataFiles>(book.dir, book.buffers());
    book.files->today = [&book] { return book.today(); };
  }
  for (const DataFileInfo& f : kDataFileTable) {
    show("Initializing");
    OpenStatus st = book.files->open(f.id);
    if (st.result == OpenResult::kRebuild) {
      show(f.rebuild_status);
      st = book.files->rebuild(f.id);
    } else if (st.result == OpenResult::kNotFound) {
      show(f.create_status);
      st = book.files->create(f.id);
    }
    // A create or rebuild that fails is a stop like any other: the file is not open.
    if (st.result != OpenResult::kOpened) PROGRAM_STOP(book, f.stop_prefix, st.error);
  }
  show("Initializing");
  return previous;
}

void CLOSE_FILES(Book& book) {
  if (book.files) book.files->close();
  book.files.reset();
}

}  // namespace quorix
