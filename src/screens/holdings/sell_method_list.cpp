/*
 * Offers the sell methods held in app.codes as a pick list, and checks a method code with refusals
 * shown in the error window.
 */
#include "screens/holdings/sell_method_list.h"

#include "shell/pick_list.h"
#include "shell/prompts.h"

namespace quorix {

int SELMETH_TAB(App& app, int& mode) {
  static const PickListDef kDef{15, 32, {2, 10, "Sell Method"},   {4, 3, "Method  Description"},     6, 13,
                                4,  11, {14, 11, "ENTER:Select"}, "No records in Sell Method Table!"};
  return pick_table_row(app, kDef, app.codes.sell_methods, app.codes.sell_method, mode);
}

bool CHK_METHOD(App& app, const Str<4>& type, const Str<4>& code) {
  // The fourth argument selects the other overload, so this is no recursion.
  return CHK_METHOD(app, type, code, [&app](const std::string& m) { SHOW_ERROR(app, m); });
}

}  // namespace quorix
