/*
 * Opens the data files and, when the settings came from a different program version and the book
 * has lots, asks for a price history interval, saves it and rebuilds the history. The same pass
 * puts "N" in each security's empty IRA field. The question comes before TX_LOG, so no logged
 * transaction is open while the user types, and COMMIT_TX follows the last write.
 */
#include "shell/start/upgrade.h"

#include "income/rebuild_history.h"
#include "shell/open_files.h"
#include "shell/prompts.h"
#include "shell/transactions.h"
#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

namespace {

// Ten lines, drawn from row 4 to row 13; more than eleven would run into the text on row 15.
constexpr const char* kUpgradeText[] = {
    "Quorix now maintains security price histories.",
    "Every buy/sell and security price change can add an",
    "entry. Or, you can choose to save prices for specific",
    "intervals. This period does not affect buy/sell logs.",
    "It simply reduces the entries in the price history",
    "file. For instance, to keep a monthly price history,",
    "use a value of 28 days. Thus, a purchase at $1 on 1/1,",
    "a purchase at $2 on 1/10, and a purchase at $3 on 2/1",
    "adds price history entries for 1/1 and 2/1. Entering",
    "a period of 0 saves all entered prices.",
};

// A failed count answers false, as if there were lots, so the upgrade is not skipped on an
// unreadable count.
bool no_lots(App& app) {
  int64_t open = 0, closed = 0;
  if (app.data().opn.count(open) != Rc::kOk || app.data().cls.count(closed) != Rc::kOk) return false;
  return open == 0 && closed == 0;
}

// The explanation window and the interval: any key that completes the field ends the entry.
int16_t ask_interval(App& app) {
  // Starts from the current setting, so accepting the field unedited keeps it.
  int16_t interval = app.settings.history_interval;
  Window w(app.ui.screen(), WindowShape{18, 58}, app.ui.colours(WinKind::kForms, Subject::kSecurity));
  w.put_centred(2, 2, 56, "NEW!! - Security Price History");
  int row = 4;
  for (const char* line : kUpgradeText) w.put_text(row++, 3, line);
  w.put_text(15, 3, "Quorix will now construct a price history file");
  w.put_text(16, 3, "from your buy/sell log entries.");
  w.put_text(17, 3, "Enter history interval:");
  Form form(app.ui, w, "SETTINGS");
  form.set_reporter([&](const std::string& m) { SHOW_ERROR(app, m); });
  form.add(start_field().with_escape([](Form&) { return Next::accept(); }));
  form.add(whole_field(17, 27, interval, 3).with_escape([](Form&) { return Next::accept(); }));
  form.add(end_field());
  // Both fields turn ESC into an accept, so there is no way to cancel; any other outcome runs the
  // form again.
  while (form.run(1) != Outcome::kAccepted) {
  }
  // A negative entry becomes 0, which saves all entered prices.
  return interval < 0 ? 0 : interval;
}

}  // namespace

void upgrade_step(App& app, const std::string& previous_version) {
  // Both lot files must be open before no_lots can count them.
  if (!app.files || !app.data().is_open(FileId::kOpn) || !app.data().is_open(FileId::kCls)) return;
  if (no_lots(app)) return;
  if (previous_version == kProgramVersion) return;
  const int16_t interval = ask_interval(app);
  app.ui.screen().set_default_colour();
  TX_LOG(app);
  app.settings.history_interval = interval;
  if (std::string e = save_settings(app.dir, app.settings); !e.empty()) PROGRAM_STOP(app, "Settings : ", e);
  REBUILD_HIST(app, interval + 1, interval);
  RecordFileBase& sec = app.data().sec;
  sec.set_start();
  while (sec.next() == Rc::kOk) {
    // Securities that already have a value are left unwritten.
    if (!app.SEC.IRA.empty()) continue;
    app.SEC.IRA = "N";
    if (sec.put() != Rc::kOk) {
      PROGRAM_STOP(app, "SECURITY: ", sec.error());
      break;
    }
  }
  COMMIT_TX(app);
}

void OPEN_FILES(App& app) {
  upgrade_step(app, open_data(app));
}

}  // namespace quorix
