/*
 * Opens the pick lists of security types and distribution types over the code tables in memory.
 * Both leave the choice in the current entry of those tables.
 */
#include "screens/income/type_lists.h"
#include "shell/pick_list.h"

namespace quorix {

// Types whose number is a multiple of 100 are headings: 200 is passed over, 201 can be picked.
int SECTYP_TAB(App& app, int& mode) {
  static const PickListDef kDef{25, 43, {2, 16, "Security Type"}, {4, 3, "Type    Description"},       6, 23,
                                3,  11, {24, 17, "ENTER:Select"}, "No records in Security Type table!"};
  // A group heading cannot be picked.
  return pick_table_row<SecType>(app, kDef, app.codes.sec_types, app.codes.sec_type, mode,
                                 [](const SecType& t) { return t.number % 100 != 0; });
}

int DISTR_TAB(App& app, int& mode) {
  static const PickListDef kDef{12, 36, {2, 11, "Distribution Type"}, {4, 3, "Type  Description"},      6, 10,
                                3,  9,  {11, 13, "ENTER:Select"},     "No records in Distr Type Table!"};
  return pick_table_row(app, kDef, app.codes.dis_types, app.codes.dis_type, mode);
}

}  // namespace quorix
