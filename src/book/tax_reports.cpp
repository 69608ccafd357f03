// Schedule B and Schedule D of a tax year.
#include "book/report_jobs.h"

namespace quorix {

bool SCHED_B_REP(ReportRun&) {
  return false;
}
bool SCHED_D_REP(ReportRun&) {
  return false;
}

}  // namespace quorix
