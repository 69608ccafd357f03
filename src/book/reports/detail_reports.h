// The detail reports of the logs (open lots, closed lots, distributions) of the tagged securities, and the
// sell report of a sale in progress. Their procedures are OPNDET_REP, CLSDET_REP, DISDET_REP and SELL_REP
// (report_jobs.h); this is what they share with the tests.
#pragma once

#include "book/figures/totals.h"
#include "book/trades/sales.h"

namespace quorix {

// The sale totals the sell report prints: the sale's shares, amount and commission, and the cost and
// purchase commission of the shares taken.
ClsTot sale_totals(const Sale& sale, const SaleList& list);

}  // namespace quorix
