/*
 * Lets the user edit the program-wide settings and the screen colours, and writes them to the data
 * directory. SETTING_FOR rereads the record, binds its form's fields directly to app.settings,
 * then either saves the result or rereads the file to drop the edits. F2 in the form leads to
 * SET_COLORS, which works on a copy of the colour table and calls PICK_COLOR for one cell at a
 * time. A new holding period or history interval is carried into the categories and the price
 * history before the final save, so the order of those calls matters.
 */
#include "app/settings_form.h"

#include <string_view>
#include <vector>

#include "book/state/transactions.h"
#include "data/utf8.h"
#include "screens/holdings/category_progress.h"
#include "screens/income/history_rebuild.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/glyphs.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace quorix {

namespace {

constexpr const char* kHelp = "SETTINGS";
constexpr const char* kSettingsStop = "Settings : ";

// The record as saved, so that the form starts from it and a rejected form loses what it changed. A file
// that cannot be read as ours keeps the settings in memory (the next save keeps the file aside).
void reread_settings(App& app) {
  LoadedSettings loaded = load_settings(app.dir);
  if (loaded.outcome == SettingsOutcome::kLoaded || loaded.outcome == SettingsOutcome::kCreated) {
    app.settings = loaded.settings;
  } else {
    PROGRAM_STOP(app, kSettingsStop, loaded.error + "; the settings in memory are kept");
  }
  app.ui.set_colour_table(app.settings.colours);
}

// A flag's choice of "Y" (on) and "N" (off).
Field yes_no_field(int row, bool& flag) {
  // The form reads and writes the flag through the captured reference, with item 0 for on, so the
  // flag must outlive the field.
  Field f{.kind = FieldKind::kChoice, .row = row, .items = {{"Y", 26}, {"N", 28}}};
  f.chosen = [&flag] { return flag ? 0 : 1; };
  f.choose = [&flag](int i) { flag = i == 0; };
  return f;
}

// SET_COLORS: the grid's cells by number, 1..21, column by column.
constexpr int kGridCells = kColourRows * kColourCols;
constexpr int kGridCols[kColourCols] = {23, 31, 39};
constexpr const char* kKindNames[kColourCols] = {"FORMS ", "TABLES", "OTHER "};
constexpr const char* kRowNames[kColourRows] = {
    "Security", "Activity All", "Buy Activity", "Sell Activity", "Distr Activity", "Broker/Inv Co", "Other"};
int grid_row(int cell) {
  // Cell 9 gives (9 - 1) % 7 = 1, so row 7; grid_col gives 8 / 7 = 1, so column 31: "Activity All"
  // under "TABLES".
  return 5 + 2 * ((cell - 1) % kColourRows);
}
int grid_col(int cell) {
  return kGridCols[(cell - 1) / kColourRows];
}

// PICK_COLOR's swatch of colour c, two columns apart from column kSwatchCol.
constexpr int kSwatchCol = 21;
constexpr int kForeRow = 7;
constexpr int kBackRow = 10;
int swatch_col(int c) {
  return kSwatchCol + 2 * c;
}

void put_in(Window& w, Colour c, int row, int col, std::string_view text) {
  Screen& screen = w.screen();
  // The screen's colour is put back afterwards, so a swatch does not tint the text that callers
  // write next.
  const Colour saved = screen.colour();
  screen.set_colour(c);
  w.put_text(row, col, text);
  screen.set_colour(saved);
}

std::string glyph_text(uint8_t cp437) {
  std::string s;
  append_utf8(s, cp437_to_unicode(cp437));
  return s;
}

}  // namespace

std::string check_lines_per_page(int lines) {
  return lines < kMinLinesPerPage || lines > kMaxLinesPerPage ? kLinesPerPageMessage : "";
}

bool colours_clash(int fore, int back) {
  // Background 12 shows as 12 % 8 = 4, so foreground 4 clashes with it, while foreground 12 on
  // background 4 passes: the foreground is compared at its full 16 values.
  return fore == back || fore == back % 8;
}

void PICK_COLOR(App& app, int& fore, int& back) {
  Screen& screen = app.ui.screen();
  screen.set_default_colour();
  Window w(screen, WindowShape{17, 57}, kDefaultColour);
  HelpTopic help(app.ui, kHelp);
  w.put_text(2, 11, "Pick Foreground and Background Colors");
  w.single_separator(3);
  w.put_text(7, 3, "Foreground Color:");
  w.put_text(10, 3, "Background Color:");
  w.put_text(13, 18, "Accept Colors?");
  w.put_text(16, 3, "CNTL-ENTER:Form Accept           CNTL-ESC:Form Reject");
  const std::string block = glyph_text(0xDB);
  for (int c = 0; c < 16; ++c) {
    put_in(w, Colour{static_cast<uint8_t>(c), 0}, kForeRow, swatch_col(c), block);
    put_in(w, Colour{static_cast<uint8_t>(c), 0}, kBackRow, swatch_col(c), block);
  }
  // The picker works on copies, so a rejected form leaves the caller's pair alone. The mask keeps
  // both within 0..15, where a swatch and a pointer column exist.
  int fg = fore & 15;
  int bg = back & 15;
  const std::string pointer = glyph_text(0x1E);
  auto show_pointers = [&] {
    w.clear(kForeRow + 1, swatch_col(0), kForeRow + 1, swatch_col(15));
    w.clear(kBackRow + 1, swatch_col(0), kBackRow + 1, swatch_col(15));
    w.put_text(kForeRow + 1, swatch_col(fg), pointer);
    w.put_text(kBackRow + 1, swatch_col(bg), pointer);
  };
  // Redrawn when a pair has passed colours_clash, not on each arrow key, so the sample lags behind
  // the pointers until Enter, Down or CNTL-ENTER.
  auto show_sample = [&] {
    put_in(w, Colour{static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)}, 5, 16, "CURRENT COLOR SELECTION");
  };
  int answer = 0;  // "Accept Colors?": 0 "Y", 1 "N"
  auto show_answer = [&](bool active) {
    const Colour marked = selected_colour(kDefaultColour);
    put_in(w, active && answer == 0 ? marked : kDefaultColour, 13, 33, "Y");
    put_in(w, active && answer == 1 ? marked : kDefaultColour, 13, 35, "N");
  };
  show_sample();
  screen.show_cursor(false);

  enum { kFore, kBack, kAccept } field = kFore;
  for (;;) {
    show_pointers();
    show_answer(field == kAccept);
    const Key k = app.ui.read_key();
    if (k.is(KeyCode::kCtrlEsc)) return;
    // Straight to the question, but never past a pair that would not show.
    if (k.is(KeyCode::kCtrlEnter)) {
      if (colours_clash(fg, bg)) {
        app.ui.beep();
      } else {
        show_sample();
        field = kAccept;
      }
      continue;
    }
    const bool back_key = k.is(KeyCode::kEsc) || k.is(KeyCode::kUp);
    const bool on_key = k.is(KeyCode::kEnter) || k.is(KeyCode::kDown);
    if (field == kFore || field == kBack) {
      int& c = field == kFore ? fg : bg;
      if (k.is(KeyCode::kLeft)) {
        // Adding 15 is one step left that wraps without going negative: 0 becomes 15, and 5
        // becomes 20 % 16 = 4.
        c = (c + 15) % 16;
      } else if (k.is(KeyCode::kRight)) {
        c = (c + 1) % 16;
      } else if (back_key) {
        if (field == kFore) return;
        field = kFore;
      } else if (on_key) {
        // Both fields test the whole pair on the way forward, and CNTL-ENTER does the same, so the
        // question is reached only with a pair that shows. Going back is not tested.
        if (colours_clash(fg, bg)) {
          app.ui.beep();
        } else {
          show_sample();
          field = field == kFore ? kBack : kAccept;
        }
      } else {
        app.ui.beep();
      }
      continue;
    }
    const char32_t ch = k.is(KeyCode::kChar) ? k.ch : 0;
    if (back_key) {
      field = kBack;
    } else if (ch == U'N' || ch == U'n' || (k.is(KeyCode::kEnter) && answer == 1)) {
      // Tested before the branch below, where an Enter that gets that far means yes. The chosen
      // colours stay, and the answer goes back to "Y" for the next time.
      answer = 0;
      field = kFore;
    } else if (ch == U'Y' || ch == U'y' || k.is(KeyCode::kEnter)) {
      fore = fg;
      back = bg;
      return;
    } else if (k.is(KeyCode::kLeft) || k.is(KeyCode::kRight)) {
      answer = 1 - answer;
    } else {
      app.ui.beep();
    }
  }
}

// Works on `view`, so nothing reaches app.settings or the Ui before CNTL-ENTER; a plain Enter only
// opens the picker for the current cell.
void SET_COLORS(App& app) {
  ColourTable work = app.settings.colours;
  Settings view;  // the working copy, read through the settings' own accessors
  view.colours = work;
  Screen& screen = app.ui.screen();
  screen.set_default_colour();
  Window w(screen, WindowShape{21, 50}, kDefaultColour);
  HelpTopic help(app.ui, kHelp);
  w.put_text(2, 16, "Select Screen Colors");
  w.single_separator(3);
  for (int r = 0; r < kColourRows; ++r) w.put_text(5 + 2 * r, 5, kRowNames[r]);
  w.put_text(20, 3, "CNTL-ENTER:Form Accept    CNTL-ESC:Form Reject");
  auto row_of = [](int cell) { return (cell - 1) % kColourRows + 1; };
  auto kind_of = [](int cell) { return (cell - 1) / kColourRows + 1; };
  auto show_cell = [&](int cell) {
    const ColourPair p = window_colours(view, kind_of(cell), row_of(cell));
    put_in(w, Colour{static_cast<uint8_t>(p.fore), static_cast<uint8_t>(p.back)}, grid_row(cell),
           grid_col(cell), kKindNames[kind_of(cell) - 1]);
  };
  for (int cell = 1; cell <= kGridCells; ++cell) show_cell(cell);
  const std::string pointer = glyph_text(0x10);
  int at = 1;
  for (;;) {
    for (int cell = 1; cell <= kGridCells; ++cell)
      w.put_text(grid_row(cell), grid_col(cell) - 1, cell == at ? pointer : " ");
    screen.show_cursor(false);
    const Key k = app.ui.read_key();
    // Esc leaves from the first cell only; on another cell it falls through with step 0 and the
    // pointer stays.
    if (k.is(KeyCode::kCtrlEsc) || (k.is(KeyCode::kEsc) && at == 1)) return;
    if (k.is(KeyCode::kCtrlEnter)) {
      app.settings.colours = view.colours;
      app.ui.set_colour_table(view.colours);
      return;
    }
    if (k.is(KeyCode::kEnter)) {
      int fore = colour(view, kColourFore, kind_of(at), row_of(at));
      int back = colour(view, kColourBack, kind_of(at), row_of(at));
      PICK_COLOR(app, fore, back);
      // Written back without asking whether the picker accepted, since it leaves fore and back as
      // they were on a rejection.
      set_colour(view, kColourFore, kind_of(at), row_of(at), fore);
      set_colour(view, kColourBack, kind_of(at), row_of(at), back);
      show_cell(at);
      continue;
    }
    // Down and up go through the cells in their numbers (down a column, then on to the next); right and
    // left go across to the next column on the same row.
    int step = 0;
    if (k.is(KeyCode::kDown) || k.is(KeyCode::kTab)) step = 1;
    if (k.is(KeyCode::kUp) || k.is(KeyCode::kShiftTab)) step = -1;
    if (k.is(KeyCode::kRight)) step = kColourRows;
    if (k.is(KeyCode::kLeft)) step = -kColourRows;
    // Wraps both ways over 1..21. From cell 1, left gives (0 - 7) % 21 = -7, which the added 21
    // turns into 14, so cell 15; without it the index would go negative. From cell 21, down gives
    // 21 % 21 = 0, so cell 1.
    at = ((at - 1 + step) % kGridCells + kGridCells) % kGridCells + 1;
  }
}

int SETTING_FOR(App& app, int cancel) {
  reread_settings(app);
  Settings& s = app.settings;
  const bool old_log = s.log_tx;
  // The period and the interval as written: whatever writes the record first brings the average-cost
  // categories and the price history along with them, so that the file never holds a period the categories
  // were not made for.
  int16_t old_hold = s.hold_days;
  int16_t old_interval = s.history_interval;
  // Compares with the last values carried along, not with those at entry, and updates them at the
  // end: after F2 has done the work, an accepted form with the same numbers does not repeat it.
  // The categories are remade only when dcat_in_use is set.
  const auto bring_along = [&](const Settings& to) {
    if (to.hold_days != old_hold && app.dcat_in_use) {
      DCAT_CHG(app, old_hold, to.hold_days);
      // The period on file as soon as the categories are made for it: the rebuild's question that may follow
      // can be the program's last key.
      if (to.history_interval != old_interval) {
        // Filed with the old interval because the price history has not been rebuilt yet; the new
        // interval goes to the file with the caller's save.
        Settings period = to;
        period.history_interval = old_interval;
        if (std::string e = save_settings(app.dir, period); !e.empty()) SHOW_ERROR(app, e);
      }
    }
    if (to.history_interval != old_interval) REBUILD_HIST(app, old_interval, to.history_interval);
    old_hold = to.hold_days;
    old_interval = to.history_interval;
  };
  const int16_t saved_lines = s.lines_per_page;

  Screen& screen = app.ui.screen();
  const Colour colour = app.ui.colours(WinKind::kForms, Subject::kOther);
  screen.set_colour(colour);
  Outcome outcome;
  {
    Window w(screen, WindowShape{21, 67}, colour);
    w.put_text(2, 27, "Global Settings");
    w.double_separator(3);
    w.put_text(4, 4, "Long Term Holding Period in Days :");
    w.put_text(5, 4, "(Enter 0 to ignore long/short term.)");
    w.put_text(6, 4, "Confirm Adds     :");
    w.put_text(7, 4, "Confirm Updates  :");
    w.put_text(8, 4, "Confirm Deletes  :");
    w.put_text(9, 4, "Reinvest Distr   :");
    w.put_text(10, 4, "Log Transactions :");
    w.put_text(10, 31, "(Not the Activity Log. See Help.)");
    w.put_text(11, 4, "Price History Interval in Days :");
    w.put_text(12, 6, "(Enter 0 to log all prices.)");
    w.put_text(13, 4, "Backup Command   :");
    w.put_text(15, 4, "Printer Attributes");
    w.put_text(16, 6, "Append Reports :");
    w.put_text(17, 6, "Lines Per Page :");
    w.put_text(18, 6, "Line Draw Chars:");
    w.put_text(20, 3, "CNTL-ENTER:Form Accept   F2:Set Colors     CNTL-ESC:Form Reject");

    Form form(app.ui, w, kHelp);
    form.set_reporter([&app](const std::string& m) { SHOW_ERROR(app, m); });
    form.add(start_field());
    form.add(whole_field(4, 39, s.hold_days, 3));
    form.add(yes_no_field(6, s.confirm_add));
    form.add(yes_no_field(7, s.confirm_update));
    form.add(yes_no_field(8, s.confirm_delete));
    form.add(yes_no_field(9, s.reinvest));
    form.add(yes_no_field(10, s.log_tx));
    form.add(whole_field(11, 38, s.history_interval, 3));
    form.add(text_field(14, 6, s.backup_cmd));
    form.add(yes_no_field(16, s.append_reports));
    form.add(whole_field(17, 23, s.lines_per_page, 2).with_check([&s](Form&) {
      const std::string refused = check_lines_per_page(s.lines_per_page);
      return refused.empty() ? Next::next() : Next::refuse(refused);
    }));
    form.add(yes_no_field(18, s.line_draw));
    form.add(end_field());
    form.alert({Key::function(2)}, [&](Form&, const Key&) {
      // SET_COLORS changes app.settings, which s refers to, so the copy below takes the new
      // colours along. The save follows even when the colours were rejected, and it files the
      // other fields as edited so far.
      SET_COLORS(app);
      // The record as it stands, but never a lines-per-page value its check refused.
      Settings now = s;
      if (!check_lines_per_page(now.lines_per_page).empty()) now.lines_per_page = saved_lines;
      bring_along(now);
      if (std::string e = save_settings(app.dir, now); !e.empty()) SHOW_ERROR(app, e);
      return Next::stay();
    });
    outcome = form.run(1);
  }
  if (outcome != Outcome::kAccepted) {
    // The edits are already in app.settings, so the file is read again to get rid of them.
    reread_settings(app);
    screen.set_default_colour();
    return cancel;
  }
  bring_along(s);
  if (std::string e = save_settings(app.dir, s); !e.empty()) PROGRAM_STOP(app, kSettingsStop, e);
  // old_log was taken before the form wrote to s, so this runs only when logging goes from off to
  // on.
  if (s.log_tx && !old_log) discard_stale_tx_log(app);
  screen.set_default_colour();
  return 0;
}

}  // namespace quorix
