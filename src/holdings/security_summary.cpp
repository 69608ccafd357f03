/*
 * A call to SEC_SUMM returns at once, leaving app untouched.
 */
#include "holdings/security_summary.h"

namespace quorix {

void SEC_SUMM(App&, const Str<5>&) {}

}  // namespace quorix
