// The portfolio report and the summary report.
#include "book/report_jobs.h"

namespace quorix {

bool PORT_REP(ReportRun&) {
  return false;
}
bool SUMMARY_REP(ReportRun&) {
  return false;
}

}  // namespace quorix
