// Builds the App on the current folder and opens its data. Until the screens arrive, the program opens (and
// creates when missing) the settings file and the six data files, finishes an interrupted transaction, and
// ends.
#include <cstdio>
#include <filesystem>

#include "data/data_files.h"
#include "shell/app.h"
#include "shell/open_files.h"
#include "shell/transactions.h"

int main() {
  using namespace quorix;
  App app(std::filesystem::current_path());
  bool failed = false;
  app.stop = [&](const std::string& message) {
    std::fprintf(stderr, "Program Stop  %s\n", message.c_str());
    failed = true;
  };
  if (folder_in_use(app.dir)) {
    std::fprintf(stderr,
                 "QUORIX is already running in this folder (%s); only one copy can use it at a time.\n",
                 app.dir.c_str());
    return 1;
  }
  open_data(app);
  ROLLBACK_TX(app);
  CLOSE_FILES(app);
  return failed ? 1 : 0;
}
