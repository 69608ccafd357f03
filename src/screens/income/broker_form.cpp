/*
 * Adds, changes or deletes a broker through a form that edits app.BRK in place. The transaction
 * opens before the form and is committed only when the form is accepted, the question confirmed
 * and the write done. Otherwise it is rolled back and app.BRK gets back the record it held on
 * entry.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "book/state/transactions.h"
#include "screens/income/brokers.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

namespace {

constexpr const char* kTitles[] = {"Add Broker/Inv Co", "Change Broker/Inv Co", "Delete Broker/Inv Co"};
constexpr int kEntryCol = 13;
constexpr int kPauseField = 9;  // after the start field, the seven entries and the end field

}  // namespace

int BROKER_FOR(App& app, FormAction action) {
  const BrkRec before = app.BRK;
  // Copied before the form can overwrite the name, since write_broker is given the old name along
  // with the edited record.
  const Str<30> old_name = app.BRK.NAME;
  // A new broker has no place in the file yet, so 0 is passed on as its position.
  const int64_t pos = action == kAdd ? 0 : app.data().brk.position();
  TX_LOG(app);
  if (action == kAdd) app.BRK = BrkRec{};

  bool confirmed = false;
  {
    Window w(app.ui.screen(), WindowShape{15, 48}, app.ui.colours(WinKind::kForms, Subject::kBroker));
    w.single_separator(3);
    w.put_centred(2, 10, 30, kTitles[action == kChange ? 1 : action == kDelete ? 2 : 0]);
    w.put_text(5, 4, "Name    :");
    w.put_text(6, 4, "Address :");
    w.put_text(8, 4, "City    :");
    w.put_text(9, 4, "State   :");
    w.put_text(10, 4, "Zip     :");
    w.put_text(11, 4, "Phone # :");
    w.put_text(14, 3, "CNTL-ENTER:Form Accept  CNTL-ESC:Form Reject");

    Form form(app.ui, w, "BROKER");
    form.set_reporter([&app](const std::string& m) { SHOW_ERROR(app, m); });
    form.add(start_field().with_check(
        [action](Form&) { return action == kDelete ? Next::go(kPauseField) : Next::next(); }));
    form.add(text_field(5, kEntryCol, app.BRK.NAME).with_check([&app, pos](Form&) {
      // The empty field is tested first, as that refusal has already been shown. One without a
      // message is left to the form's own refusal; one with a message is shown here with a beep,
      // and the cursor stays on the name.
      const Verdict refused = check_broker_name(app, app.BRK.NAME, pos);
      if (!refused) return Next::next();
      if (refused->field.empty()) return Next::stay();  // the brokers could not be read: the stop was shown
      if (refused->message.empty()) return Next::refuse();
      SHOW_ERROR(app, refused->message);
      app.ui.beep();
      return Next::stay();
    }));
    form.add(text_field(6, kEntryCol, app.BRK.ADDRESS1));
    form.add(text_field(7, kEntryCol, app.BRK.ADDRESS2));
    form.add(text_field(8, kEntryCol, app.BRK.CITY));
    form.add(text_field(9, kEntryCol, app.BRK.STATE));
    form.add(text_field(10, kEntryCol, app.BRK.ZIP));
    form.add(text_field(11, kEntryCol, app.BRK.PHONE));
    form.add(end_field());
    if (action == kDelete) form.add(pause_field());
    // The question is asked over the form, which stays in view until it is answered.
    confirmed = form.run() == Outcome::kAccepted && GET_CONFIRM(app, action);
  }

  // The form's window has closed by now. A failed write falls through to the rollback, just as an
  // unconfirmed form does.
  if (confirmed && write_broker(app, action, pos, old_name)) {
    COMMIT_TX(app);
    return 0;
  }
  ROLLBACK_TX(app);
  app.BRK = before;
  return action;
}

}  // namespace quorix
