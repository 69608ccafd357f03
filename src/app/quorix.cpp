#include "app/quorix.h"

#include "app/menus.h"
#include "app/title.h"
#include "ui/help.h"

namespace quorix {

void QUORIX(App& app) {
  Screen& screen = app.ui.screen();
  screen.clear();
  install_help(app.ui, app.dir / "QUORIX.HLP");
  HELLO(app);
  screen.set_default_colour();
  MAIN_MENU(app);
  screen.set_colour(Colour{7, 0});
  screen.clear();
  screen.show_cursor(false);
  screen.flush(app.ui.terminal());
}

}  // namespace quorix
