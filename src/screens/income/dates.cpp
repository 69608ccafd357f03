/*
 * Two nested dialogs set the report date range held in the App. FOR_DATES offers all dates or a
 * range and opens DATES_FOR on top of itself for the range. DATES_FOR edits report_from and
 * report_to in place, so dates typed before a cancel stay there. Both return 0 or the caller's
 * cancel value.
 */
#include "screens/income/dates.h"

#include <utility>

#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

namespace {
Colour dialog_colour(App& app) {
  return app.ui.colours(WinKind::kOther, Subject::kOther);
}
}  // namespace

int FOR_DATES(App& app, int cancel) {
  Window w(app.ui.screen(), WindowShape{.rows = 3, .cols = 32}, dialog_colour(app));
  w.put_text(2, 3, "For Dates :");
  int choice = app.dates_choice == DatesChoice::kRange ? 1 : 0;  // the item shown
  Form form(app.ui, w, "MENU");
  form.add(start_field());
  form.add(choice_field(2, {{"ALL", 22}, {"RANGE", 26}}, choice).with_check([&](Form&) {
    app.dates_choice = choice == 1 ? DatesChoice::kRange : DatesChoice::kAll;
    if (app.dates_choice == DatesChoice::kAll) {
      app.report_from = 0;
      app.report_to = 0;
      return Next::accept();
    }
    // Cancelling the range dialog returns to this choice instead of closing it; dates_choice
    // already says kRange by then.
    return DATES_FOR(app, 1) == 0 ? Next::accept() : Next::stay();
  }));
  form.add(end_field());
  return form.run() == Outcome::kAccepted ? 0 : cancel;
}

int DATES_FOR(App& app, int cancel) {
  Window w(app.ui.screen(), WindowShape{.rows = 6, .cols = 26}, dialog_colour(app));
  w.put_centred(2, 2, 24, "Enter Date Range");
  w.put_text(4, 3, "Begin Date :");
  w.put_text(5, 3, "End Date   :");
  const int year = to_ymd(app.today()).year;
  Form form(app.ui, w, "MENU");
  form.add(start_field());
  form.add(date_field(4, 15, app.report_from, year).with_check([&](Form&) {
    return app.report_from == 0 ? Next::refuse() : Next::next();
  }));
  form.add(date_field(5, 15, app.report_to, year).with_check([&](Form&) {
    if (app.report_to == 0) return Next::refuse();
    // Dates typed in reverse are exchanged, not refused: begin 30 June and end 1 January become 1
    // January to 30 June.
    if (app.report_to < app.report_from) std::swap(app.report_from, app.report_to);
    return Next::accept();
  }));
  form.add(end_field());
  return form.run() == Outcome::kAccepted ? 0 : cancel;
}

}  // namespace quorix
