/*
 * Builds the main, activity and log maintenance menus and sends the chosen item to its form, table
 * or submenu. The first two hand their actions to the menu as callbacks and leave the loop to
 * run(). Log maintenance needs two choices, a log and its dates, so it leaves the actions empty
 * and drives choose() itself. The work symbol, work date, report dates and last dates choice live
 * in the App, so they outlast a single menu.
 */
#include "app/menus.h"

#include "app/dos_shell.h"
#include "app/settings_form.h"
#include "book/state/actions.h"
#include "screens/holdings/buy_form.h"
#include "screens/holdings/logs.h"
#include "screens/holdings/security.h"
#include "screens/holdings/sell_form.h"
#include "screens/income/brokers.h"
#include "screens/income/dates.h"
#include "screens/income/distr_form.h"
#include "screens/income/distr_log.h"
#include "screens/reports/reports.h"
#include "ui/menu.h"

namespace quorix {

namespace {

// Serves the menus that use run(); log maintenance gives F10 no action and calls the shell from
// its own loop.
MenuKey dos_key(App& app) {
  return MenuKey{Key::function(10), [&app] { DOS_SHELL(app); }};
}

}  // namespace

void MAIN_MENU(App& app) {
  MenuDef def;
  def.shape = WindowShape{22, 28};
  def.kind = WinKind::kOther;
  def.subject = Subject::kOther;
  def.help = "MENU";
  def.texts = {{2, 11, "Main Menu"}, {20, 9, "ENTER:Select"}, {21, 3, "F2:Backup       F10:DOS"}};
  def.double_lines = {3};
  def.items = {
      {U'1', "1) Activity", 5, 7, 6, {}, 0, false, [&app] { ACTIVITY_MEN(app); }},
      {U'2', "2) Security", 7, 7, 6, {}, 0, false, [&app] { SECURITY_TAB(app); }},
      {U'3', "3) Reports", 9, 7, 6, {}, 0, false, [&app] { REPORT_MEN(app); }},
      {U'4', "4) Log Maintenance", 11, 7, 6, {}, 0, false, [&app] { LOGMAINT_MEN(app); }},
      {U'5', "5) Broker/Inv Co", 13, 7, 6, {}, 0, false, [&app] { BROKER_TAB(app); }},
      {U'6', "6) Global Settings", 15, 7, 6, {}, 0, false, [&app] { SETTING_FOR(app, 1); }},
      {U'E', "E) Exit", 17, 7, 0, {}, 0, false, {}},
  };
  def.keys = {{Key::function(2), [&app] { BACK_UP(app); }}, dos_key(app)};
  Menu menu(app.ui, std::move(def));
  // The only way out is "E) Exit": ESC is not an end key, so it beeps.
  menu.run();
  app.ui.screen().set_default_colour();
}

void ACTIVITY_MEN(App& app) {
  MenuDef def;
  def.shape = WindowShape{14, 27};
  def.kind = WinKind::kOther;
  def.subject = Subject::kActivityAll;
  def.help = "MENU";
  def.texts = {{2, 11, "Activity"}, {12, 3, "ENTER:Select   ESC:Quit"}, {13, 11, "F10:DOS"}};
  def.single_lines = {3};
  def.items = {
      {U'1',
       "1) Buy Shares",
       5,
       6,
       5,
       {},
       0,
       false,
       [&app] { BUY_FOR(app, app.work_symbol, kAddMany, Price{}, app.work_date); }},
      {U'2',
       "2) Sell Shares",
       7,
       6,
       5,
       {},
       0,
       false,
       [&app] { SELL_FOR(app, app.work_symbol, kAddMany, app.work_date); }},
      {U'3',
       "3) Distributions",
       9,
       6,
       5,
       {},
       0,
       false,
       [&app] { DISTR_FOR(app, app.work_symbol, kAddMany, app.work_date); }},
  };
  // An empty action marks a key that ends run(), as the empty action of "E) Exit" does in the main
  // menu.
  def.keys = {{Key::of(KeyCode::kEsc), {}}, {Key::of(KeyCode::kCtrlEsc), {}}, dos_key(app)};
  Menu menu(app.ui, std::move(def));
  menu.run();  // returns only on ESC or CTRL-ESC
  app.ui.screen().set_default_colour();
}

void LOGMAINT_MEN(App& app) {
  constexpr int kLogs = 1, kDates = 2;
  MenuDef def;
  def.shape = WindowShape{16, 43};
  def.kind = WinKind::kOther;
  def.subject = Subject::kActivityAll;
  def.help = "LOGS";
  def.texts = {{2, 15, "Log Maintenance"},
               {12, 10, "For Dates :"},
               {14, 3, "ENTER:Accept/Select       ESC:Prev/Quit"},
               {15, 19, "F10:DOS"}};
  def.single_lines = {3};
  def.double_lines = {13};
  def.items = {
      {U'1', "1) Open Shares Log", 5, 13, 12, {}, kLogs, false, {}},
      {U'2', "2) Sold Shares Log", 7, 13, 12, {}, kLogs, false, {}},
      {U'3', "3) Distribution Log", 9, 13, 12, {}, kLogs, false, {}},
      {U'A', "ALL", 12, 29, 0, {}, kDates, false, {}},
      {U'R', "RANGE", 12, 33, 0, {}, kDates, false, {}},
  };
  def.choice_groups = {kDates};
  def.keys = {{Key::of(KeyCode::kEsc), {}}, {Key::of(KeyCode::kCtrlEsc), {}}, {Key::function(10), {}}};
  Menu menu(app.ui, std::move(def));
  // These are positions in def.items, counted from 0, as are the cases of the switch below. Adding
  // or moving an item means changing them together.
  const int kAll = 3, kRange = 4;
  menu.set_current(kDates, app.log_dates_choice == DatesChoice::kRange ? kRange : kAll);

  int field = kLogs;
  int chosen = 0;  // item of the chosen log
  // One pass handles one key. ENTER on "2) Sold Shares Log" sets chosen to 1 and moves to the
  // dates; ENTER there on ALL clears the range and opens the sold log, after which the loop waits
  // on the logs again. F10 leaves the field as it was, and CTRL-ESC leaves the menu from either
  // field.
  for (;;) {
    MenuChoice c = menu.choose(field);
    if (c.key.is_fn(10)) {
      DOS_SHELL(app);
      continue;
    }
    if (c.key.is(KeyCode::kCtrlEsc)) break;
    if (c.key.is(KeyCode::kEsc)) {
      if (field == kLogs) break;  // back to the start field, whose ESC leaves the menu
      field = kLogs;
      continue;
    }
    if (field == kLogs) {
      // The mark shows which log the dates will apply to while the cursor is in the other group,
      // so an earlier one has to go first.
      menu.clear_marks(kLogs);
      chosen = c.item;
      menu.set_mark(chosen, true);
      // CTRL-ENTER takes the dates choice as it stands, too.
      if (!c.key.is(KeyCode::kCtrlEnter)) {
        field = kDates;
        continue;
      }
    }
    // Read from the dates group and not from c.item, which is the log's number when CTRL-ENTER
    // skipped the dates.
    const bool range = menu.current(kDates) == kRange;
    // Stored before the dates form runs, so RANGE stays the remembered choice even when that form
    // is cancelled. The chosen log is kept too, and the next ENTER on the dates goes on with it.
    app.log_dates_choice = range ? DatesChoice::kRange : DatesChoice::kAll;
    if (!range) {
      app.report_from = 0;
      app.report_to = 0;
    } else if (DATES_FOR(app, 1) != 0) {
      field = kDates;  // cancelled: wait on the dates choice
      continue;
    }
    switch (chosen) {
      case 0:
        OPNLOG_TAB(app, app.work_symbol);
        break;
      case 1:
        CLSLOG_TAB(app, app.work_symbol);
        break;
      default:
        DISLOG_TAB(app, app.work_symbol);
        break;
    }
    field = kLogs;
  }
  app.ui.screen().set_default_colour();
}

}  // namespace quorix
