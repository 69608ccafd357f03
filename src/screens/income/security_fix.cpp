/*
 * Lets the user overwrite a security's open totals, short-term totals, last migration date and
 * sold flag by hand. The fields edit a copy of SEC, the end field checks that copy as a whole, and
 * only an accepted form is saved. The result is 0 after a save and `mode` in every other case.
 */
#include <optional>

#include "book/trades/maintenance.h"
#include "screens/holdings/category_progress.h"
#include "screens/holdings/security.h"
#include "screens/income/maintenance.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace quorix {

int SEC_FIX(App& app, const Str<5>& symbol, int& mode) {
  Window w(app.ui.screen(), WindowShape{.rows = 21, .cols = 62},
           app.ui.colours(WinKind::kForms, Subject::kSecurity));
  w.put_text(2, 3, "->");
  w.put_text(2, 6, "This form should only be used in extreme circumstances.");
  w.put_text(3, 24, "Fixup Security");
  w.put_text(5, 3, "Symbol :");
  w.put_text(5, 11, symbol.str());
  w.put_text(5, 17, GET_SEC_NM(app));
  w.put_text(8, 7, "Total      Open Shares     :");
  w.put_text(9, 18, "Open Amount     :");
  w.put_text(10, 18, "Open Commission :");
  w.put_text(13, 7, "Short Term Open Shares     :");
  w.put_text(14, 18, "Open Amount     :");
  w.put_text(15, 18, "Open Commission :");
  w.put_text(17, 7, "Last Migration Date        :");
  w.put_text(18, 7, "Any Sold?");
  w.put_text(20, 3, "CNTL-ENTER:Form Accept    CNTL-ESC:Form Reject    F2:Total");

  // Edited apart from SEC, which keeps the security as filed until it is saved.
  SecRec rec = app.SEC;
  // The choice field works on an int, the index of the chosen word: 0 is NONE, 1 ST, 2 LT and 3
  // BOTH.
  int sold = rec.DCAT_SEL_FLG;
  Form form(app.ui, w, "SECURITY");
  form.add(start_field());
  form.add(number_field(8, 35, rec.OPN_SHARES, 13, true));
  form.add(number_field(9, 35, rec.OPN_AMT, 11, true));
  form.add(number_field(10, 35, rec.OPN_COMM, 11, true));
  form.add(number_field(13, 35, rec.ST_OPN_SHARE, 13, true));
  form.add(number_field(14, 35, rec.ST_OPN_AMT, 11, true));
  form.add(number_field(15, 35, rec.ST_OPN_COMM, 11, true));
  form.add(date_field(17, 35, rec.MIG_DATE, to_ymd(app.today()).year));
  form.add(choice_field(18, {{"NONE", 24}, {"ST  ", 29}, {"LT  ", 34}, {"BOTH", 39}}, sold));
  bool refused = false;
  form.add(end_field().with_check([&](Form&) {
    // A refusal that names a field is shown and the form closes with nothing saved.
    const Verdict v = check_security_fix(app, rec);
    if (!v) return Next::accept();
    // Nothing the form holds can mend it: the security is not filed, or could not be read (the stop shown).
    if (!v->field.empty()) SHOW_ERROR(app, v->message);
    refused = true;
    return Next::cancel();
  }));
  form.alert({Key::function(2)}, [&](Form&, const Key&) {
    // Changes only the form's copy, so the totals it fills in can still be edited or rejected.
    fix_totals(app, rec);
    return Next::stay();
  });
  if (form.run(0) != Outcome::kAccepted || refused) return mode;

  // A negative index means no word is chosen, and is stored as 0, the same as NONE.
  rec.DCAT_SEL_FLG = sold < 0 ? 0 : sold;
  // Empty until the save calls for it, so the progress window opens only then. Held out here, it
  // stays open until the function returns.
  std::optional<ProgressWindow> migrating;
  const Written saved = save_security_fix(app, rec, [&] { open_migration_progress(app, migrating); });
  return saved ? 0 : mode;
}

}  // namespace quorix
