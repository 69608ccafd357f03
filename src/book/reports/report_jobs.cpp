/*
 * Turns a report code into a finished report. The table supplies the procedure and its wording,
 * and entry looks a code up in it. report_text and run_report both fill a ReportPrinter through a
 * ReportRun; the first returns the text, the second prepares the file, sends the stream to the
 * device and completes the file. Exceptions from either path end in failed, so callers get a
 * ReportOutcome instead.
 */
#include "book/reports/report_jobs.h"

#include <array>
#include <exception>

namespace quorix {

namespace {

struct ReportEntry {
  bool (*procedure)(ReportRun&);
  const char* message;
  const char* name;  // how the user knows the report
};

// The position is the code less one, so the rows must keep the order of Report::Code: kSell is 5
// and stands at index 4. A new report goes at the end and raises the array size.
constexpr std::array<ReportEntry, 13> kReports{{
    {BROKER_REP, "Printing Broker Report (ESC=Abort)", "The Broker Report"},
    {SUMMARY_REP, "Printing Summary Report (ESC=Abort)", "The Summary Report"},
    {PORT_REP, "Printing Portfolio Report (ESC=Abort)", "The Portfolio Report"},
    {PRC_HST_REP, "Printing Price History Report (ESC=Abort)", "The Price History Report"},
    {SELL_REP, "Printing Open Information for Shares Sold (ESC=Abort)", "The Sell Report"},
    {ALLOC_REP, "Printing Allocation Report (ESC=Abort)", "The Allocation Report"},
    {SCHED_B_REP, "Printing Schedule B (ESC=Abort)", "Schedule B"},
    {SCHED_D_REP, "Printing Schedule D (ESC=Abort)", "Schedule D"},
    {OPNDET_REP, "Printing Open Detail Report (ESC=Abort)", "The Open Detail Report"},
    {CLSDET_REP, "Printing Closed Detail Report (ESC=Abort)", "The Closed Detail Report"},
    {DISDET_REP, "Printing Distribution Detail Report (ESC=Abort)", "The Distribution Detail Report"},
    {FORM_8949_REP, "Printing Form 8949 (ESC=Abort)", "Form 8949"},
    {PORT_VALUE_REP, "Printing Portfolio Value (ESC=Abort)", "The Portfolio Value"},
}};

// Null for codes outside 1 to 13, including the 0 that a ReportJob starts with.
const ReportEntry* entry(int code) {
  return code >= 1 && code <= static_cast<int>(kReports.size()) ? &kReports[static_cast<size_t>(code - 1)]
                                                                : nullptr;
}

std::string not_available(const ReportEntry& e) {
  std::string m = e.name;
  m += " is not available in this version";
  return m;
}

// What a report met that it could not handle (memory, a library's own failure): the stop message, and the
// job failed. The screen's stop prompt may end the program from there.
ReportOutcome failed(Book& book, const std::exception& e) {
  // The text goes out through PROGRAM_STOP, which is why the outcome's own message stays empty.
  PROGRAM_STOP(book, "Report : ", e.what());
  return {ReportOutcome::Kind::kFailed, ""};
}

ReportOutcome no_report(int code) {
  std::string m = "There is no report ";
  m += std::to_string(code);
  return {ReportOutcome::Kind::kNotAvailable, m};
}

}  // namespace

std::string report_message(int code) {
  const ReportEntry* e = entry(code);
  return e ? e->message : "";
}

ReportOutcome report_text(Book& book, const ReportJob& job, ReportState& state, std::string& text) {
  // Emptied first, so that an unknown code or an unavailable report leaves no earlier text behind.
  text.clear();
  const ReportEntry* e = entry(job.code);
  if (!e) return no_report(job.code);
  try {
    ReportPrinter printer(book);
    // An empty function: nobody watches the progress here.
    const ReportProgress progress;
    ReportRun run{book, printer, job, state, progress};
    if (!e->procedure(run)) return {ReportOutcome::Kind::kNotAvailable, not_available(*e)};
    text = stream_to_text(printer.stream());
  } catch (const std::exception& ex) {
    text.clear();
    return failed(book, ex);
  }
  return {};
}

ReportOutcome run_report(Book& book, const ReportJob& job, ReportState& state, AbortCheck abort,
                         const ReportProgress& progress) {
  const ReportEntry* e = entry(job.code);
  if (!e) return no_report(job.code);
  try {
    const std::string device = job.device.str();
    const bool append = book.settings.append_reports;
    PRT_FILE_BEG(book, device, job.file, append);
    ReportPrinter printer(book, std::move(abort));
    ReportRun run{book, printer, job, state, progress};
    if (!e->procedure(run)) return {ReportOutcome::Kind::kNotAvailable, not_available(*e)};
    const std::string sent = send_report(book, SET_DEV(device), printer.stream());
    // A failed send returns before PRT_FILE_END, with the text from send_report as the message.
    if (!sent.empty()) return {ReportOutcome::Kind::kFailed, sent};
    if (!PRT_FILE_END(book, device, job.file, append)) return {ReportOutcome::Kind::kFailed, ""};
    // Asked last on purpose: an aborted report has by now been sent and its file completed, and
    // only the outcome differs.
    if (printer.aborted()) return {ReportOutcome::Kind::kAborted, ""};
  } catch (const std::exception& ex) {
    return failed(book, ex);
  }
  return {};
}

}  // namespace quorix
