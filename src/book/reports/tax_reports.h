// The figures of the tax worksheets that are worth checking on their own: the whole-dollar rounding and the
// columns of one sale on Schedule D.
#pragma once

#include "data/decimal.h"
#include "data/records.h"

namespace quorix {

// Rounded to the nearest whole dollar, halves away from zero, on the exact cents (730.50 -> 731, -0.50 ->
// -1).
Money whole_dollars(Money v);

// One closed lot on Schedule D.
struct SchedDLot {
  Money cost;       // (e): round(CLS:OPN_AMT + CLS:OPN_COMM + CLS:COMM)
  Money result;     // CLS:AMT - cost, not rounded: a loss (f) when negative, else a gain (g)
  Money net_sales;  // what the sales total of line 2c or 9c grows by: round(CLS:AMT - CLS:COMM)
};
SchedDLot sched_d_lot(const ClsRec& lot);

}  // namespace quorix
