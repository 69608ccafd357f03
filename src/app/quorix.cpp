/*
 * Runs the program from the title screen to the final cleared screen: QUORIX sets the DOS shell
 * callback and installs the help places before HELLO opens the data, then stays in MAIN_MENU until
 * that returns.
 */
#include "app/quorix.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/dos_shell.h"
#include "app/menus.h"
#include "app/title.h"
#include "ui/help.h"

namespace quorix {

std::vector<std::filesystem::path> help_places(const std::filesystem::path& data_dir) {
  namespace fs = std::filesystem;
  constexpr const char* kHelpFile = "QUORIX.HLP";
  std::vector<fs::path> places{data_dir / kHelpFile};
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable link, only the data directory and the built-in QUORIX_HELP_DIR remain as
  // places.
  if (!ec) {
    places.push_back(program.parent_path() / kHelpFile);
    places.push_back(program.parent_path().parent_path() / "share" / "quorix" / kHelpFile);
  }
  places.push_back(fs::path(QUORIX_HELP_DIR) / kHelpFile);
  return places;
}

void QUORIX(App& app) {
  Screen& screen = app.ui.screen();
  app.dos_shell = [&app] { DOS_SHELL(app); };
  screen.clear();
  install_help(app.ui, help_places(app.dir));
  HELLO(app);
  screen.set_default_colour();
  MAIN_MENU(app);
  screen.set_colour(Colour{7, 0});
  screen.clear();
  screen.show_cursor(false);
  screen.flush(app.ui.terminal());
}

}  // namespace quorix
