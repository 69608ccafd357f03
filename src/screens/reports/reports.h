// The report screens: the Reports menu, the dispatcher every screen prints through, its dialogs and the
// portfolio value screen. The
// dialogs return 0 when accepted and their cancel value when the user cancels.
#pragma once

#include "shell/app.h"

namespace quorix {

// The Reports menu of the main menu, until the user leaves it.
void REPORT_MEN(App& app);

// Prints one report: asks the device first unless `device_chosen`, shows the report's progress message while
// it prints (ESC stops it), and tells the user when the report is not available or its output failed.
void REPORT_PRT(App& app, const Str<5>& device, const Str<30>& file, bool device_chosen, int code, Date date,
                double price, bool subtotal);

// "Print to :" PRN or FILE (then the file name).
int DEVICE_FOR(App& app, int cancel, Str<5>& device, Str<30>& file);
// "Print File": a name that passes VALID_FNAME, proposed from the last one.
int FILE_FOR(App& app, int cancel, Str<30>& file);
// "Enter Tax Year :": proposes last year; a two-digit year is taken in the window of typed dates.
int GET_TAX_YR(App& app, int cancel, int& year);
// "Print Logs :": 4 all, 1 open, 2 closed, 3 distributions.
int SELLOG_FOR(App& app, int cancel, int& choice);
// The detail report of the chosen log, or all three into one output.
void DETAIL_FOR(App& app, int choice, const Str<5>& device, const Str<30>& file);
// The detail report of a log browse (Report::kOpenDetail, kClosedDetail or kDistrDetail) for the security
// on screen: only it is tagged, then the device is asked and the report printed.
void LOG_REPORT(App& app, int code, int64_t sec_pos);
// "Form 1099-B received :" YES or NO (`no_1099b`: every lot of Form 8949 in box C or F).
int F1099B_FOR(App& app, int cancel, bool& no_1099b);
// Form 8949 of the tax year, with the choice of F1099B_FOR.
void FORM_8949_PRT(App& app, const Str<5>& device, const Str<30>& file, int year, bool no_1099b);
// The portfolio value screen of the tagged securities over the report date range; F2 prints it.
void SHOW_PORT_VALUE(App& app);
// Schedule B, then Schedule D, into one output.
void TAX_FOR(App& app, const Str<5>& device, const Str<30>& file, int year);

}  // namespace quorix
