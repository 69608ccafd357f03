// The price-history report and the broker report.
#include "book/report_jobs.h"

namespace quorix {

bool PRC_HST_REP(ReportRun&) {
  return false;
}
bool BROKER_REP(ReportRun&) {
  return false;
}

}  // namespace quorix
