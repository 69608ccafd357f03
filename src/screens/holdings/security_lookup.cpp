// The security lookup: one line per security with its open shares and the dates of its latest open lot,
// closed lot and distribution. Forms open it in lookup mode to pick a security; in any other mode it is a
// maintenance list of the securities.
#include "book/state/checks.h"
#include "data/display_format.h"
#include "screens/holdings/security.h"
#include "shell/prompts.h"
#include "ui/list.h"
#include "ui/window.h"

namespace quorix {
namespace {

constexpr const char* kHeading =
    "Symbol  Name                      Open Shares  Last Buy     Sell      Distr";
constexpr const char* kKeyLine =
    "INS:Add                        ENTER:Select                       DEL:Delete";
constexpr int kFirstRow = 6;

// The date of the symbol's latest record in a log (0 when it has none): the last record at or before the
// symbol and MAX_DATE.
template <class R>
Date latest_date(App& app, RecordFile<R>& file, const Str<5>& symbol, const char* prefix) {
  R from{};
  from.SYMBOL = symbol;
  from.DATE = MAX_DATE();
  if constexpr (requires { from.OPN_DATE; }) from.OPN_DATE = MAX_DATE();
  Date latest = 0;
  const Rc rc = file.walk(from, false, [&](const R& r, int64_t) {
    if (r.SYMBOL == symbol) latest = r.DATE;
    return false;
  });
  if (rc == Rc::kError) PROGRAM_STOP(app, prefix, file.error());
  return latest;
}

void draw_security(App& app, Window& w, int row) {
  const SecRec& s = app.SEC;
  DataFiles& f = app.data();
  w.put_text(row, 4, s.SYMBOL.str());
  w.put_text(row, 11, s.NAME.str());
  w.put_text(row, 37, fmt_shares(s.OPN_SHARES));
  w.put_text(row, 53, fmt_date(latest_date(app, f.opn, s.SYMBOL, "OPEN: ")));
  w.put_text(row, 62, fmt_date(latest_date(app, f.cls, s.SYMBOL, "CLOSE: ")));
  w.put_text(row, 71, fmt_date(latest_date(app, f.dis, s.SYMBOL, "DISTR: ")));
}

}  // namespace

int SECLOOK_TAB(App& app, int mode) {
  const SecRec caller_sec = app.SEC;
  HelpTopic help(app.ui, "SECURITY");
  Window w(app.ui.screen(), WindowShape{25, 80}, app.ui.colours(WinKind::kTables, Subject::kSecurity));
  w.put_text(2, 34, "Select Security");
  w.put_text(4, 3, kHeading);
  w.single_separator(5);

  RecordFile<SecRec>& sec = app.data().sec;
  RecordSource source(sec, {}, [&](const std::string& e) { PROGRAM_STOP(app, "SECURITY: ", e); });
  List list(
      app.ui, w, source,
      ListDef{.first_row = kFirstRow, .last_row = 23, .key_row = 24, .key_col = 3, .key_line = kKeyLine},
      [&](EntryId, int row, bool) { draw_security(app, w, row); },
      [&] { return NO_RECS(app, w.screen_row(kFirstRow), w.screen_col(4), true); });
  if (mode == kLookupMode) {
    if (const auto at = source.first_at_key()) {
      list.show_at(*at);
    } else {
      list.show_last();
    }
  }

  // After the form wrote: at the security it left in SEC.
  auto show_written = [&] { sec.get_by_key() == Rc::kOk ? list.show_at(sec.position()) : list.redraw(); };
  for (;;) {
    const ListEvent e = list.run();
    const Key k = e.key;
    if (k.is(KeyCode::kEsc) || k.is(KeyCode::kCtrlEsc)) {
      app.SEC = caller_sec;
      return mode;
    }
    if (k.is(KeyCode::kIns)) {
      SECURITY_FOR(app, kAdd) == 0 ? show_written() : list.redraw();
    } else if (!e.entry) {
      continue;
    } else if (k.is(KeyCode::kDel)) {
      SECURITY_FOR(app, kDelete) == 0 ? list.redraw_after_delete() : list.redraw();
    } else if (mode == kLookupMode) {
      return 0;  // ENTER, CTRL-ENTER: the security is in SEC
    } else {
      SECURITY_FOR(app, kChange) == 0 ? show_written() : list.redraw();
    }
  }
}

}  // namespace quorix
