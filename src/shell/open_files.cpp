/*
 * Loads the settings, then brings every data file in the table to the open state, creating the
 * missing ones and rebuilding those that ask for it. The settings come first, and the previous
 * version they report is returned for the upgrade step.
 */
#include "shell/open_files.h"

#include "ui/messages.h"

namespace quorix {

const DataFileInfo& data_file_info(FileId id) {
  for (const DataFileInfo& f : kDataFileTable) {
    if (f.id == id) return f;
  }
  // An id that is not in the table gets the first row, so the returned reference is valid for any
  // input.
  return kDataFileTable[0];
}

std::string OPEN_SET(App& app) {
  LoadedSettings loaded = load_settings(app.dir);
  app.settings = loaded.settings;
  if (loaded.outcome == SettingsOutcome::kError) PROGRAM_STOP(app, "Settings : ", loaded.error);
  return loaded.previous_version;
}

std::string open_data(App& app) {
  std::string previous = OPEN_SET(app);
  // An existing DataFiles is reused; after CLOSE_FILES the pointer is null and a new one is made.
  if (!app.files) app.files = std::make_unique<DataFiles>(app.dir, app.buffers());
  for (const DataFileInfo& f : kDataFileTable) {
    SHOW_STATUS(app, "Initializing");
    OpenStatus st = app.files->open(f.id);
    if (st.result == OpenResult::kRebuild) {
      SHOW_STATUS(app, f.rebuild_status);
      st = app.files->rebuild(f.id);
    } else if (st.result == OpenResult::kNotFound) {
      SHOW_STATUS(app, f.create_status);
      st = app.files->create(f.id);
    }
    // A create or rebuild that fails is a stop like any other: the file is not open.
    if (st.result != OpenResult::kOpened) PROGRAM_STOP(app, f.stop_prefix, st.error);
  }
  SHOW_STATUS(app, "Initializing");
  return previous;
}

void CLOSE_FILES(App& app) {
  if (app.files) app.files->close();
  app.files.reset();
}

void SHOW_STATUS(App& app, const std::string& text) {
  show_status(app.ui, text);
}

}  // namespace quorix
