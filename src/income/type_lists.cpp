/*
 * Shows the two code tables as pick lists and copies the chosen row into the table's current
 * entry.
 */
#include "income/types.h"
#include "shell/pick_list.h"

namespace quorix {

int SECTYP_TAB(App& app, int& mode) {
  static const PickListDef kDef{25, 43, {2, 16, "Security Type"}, {4, 3, "Type    Description"},       6, 23,
                                3,  11, {24, 17, "ENTER:Select"}, "No records in Security Type table!"};
  const auto& t = app.codes.sec_types;
  // The second callback bars the group headings, whose numbers are multiples of 100: 200 cannot be
  // picked, 201 can.
  const int i = run_pick_list(
      app, kDef, t.size(),
      [&](size_t k) {
        return PickRow{t[k].code.str(), t[k].description.str()};
      },
      [&](size_t k) { return t[k].number % 100 != 0; });
  // A negative index means no pick: the current entry stays as it was, and the mode returned must
  // not be 0 if the caller is to notice.
  if (i < 0) return mode;
  app.codes.sec_type = t[static_cast<size_t>(i)];
  return 0;
}

int DISTR_TAB(App& app, int& mode) {
  static const PickListDef kDef{12, 36, {2, 11, "Distribution Type"}, {4, 3, "Type  Description"},      6, 10,
                                3,  9,  {11, 13, "ENTER:Select"},     "No records in Distr Type Table!"};
  const auto& t = app.codes.dis_types;
  const int i = run_pick_list(app, kDef, t.size(), [&](size_t k) {
    return PickRow{t[k].code.str(), t[k].description.str()};
  });
  if (i < 0) return mode;
  app.codes.dis_type = t[static_cast<size_t>(i)];
  return 0;
}

}  // namespace quorix
