/*
 * Holds the dialogs that ask what to print and where, and the calls that send the reports off.
 * Every report passes through print_job, which asks for the device unless the caller has settled
 * it, runs the report under a progress window and shows its message at the end. The dialogs return
 * 0 when accepted and the caller's `cancel` value otherwise, writing their results only on
 * acceptance. The device, file and log choices are kept in app.reports and offered the next time.
 */
#include <string>

#include "book/reports/output_files.h"
#include "book/reports/report_printer.h"
#include "book/state/checks.h"
#include "book/state/tags.h"
#include "screens/reports/reports.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace quorix {

namespace {

constexpr const char* kHelp = "REPORTS";

Colour dialog_colour(App& app) {
  return app.ui.colours(WinKind::kOther, Subject::kOther);
}

// ESC in the keys waiting stops the report; the other keys are dropped.
AbortCheck escape_poll(App& app) {
  // Empties the whole queue at each poll, so keys typed during a report don't reach the screen
  // behind it.
  return [&app] {
    bool esc = false;
    while (std::optional<Key> k = app.ui.poll_key()) {
      if (k->is(KeyCode::kEsc)) esc = true;
    }
    return esc;
  };
}

// Runs `print` with "Append Reports" on after the first report, restored afterwards.
template <class Each>
void one_output(App& app, Each&& print) {
  // The user's own setting is kept here: when it is already on, the first report appends too.
  const bool saved = app.settings.append_reports;
  print([&app] { app.settings.append_reports = true; });
  app.settings.append_reports = saved;
}

void print_job(App& app, ReportJob job) {
  const int code = job.code;
  // Leaving the device dialog drops the report without a message. The job is a copy, so the device
  // and file chosen go into it and not back to the caller.
  if (!job.device_chosen && DEVICE_FOR(app, 1, job.device, job.file) != 0) return;
  ReportOutcome outcome;
  {
    // The block closes the progress window before an error message is shown.
    ProgressWindow progress(app.ui, dialog_colour(app));
    progress.show(report_message(code));
    // The report's label, and the symbol in brackets after it as each security's records print (a label
    // without a symbol column stands alone).
    const ReportProgress line = [&](const ReportProgressLine& l, const Str<5>& symbol) {
      progress.show("");
      progress.put(l.label_col, l.label);
      if (l.symbol_col > 0) {
        progress.put(l.symbol_col, symbol.padded());
        // The symbol is padded to five characters, so the bracket stands five columns on whatever
        // its length.
        progress.put(l.symbol_col + 5, ")");
      }
      app.ui.screen().flush(app.ui.terminal());
    };
    outcome = run_report(app, job, app.reports, escape_poll(app), line);
  }
  app.ui.screen().set_default_colour();
  if (!outcome.message.empty()) SHOW_ERROR(app, outcome.message);
}

}  // namespace

void REPORT_PRT(App& app, const Str<5>& device, const Str<30>& file, bool device_chosen, int code, Date date,
                double price, bool subtotal) {
  // The values go in the order of ReportJob's fields, with the current report dates last.
  print_job(app, {device, file, device_chosen, code, date, price, subtotal, app.report_from, app.report_to});
}

void FORM_8949_PRT(App& app, const Str<5>& device, const Str<30>& file, int year, bool no_1099b) {
  // The year travels in the job's date field, as it does for the schedules in TAX_FOR. The device
  // counts as chosen, so no dialog opens.
  ReportJob job{device, file, true, Report::kForm8949, year, 0, false, app.report_from, app.report_to};
  job.no_1099b = no_1099b;
  print_job(app, job);
}

int F1099B_FOR(App& app, int cancel, bool& no_1099b) {
  Window w(app.ui.screen(), WindowShape{.rows = 3, .cols = 36}, dialog_colour(app));
  w.put_text(2, 3, "Form 1099-B received :");
  // The question is whether the form was received, the reverse of the flag: YES is item 0 and
  // gives false, NO is item 1 and gives true.
  int item = no_1099b ? 1 : 0;
  Form form(app.ui, w, kHelp);
  form.add(start_field());
  form.add(choice_field(2, {{"YES", 27}, {"NO", 31}}, item));
  form.add(end_field());
  if (form.run(1) != Outcome::kAccepted || item < 0) return cancel;
  no_1099b = item == 1;
  return 0;
}

int DEVICE_FOR(App& app, int cancel, Str<5>& device, Str<30>& file) {
  Window w(app.ui.screen(), WindowShape{.rows = 3, .cols = 30}, dialog_colour(app));
  w.put_text(2, 3, "Print to :");
  Str<5> choice = app.reports.dialog_device;
  Form form(app.ui, w, kHelp);
  form.add(start_field());
  form.add(choice_field(2, {{"PRN", 21}, {"FILE", 25}}, choice).with_check([&](Form&) {
    // Leaving the file dialog returns here with the device still to choose. Otherwise this field
    // accepts the form itself, with no further step to the end field.
    if (choice == Str<5>(kFileDevice) && FILE_FOR(app, 1, file) != 0) return Next::stay();
    return Next::accept();
  }));
  form.add(end_field());
  if (form.run(1) != Outcome::kAccepted) return cancel;
  app.reports.dialog_device = choice;
  device = choice;
  return 0;
}

int FILE_FOR(App& app, int cancel, Str<30>& file) {
  Window w(app.ui.screen(), WindowShape{.rows = 5, .cols = 46}, dialog_colour(app));
  w.put_centred(2, 2, 44, "Print File");
  w.put_text(4, 3, "Filename :");
  // Edited as a copy, so a name that is refused or abandoned changes neither the caller's file nor
  // the one remembered.
  Str<30> name = app.reports.last_file;
  Form form(app.ui, w, kHelp);
  form.set_reporter([&app](const std::string& m) { SHOW_ERROR(app, m); });
  form.add(start_field());
  form.add(text_field(4, 14, name, true).with_check([&app, &name](Form&) {
    if (!VALID_FNAME(name)) return Next::refuse("Invalid File Name");
    const std::string typed = name.str();
    // Checked by its full path as well as the typed name, after the plain test of the name's form
    // has passed.
    if (const Verdict own = check_output_file(app.dir, report_file_path(app, typed), typed))
      return Next::refuse(own->message);
    return Next::accept();
  }));
  form.add(end_field());
  if (form.run(1) != Outcome::kAccepted) return cancel;
  app.reports.last_file = name;
  file = name;
  return 0;
}

int GET_TAX_YR(App& app, int cancel, int& year) {
  Window w(app.ui.screen(), WindowShape{.rows = 3, .cols = 24}, dialog_colour(app));
  w.put_text(2, 3, "Enter Tax Year :");
  // Last year is offered, as in 2024 when today falls in 2025.
  int entry = to_ymd(app.today()).year - 1;
  Form form(app.ui, w, kHelp);
  form.add(start_field());
  form.add(whole_field(2, 20, entry, 4));
  form.add(end_field());
  if (form.run(1) != Outcome::kAccepted) return cancel;
  // Two digits mean the year of a typed date's window; more are the year as typed.
  year = entry < 100 ? window_year(entry, to_ymd(app.today()).year) : entry;
  return 0;
}

int SELLOG_FOR(App& app, int cancel, int& choice) {
  Window w(app.ui.screen(), WindowShape{.rows = 3, .cols = 44}, dialog_colour(app));
  w.put_text(2, 3, "Print Logs :");
  // Maps the words' places on screen to the choice codes, so this order must match the choice
  // field's. Picking CLOSE gives item 2 and code 2; ALL is item 0 and code 4.
  constexpr int kChoices[] = {4, 1, 2, 3};  // ALL, OPEN, CLOSE, DISTR
  int item = 0;
  // Finds the place of the last choice again. A code not in the table leaves item 0, ALL.
  for (int i = 0; i < 4; ++i) {
    if (kChoices[i] == app.reports.log_choice) item = i;
  }
  Form form(app.ui, w, kHelp);
  form.add(start_field());
  form.add(choice_field(2, {{"ALL", 23}, {"OPEN", 27}, {"CLOSE", 32}, {"DISTR", 38}}, item));
  form.add(end_field());
  if (form.run(1) != Outcome::kAccepted || item < 0) return cancel;
  choice = kChoices[item];
  app.reports.log_choice = choice;
  return 0;
}

void DETAIL_FOR(App& app, int choice, const Str<5>& device, const Str<30>& file) {
  one_output(app, [&](auto then_append) {
    // A single log's report code is 8 plus the choice: 9 for OPEN, 10 for CLOSE and 11 for DISTR.
    if (choice != 4) {
      REPORT_PRT(app, device, file, true, 8 + choice, 0, 0, false);
      return;
    }
    // Appending is switched on after the first report, so the second and third follow it into one
    // output instead of replacing it.
    for (int code : {Report::kOpenDetail, Report::kClosedDetail, Report::kDistrDetail}) {
      REPORT_PRT(app, device, file, true, code, 0, 0, false);
      then_append();
    }
  });
}

// Prints one security's report by leaving it as the only one tagged, so tags set earlier are lost.
// The device is asked for.
void LOG_REPORT(App& app, int code, int64_t sec_pos) {
  CLEAR_TAGS(app);
  TAG_IT(app, sec_pos);
  REPORT_PRT(app, Str<5>(), Str<30>(), false, code, 0, 0, false);
}

// Schedule B goes out first and Schedule D is appended to it; the append setting is put back
// afterwards.
void TAX_FOR(App& app, const Str<5>& device, const Str<30>& file, int year) {
  one_output(app, [&](auto then_append) {
    REPORT_PRT(app, device, file, true, Report::kScheduleB, year, 0, false);
    then_append();
    REPORT_PRT(app, device, file, true, Report::kScheduleD, year, 0, false);
  });
}

}  // namespace quorix
