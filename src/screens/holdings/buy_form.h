// The purchase form: a lot recorded, changed or deleted, and a distribution reinvested; and the fractions
// window that the purchase, sale, price and reinvestment forms show beside them.
#pragma once

#include "book/state/actions.h"
#include "data/date.h"
#include "data/decimal.h"
#include "data/fixed_string.h"
#include "shell/app.h"
#include "ui/window.h"

namespace quorix {

// The sixteenths of a dollar with their decimal values, in a 17 x 13 window beside the form of shape `form`
// that opens next; it closes with its holder. It opens by the placement rule, moved in only as far as needed
// for the form to open after its right edge and below its top row, so that neither hides the other.
class FractionsWindow {
 public:
  FractionsWindow(Ui& ui, const WindowShape& form);

 private:
  Window window_;
};

// kAdd a purchase of the security `symbol`; kChange or kDelete the lot in OPN; kAddMany purchases of any
// security, one after another (the symbol typed); kReinvest the distribution in DIS at `price`. `symbol` and
// `date` are the caller's (the working symbol and date) and receive what was typed. 0 when a record was
// written or deleted (kAddMany: when the last entry was), else the action.
int BUY_FOR(App& app, Str<5>& symbol, FormAction action, Price price, Date& date);

}  // namespace quorix
