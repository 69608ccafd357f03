// The dialogs that set the report date range (App::report_from, App::report_to; 0 and 0: all dates), for the
// logs and the reports.
#pragma once

#include "shell/app.h"

namespace quorix {

// "For Dates :" with "ALL" (the range becomes 0 and 0) and "RANGE" (DATES_FOR). 0 when accepted, `cancel`
// when cancelled.
int FOR_DATES(App& app, int cancel);

// "Enter Date Range": the begin and end dates typed into the range itself, neither left empty, and put in
// order. 0 when accepted, `cancel` when cancelled (the range keeps what was typed).
int DATES_FOR(App& app, int cancel);

}  // namespace quorix
