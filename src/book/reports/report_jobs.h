// The print jobs: the report codes with their procedures and progress messages, the state the
// reports keep for the whole run, and one job run from the file preparation to the file output. Without a
// screen: the screen's REPORT_PRT chooses the device and shows the progress around run_report; a command
// calls run_report directly.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "book/figures/totals.h"
#include "book/reports/report_printer.h"
#include "book/state/book.h"
#include "book/trades/sales.h"
#include "data/date.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

struct AllocTable;  // book/allocation.h
struct MonthValue;  // book/charts/portfolio_value.h

// The report codes, as Report::kPortfolio.
struct Report {
  enum Code : int {
    kBroker = 1,
    kSummary = 2,
    kPortfolio = 3,
    kPriceHistory = 4,
    kSell = 5,
    kAllocation = 6,
    kScheduleB = 7,
    kScheduleD = 8,
    kOpenDetail = 9,
    kClosedDetail = 10,
    kDistrDetail = 11,
    kForm8949 = 12,
    kPortfolioValue = 13,
  };
};

// What the reports keep from one run of the Reports menu to the next, for the whole run of the program.
struct ReportState {
  Str<30> last_file;            // the last name accepted in "Print File", proposed next time
  Str<5> dialog_device{"PRN"};  // the last choice of "Print to :"
  int log_choice = 4;           // the last choice of "Print Logs :": 4 all, 1 open, 2 closed, 3 distributions
  // The Reports menu's choices: securities 0 "ALL" / 1 "SELECT", dates 0 "ALL" / 1 "RANGE", device.
  int menu_securities = 0;
  int menu_dates = 0;
  Str<5> menu_device{"PRN"};
  bool no_1099b = false;  // the last answer to "Form 1099-B received :" (NO)
  // Capital-gain distributions of the tax year: set by Schedule B, printed by Schedule D.
  Money cap_gain_dist;
  // The sale in progress, for the sell report: set by the sale display while it prints, else null.
  const Sale* sale = nullptr;
  const SaleList* sale_list = nullptr;
  // The figures the security summary screen has on show, for the summary report it prints (a job whose
  // device was not chosen); else null.
  const SecTot* summary = nullptr;
  // The allocation table the allocation screen has built, for the report it prints (a job whose device was
  // not chosen); else null.
  const AllocTable* allocation = nullptr;
  // The months the portfolio value screen has on show, for the report it prints; else null.
  const std::vector<MonthValue>* portfolio_values = nullptr;
};

// One print job: the seven parameters of REPORT_PRT and the report date range in force (0 and 0: all).
struct ReportJob {
  Str<5> device{"PRN"};
  Str<30> file;
  bool device_chosen = true;
  int code = 0;
  Date date = 0;
  double price = 0;
  bool subtotal = false;
  Date from = 0;
  Date to = 0;
  bool no_1099b = false;  // Form 8949: no Form 1099-B came, every lot in box C or F
};

// "Printing Portfolio Report (ESC=Abort)" ...; "" for a code that names no report.
std::string report_message(int code);

// What became of a job.
struct ReportOutcome {
  enum class Kind { kPrinted, kAborted, kNotAvailable, kFailed };
  Kind kind = Kind::kPrinted;
  std::string message;  // kNotAvailable and kFailed: what to tell the user
};

// Where a report has got: a label at a column of the progress line and the security's symbol at another
// ("Processing Open Records (" at 24, the symbol at 49), or a label alone (symbol_col 0, the symbol blank);
// the screen shows it, a command need not.
struct ReportProgressLine {
  const char* label;
  int label_col;
  int symbol_col;
};
using ReportProgress = std::function<void(const ReportProgressLine& line, const Str<5>& symbol)>;
// The tax year's walk over the closed records (Schedule D, Form 8949).
inline constexpr ReportProgressLine kClosedRecordsProgress{"Processing Closed Records", 27, 0};

// Everything a report procedure gets: the printer to fill, the job and the state.
struct ReportRun {
  Book& book;
  ReportPrinter& printer;
  const ReportJob& job;
  ReportState& state;
  const ReportProgress& progress;
};

// The report procedures by code: true when it printed (possibly aborted), false when the report is not
// available in this version (it printed nothing).
bool BROKER_REP(ReportRun& run);
bool SUMMARY_REP(ReportRun& run);
bool PORT_REP(ReportRun& run);
bool PRC_HST_REP(ReportRun& run);
bool SELL_REP(ReportRun& run);
bool ALLOC_REP(ReportRun& run);
bool SCHED_B_REP(ReportRun& run);
bool SCHED_D_REP(ReportRun& run);
bool OPNDET_REP(ReportRun& run);
bool CLSDET_REP(ReportRun& run);
bool DISDET_REP(ReportRun& run);
bool FORM_8949_REP(ReportRun& run);   // book/tax/
bool PORT_VALUE_REP(ReportRun& run);  // book/charts/portfolio_value_report.cpp

// The job from PRT_FILE_BEG to PRT_FILE_END under the "Append Reports" setting: the report's text reaches
// its device even when aborted. A report that is not available touches no file.
ReportOutcome run_report(Book& book, const ReportJob& job, ReportState& state, AbortCheck abort = {},
                         const ReportProgress& progress = {});

// The report's text as PRT_FILE_END would write it into the user's file (each line without trailing blanks
// and ended by CR LF), for a command: no device, no file of the folder is touched. A report that is not
// available gives kNotAvailable and no text.
ReportOutcome report_text(Book& book, const ReportJob& job, ReportState& state, std::string& text);

}  // namespace quorix
