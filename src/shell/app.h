// The screen program's context, passed to every screen procedure first: the book (files, buffers, settings,
// code tables, clock), the Ui (screen, terminal, colours, help, keys) and the little run-time state the menus
// hand to the forms. Created once by main (and once per test). Every bookkeeping procedure takes the book,
// which an App is.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "book/reports/report_jobs.h"
#include "book/state/book.h"
#include "book/state/transactions.h"
#include "ui/ui.h"

namespace quorix {

// A "For Dates :" choice: "ALL" dates or a "RANGE".
enum class DatesChoice { kAll, kRange };

struct App : Book {
  App(std::filesystem::path folder, Terminal& terminal) : Book(std::move(folder)), ui(terminal) {
    stop = [this](const std::string& m) { ui.stop(m); };
    // What a form let out may have begun a logged transaction: none of it stays.
    ui.set_cleanup([this] {
      if (settings.log_tx) ROLLBACK_TX(*this);
    });
  }

  Ui ui;

  // Handed by the activity menu to the entry forms, which update them with what the user typed.
  Str<5> work_symbol;
  Date work_date = 0;

  // The report date range (0 and 0: all dates), set by the log maintenance menu and the report menu.
  Date report_from = 0;
  Date report_to = 0;
  // The "For Dates :" choice of the log maintenance menu, and that of the dialog, each kept from one use to
  // the next.
  DatesChoice log_dates_choice = DatesChoice::kAll;
  DatesChoice dates_choice = DatesChoice::kAll;
  // The reports' dialogs and menu choices, kept for the run, and Schedule B's amount for Schedule D.
  ReportState reports;

  // The purchases, the sales and the distributions added through their forms this run, shown as their record
  // counters.
  int buy_count = 0;
  int sell_count = 0;
  int distr_count = 0;

  // F10 in the menus of the screens below the program's own: the DOS shell, which only the program's top
  // can run (it repeats the start-up). Empty: F10 does nothing.
  std::function<void()> dos_shell;
};

}  // namespace quorix
