/*
 * Runs the Reports menu as a small state machine. `field` names the group being asked: the report
 * list, then securities, dates and device, or straight from the list to the device for the reports
 * of every security. Answers go into the app's report state or into locals that last as long as
 * the menu, and the device step prints and returns to the list. A cancelled dialog leaves `field`
 * as it was, so the same group is asked again.
 */
#include <string>

#include "book/state/tags.h"
#include "screens/income/dates.h"
#include "screens/income/maintenance.h"
#include "screens/reports/reports.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace quorix {

namespace {

// The menu's groups (fields) and the items of the report list, by their codes.
constexpr int kList = 1, kSecs = 2, kDates = 3, kDevice = 4;
// Each value is both the item's position in menu_def and its index in kCodes, so the three must
// keep the same order: kTax is 3, the fourth entry of each.
enum Item { kPortfolio, kBroker, kAllocation, kTax, kSummary, kDetail, kHistory, kForm8949, kValue };
// Activity Detail has 0 because DETAIL_FOR prints it and no code is looked up here.
constexpr int kCodes[] = {Report::kPortfolio,    Report::kBroker,   Report::kAllocation,
                          Report::kScheduleB,    Report::kSummary,  0,
                          Report::kPriceHistory, Report::kForm8949, Report::kPortfolioValue};
// Items of the three choices.
constexpr int kSecsAll = 9, kDatesAll = 11, kDevicePrn = 13;

// The reports of every security, which go from the list straight to the device.
constexpr bool of_all_securities(int item) {
  // Relies on kPortfolio to kTax being consecutive, 0 to 3. The -1 that stands for no choice yet
  // gives false.
  return (item >= kPortfolio && item <= kTax) || item == kForm8949;
}

// An item's number is its position in `items`: the reports take 0 to 8, the securities pair 9 and
// 10, the dates 11 and 12, the device 13 and 14. Adding or moving an item means changing Item,
// kCodes and the kSecsAll, kDatesAll and kDevicePrn constants with it.
MenuDef menu_def() {
  MenuDef def;
  def.shape = WindowShape{23, 39};
  def.kind = WinKind::kOther;
  def.subject = Subject::kOther;
  def.help = "REPORTS";
  def.texts = {{2, 17, "Reports"},         {9, 13, "(All Securities)"},
               {16, 3, "For Securities:"}, {17, 3, "For Dates     :"},
               {19, 3, "Print to      :"}, {21, 2, "ENTER:Accept/Select     ESC:Prev/Quit"},
               {22, 17, "F10:DOS"}};
  def.single_lines = {10};
  def.double_lines = {20};
  def.items = {
      {U'1', "1) Portfolio", 4, 6, 5, {}, kList, false, {}},
      {U'2', "2) Broker", 5, 6, 5, {}, kList, false, {}},
      {U'3', "3) Allocation", 6, 6, 5, {}, kList, false, {}},
      {U'4', "4) Schedules B & D (Tax Form)", 7, 6, 5, {}, kList, false, {}},
      {U'5', "5) Security Summary", 11, 6, 5, {}, kList, false, {}},
      {U'6', "6) Activity Detail", 12, 6, 5, {}, kList, false, {}},
      {U'7', "7) Price History", 13, 6, 5, {}, kList, false, {}},
      {U'8', "8) Form 8949 (Wash Sales)", 14, 6, 5, {}, kList, false, {}},
      {U'9', "9) Portfolio Value", 15, 6, 5, {}, kList, false, {}},
      {U'A', "ALL", 16, 26, 0, {}, kSecs, false, {}},
      {U'S', "SELECT", 16, 30, 0, {}, kSecs, false, {}},
      {U'A', "ALL", 17, 26, 0, {}, kDates, false, {}},
      {U'R', "RANGE", 17, 30, 0, {}, kDates, false, {}},
      {U'P', "PRN", 19, 26, 0, {}, kDevice, false, {}},
      {U'F', "FILE", 19, 30, 0, {}, kDevice, false, {}},
  };
  def.choice_groups = {kSecs, kDates, kDevice};
  def.keys = {{Key::of(KeyCode::kEsc), {}}, {Key::of(KeyCode::kCtrlEsc), {}}, {Key::function(10), {}}};
  return def;
}

}  // namespace

void REPORT_MEN(App& app) {
  Menu menu(app.ui, menu_def());
  ReportState& st = app.reports;
  // The kept choices are offsets from the first item of their pair: menu_securities 1 gives 9 + 1
  // = 10, "SELECT".
  menu.set_current(kSecs, kSecsAll + st.menu_securities);
  menu.set_current(kDates, kDatesAll + st.menu_dates);
  menu.set_current(kDevice, st.menu_device == Str<5>(kFileDevice) ? kDevicePrn + 1 : kDevicePrn);

  int field = kList;
  int chosen = -1;
  bool subtotal = false;
  Date report_date = 0;
  // A working copy handed to FILE_FOR by reference, so a name entered for one report is still
  // there for the next one.
  Str<30> file = st.last_file;
  for (;;) {
    const MenuChoice c = menu.choose(field);
    if (c.key.is_fn(10)) {
      // Calling an empty std::function throws, hence the test.
      if (app.dos_shell) app.dos_shell();
      continue;
    }
    if (c.key.is(KeyCode::kCtrlEsc)) break;
    const bool all_securities = of_all_securities(chosen);
    if (c.key.is(KeyCode::kEsc)) {
      if (field == kList) break;
      // Goes back along the path that led here: the device returns to the dates, or to the list
      // when securities and dates were skipped; otherwise the previous group is one number lower.
      field = (field == kDevice && !all_securities) ? kDates : field == kDevice ? kList : field - 1;
      continue;
    }
    // CTRL-ENTER takes the choices as they stand and goes back to the list.
    if (c.key.is(KeyCode::kCtrlEnter) && field != kList) {
      field = kList;
      continue;
    }
    if (field == kList) {
      if (c.key.is(KeyCode::kCtrlEnter)) continue;
      menu.clear_marks(kList);
      chosen = c.item;
      menu.set_mark(chosen, true);
      // Cleared for each pick, so that a tax year or a subtotal answer from an earlier report does
      // not reach one that asks for neither.
      report_date = 0;
      subtotal = false;
      if (chosen == kPortfolio) {
        Key answer;
        subtotal = GET_CONFIRM(app, -2, "Subtotal by Broker/Inv Co?", &answer);
        // A "no" and a cancel both come back as false; only the key tells them apart.
        if (answer.is(KeyCode::kEsc) || answer.is(KeyCode::kCtrlEsc)) continue;
        report_date = app.today();
      } else if (chosen == kTax || chosen == kForm8949) {
        int year = 0;
        if (GET_TAX_YR(app, 1, year) != 0) continue;
        if (chosen == kForm8949 && F1099B_FOR(app, 1, st.no_1099b) != 0) continue;
        // For the tax reports this holds the bare year, such as 2023, not a date; TAX_FOR and
        // FORM_8949_PRT take it as their year.
        report_date = year;
      }
      field = of_all_securities(chosen) ? kDevice : kSecs;
      continue;
    }
    if (field == kSecs) {
      st.menu_securities = menu.current(kSecs) - kSecsAll;
      if (st.menu_securities == 0) TAG_ALL(app);  // "ALL" tags every security
      int pick_mode = 1;
      // A cancelled pick asks the securities again, with SELECT already stored as the kept choice.
      if (st.menu_securities == 1 && PICK_SECS(app, pick_mode) != 0) continue;
      field = kDates;
      continue;
    }
    if (field == kDates) {
      st.menu_dates = menu.current(kDates) - kDatesAll;
      if (st.menu_dates == 0) {
        app.report_from = 0;
        app.report_to = 0;
      } else if (DATES_FOR(app, 1) != 0) {
        continue;
      }
      // The portfolio value is a screen, which prints from itself (F2).
      if (chosen == kValue) {
        SHOW_PORT_VALUE(app);
        field = kList;
        continue;
      }
      field = kDevice;
      continue;
    }
    // The device, then the report.
    const bool to_file = menu.current(kDevice) != kDevicePrn;
    // Stored before the file name is asked, so the device choice is kept even if that dialog is
    // cancelled.
    st.menu_device = Str<5>(to_file ? kFileDevice : kPrinterDevice);
    if (to_file && FILE_FOR(app, 1, file) != 0) continue;
    if (chosen == kDetail) {
      int logs = 0;
      if (SELLOG_FOR(app, 1, logs) != 0) continue;
      DETAIL_FOR(app, logs, st.menu_device, file);
    } else if (chosen == kTax) {
      TAX_FOR(app, st.menu_device, file, report_date);
    } else if (chosen == kForm8949) {
      FORM_8949_PRT(app, st.menu_device, file, report_date, st.no_1099b);
    } else {
      // Portfolio, Broker, Allocation, Summary and Price History get here; `true` tells REPORT_PRT
      // that the device is already chosen.
      REPORT_PRT(app, st.menu_device, file, true, kCodes[chosen], report_date, 0, subtotal);
    }
    field = kList;
  }
  app.ui.screen().set_default_colour();
}

}  // namespace quorix
