#include <string>

#include "screens/income/brokers.h"
#include "screens/income/maintenance.h"
#include "screens/reports/reports.h"
#include "shell/prompts.h"
#include "ui/list.h"
#include "ui/window.h"

namespace quorix {

namespace {

constexpr int kBrokerReport = 1;

bool is(const Key& k, KeyCode a, KeyCode b) {
  return k.is(a) || k.is(b);
}

RecordSource broker_source(App& app) {
  return RecordSource(app.data().brk, {},
                      [&app](const std::string& error) { PROGRAM_STOP(app, kBrokerStop, error); });
}

// The empty-list notice where the first entry would stand; INS may add the first broker.
EmptyNotice no_brokers(App& app, const Window& w) {
  return [&app, &w] { return NO_RECS(app, w.screen_row(4), w.screen_col(3), true); };
}

// INS adds, ENTER (unless the caller picks with it) changes and DEL deletes, each through the broker form;
// when the form wrote, the list is drawn again at the broker added or changed, or from the entry above the
// one deleted. Other keys do nothing.
void maintain(App& app, List& list, const ListEvent& e, bool enter_changes) {
  if (e.key.is(KeyCode::kIns)) {
    if (BROKER_FOR(app, kAdd) == 0) list.show_at(app.data().brk.position());
  } else if (!e.entry) {
    return;
  } else if (enter_changes && is(e.key, KeyCode::kEnter, KeyCode::kCtrlEnter)) {
    if (BROKER_FOR(app, kChange) == 0) list.show_at(*e.entry);
  } else if (e.key.is(KeyCode::kDel)) {
    if (BROKER_FOR(app, kDelete) == 0) list.redraw_after_delete();
  }
}

}  // namespace

int BRKLOOK_TAB(App& app, int& mode) {
  const bool lookup = mode == kLookupMode;
  HelpTopic help(app.ui, "BROKER");
  Window w(app.ui.screen(), WindowShape{21, 35}, app.ui.colours(WinKind::kTables, Subject::kBroker));
  w.put_text(2, 9, "Select Broker/Inv Co");

  RecordSource source = broker_source(app);
  const ListDef def{
      .first_row = 4, .last_row = 19, .key_row = 20, .key_line = "INS:Add  ENTER:Select  DEL:Delete"};
  List list(
      app.ui, w, source, def, [&](EntryId, int row, bool) { w.put_text(row, 3, app.BRK.NAME.str()); },
      no_brokers(app, w));
  if (lookup) {
    if (const auto at = source.first_at_key()) {
      list.show_at(*at);
    } else {
      list.show_last();
    }
  }
  for (;;) {
    const ListEvent e = list.run();
    if (is(e.key, KeyCode::kEsc, KeyCode::kCtrlEsc)) return mode;
    if (lookup && e.entry && is(e.key, KeyCode::kEnter, KeyCode::kCtrlEnter)) return 0;
    maintain(app, list, e, !lookup);
  }
}

void BROKER_TAB(App& app) {
  static const std::string kKeyLines[] = {
      "INS:Add        ENTER:Change        DEL:Delete        F10:More",
      "F2:Broker Report      F3:Security/Acct Num Info      F10:More",
  };
  HelpTopic help(app.ui, "BROKER");
  Window w(app.ui.screen(), WindowShape{22, 66}, app.ui.colours(WinKind::kTables, Subject::kBroker));
  w.put_text(2, 16, "Broker/Investment Company Information");

  RecordSource source = broker_source(app);
  ListDef def{.first_row = 4,
              .last_row = 19,
              .entry_rows = 4,
              .bar_rows = 3,
              .key_row = 21,
              // Centred in the window's 66 columns; both lines are short enough to keep clear of the frame.
              .key_col = 2,
              .key_width = 64,
              .key_line = kKeyLines[0]};
  def.keys.insert(def.keys.end(), {Key::function(2), Key::function(3), Key::function(10)});
  List list(
      app.ui, w, source, def,
      [&](EntryId, int row, bool) {
        w.put_text(row, 3, app.BRK.NAME.str());
        w.put_text(row, 43, app.BRK.PHONE.str());
        w.put_text(row + 1, 3, BRK_ADDR1(app));
        w.put_text(row + 2, 3, BRK_ADDR2(app));
      },
      no_brokers(app, w));
  int key_line = 0;
  for (;;) {
    const ListEvent e = list.run();
    if (is(e.key, KeyCode::kEsc, KeyCode::kCtrlEsc)) return;
    if (e.key.is_fn(10)) {
      key_line = 1 - key_line;
      list.set_key_line(kKeyLines[key_line]);
    } else if (e.key.is_fn(2)) {
      REPORT_PRT(app, "", "", false, kBrokerReport, 0, 0.0, false);
      list.redraw();
    } else if (e.key.is_fn(3)) {
      SHOW_ACCTS(app);
      list.redraw();
    } else {
      maintain(app, list, e, true);
    }
  }
}

}  // namespace quorix
