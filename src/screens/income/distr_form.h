// The distribution form and its reinvestment question. What they write and compute is the book's
// (book/distributions.h).
#pragma once

#include "book/state/actions.h"
#include "book/trades/distributions.h"
#include "data/date.h"
#include "data/decimal.h"
#include "data/fixed_string.h"
#include "shell/app.h"

namespace quorix {

// kAdd a distribution of the security `symbol`; kChange or kDelete the distribution in DIS (read by the
// caller, so the file's position is its); kAddMany distributions of any security, one after another.
// `symbol` and `date` are the caller's (the working symbol and date) and receive what was typed. A new
// distribution that may be reinvested is offered for reinvestment, which opens the purchase form. 0 when a
// record was written or deleted, else the action (cancelled or declined); kAddMany ends only by cancelling
// and returns kAddMany.
int DISTR_FOR(App& app, Str<5>& symbol, FormAction action, Date& date);

// Whether to reinvest the distribution in DIS, and at what price (proposed in `price`, which receives the one
// typed; one whose shares would not fit is refused as check_reinvestment says). True to reinvest; false at
// once, asking nothing, with "Reinvest Distr" off.
bool REINVEST_FOR(App& app, Price& price);

}  // namespace quorix
