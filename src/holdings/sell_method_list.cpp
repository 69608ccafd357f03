/*
 * Offers the sell methods loaded in app.codes as a pick list and copies the chosen one to
 * app.codes.sell_method.
 */
#include "holdings/sell_methods.h"
#include "shell/pick_list.h"

namespace quorix {

int SELMETH_TAB(App& app, int& mode) {
  static const PickListDef kDef{15, 32, {2, 10, "Sell Method"},   {4, 3, "Method  Description"},     6, 13,
                                4,  11, {14, 11, "ENTER:Select"}, "No records in Sell Method Table!"};
  const auto& t = app.codes.sell_methods;
  const int i = run_pick_list(app, kDef, t.size(), [&](size_t k) {
    return PickRow{t[k].code.str(), t[k].description.str()};
  });
  // Without a selection, sell_method stays as it was and mode is returned.
  if (i < 0) return mode;
  app.codes.sell_method = t[static_cast<size_t>(i)];
  return 0;
}

}  // namespace quorix
