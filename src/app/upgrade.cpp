/*
 * Opens the data at start-up and takes the user through building the price history when an upgrade
 * is due. OPEN_FILES passes the version that open_data returns to upgrade_step, which asks for the
 * interval and for consent to the rebuild, then hands both answers to apply_upgrade.
 */
#include "app/upgrade.h"

#include <optional>

#include "book/state/open_files.h"
#include "book/state/upgrade.h"
#include "screens/income/history_rebuild.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace quorix {

namespace {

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

// The explanation window and the interval: any key that completes the field ends the entry.
int16_t ask_interval(App& app) {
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
  // Esc accepts as well, so it does not back out of the entry; the loop below repeats the form for
  // any other outcome.
  form.add(start_field().with_escape([](Form&) { return Next::accept(); }));
  form.add(whole_field(17, 27, interval, 3).with_escape([](Form&) { return Next::accept(); }));
  form.add(end_field());
  while (form.run(1) != Outcome::kAccepted) {
  }
  // A negative entry counts as 0, which saves all entered prices.
  return interval < 0 ? 0 : interval;
}

}  // namespace

void upgrade_step(App& app, const std::string& previous_version) {
  if (!upgrade_due(app, previous_version)) return;
  const int16_t interval = ask_interval(app);
  app.ui.screen().set_default_colour();
  const bool rebuild = ask_yes_no(app.ui, kRebuildQuestion, 75,
                                  app.ui.colours(WinKind::kOther, Subject::kSecurity), "SETTINGS");
  // Declared outside the `if` so that a window opened into it lasts until apply_upgrade has
  // returned.
  std::optional<ProgressWindow> progress;
  if (rebuild) open_rebuild_progress(app, progress);
  // Runs after a "no" too, so the interval is handed on either way.
  apply_upgrade(app, interval, rebuild);
}

void OPEN_FILES(App& app) {
  const std::string previous = open_data(app, [&app](const std::string& text) { SHOW_STATUS(app, text); });
  // The upgrade windows take their colours from the Ui, so its table is set before them.
  app.ui.set_colour_table(app.settings.colours);
  upgrade_step(app, previous);
}

}  // namespace quorix
