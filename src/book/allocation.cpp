/*
 * ALLOC_REP ignores the run it is given and returns false.
 */
#include "book/allocation.h"

#include "book/report_jobs.h"

namespace quorix {

bool ALLOC_REP(ReportRun&) {
  return false;
}

}  // namespace quorix
