#include <cstdint>
#include <string>
#include <vector>

#include "data/database.h"
#include "income/brokers.h"
#include "shell/prompts.h"
#include "shell/transactions.h"
#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

namespace {

constexpr const char* kTitles[] = {"Add Broker/Inv Co", "Change Broker/Inv Co", "Delete Broker/Inv Co"};
constexpr const char* kSecurityStop = "Security : ";
constexpr const char* kDuplicate = "Creates duplicate key.";
constexpr int kEntryCol = 13;
constexpr int kPauseField = 9;  // after the start field, the seven entries and the end field

// Whether another broker than the one at `pos` has the name typed into the buffer. The probe reads into the
// buffer, so the screen values are put back afterwards.
bool name_taken(App& app, int64_t pos) {
  RecordFile<BrkRec>& file = app.data().brk;
  const BrkRec typed = app.BRK;
  const Rc rc = file.get_by_key();
  const bool taken = rc == Rc::kOk && file.position() != pos;
  app.BRK = typed;
  if (rc == Rc::kError) PROGRAM_STOP(app, kBrokerStop, file.error());
  return taken;
}

// The broker write of the form and the securities' cascade, as one group: on any failure (shown with its
// file's prefix) none of it stays.
bool save(App& app, int action, int64_t pos, const Str<30>& old_name) {
  Database& db = app.data().db();
  RecordFile<BrkRec>& file = app.data().brk;
  Bulk bulk(db);
  Rc rc = Rc::kOk;
  if (action == 1) {
    rc = file.add();
  } else {
    // The record being edited, read again by its position, then the screen values over it.
    const BrkRec typed = app.BRK;
    rc = file.get(pos);
    app.BRK = typed;
    if (rc == Rc::kOk) rc = action == 2 ? file.put() : file.erase(pos);
  }
  if (rc != Rc::kOk) {
    PROGRAM_STOP(app, kBrokerStop, file.error());
    return false;
  }
  const Str<30> new_name = action == 3 ? Str<30>() : app.BRK.NAME;
  if (action != 1 && !UPD_SEC_BRK(app, old_name, new_name)) return false;
  if (const int done = bulk.commit(); done != SQLITE_OK) {
    PROGRAM_STOP(app, kBrokerStop, describe_sqlite_error(db.handle(), done, BrkRec::kFile));
    return false;
  }
  return true;
}

}  // namespace

int BROKER_FOR(App& app, int action) {
  const BrkRec before = app.BRK;
  const Str<30> old_name = app.BRK.NAME;
  const int64_t pos = action == 1 ? 0 : app.data().brk.position();
  TX_LOG(app);
  if (action == 1) app.BRK = BrkRec{};

  bool confirmed = false;
  {
    Window w(app.ui.screen(), WindowShape{15, 48}, app.ui.colours(WinKind::kForms, Subject::kBroker));
    w.single_separator(3);
    w.put_centred(2, 10, 30, kTitles[action == 2 ? 1 : action == 3 ? 2 : 0]);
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
        [action](Form&) { return action == 3 ? Next::go(kPauseField) : Next::next(); }));
    form.add(text_field(5, kEntryCol, app.BRK.NAME).with_check([&app, pos](Form&) {
      if (app.BRK.NAME.empty()) return Next::refuse();
      if (!name_taken(app, pos)) return Next::next();
      SHOW_ERROR(app, kDuplicate);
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
    if (action == 3) form.add(pause_field());
    // The question is asked over the form, which stays in view until it is answered.
    confirmed = form.run() == Outcome::kAccepted && GET_CONFIRM(app, action) == 1;
  }

  if (confirmed && save(app, action, pos, old_name)) {
    COMMIT_TX(app);
    return 0;
  }
  ROLLBACK_TX(app);
  app.BRK = before;
  return action;
}

bool UPD_SEC_BRK(App& app, const Str<30>& old_name, const Str<30>& new_name) {
  if (old_name.empty() || old_name == new_name) return true;
  RecordFile<SecRec>& file = app.data().sec;
  Database& db = app.data().db();
  const SecRec kept = app.SEC;
  // The positions first, then the writes by position.
  std::vector<int64_t> named;
  Rc rc = Rc::kOk;
  file.set_start();
  while ((rc = file.next()) == Rc::kOk) {
    if (app.SEC.BROKER == old_name) named.push_back(file.position());
  }
  bool ok = rc == Rc::kEnd;
  std::string error = ok ? "" : file.error();
  if (ok) {
    Bulk bulk(db);
    for (const int64_t pos : named) {
      rc = file.get(pos);
      app.SEC.BROKER = new_name;
      if (rc == Rc::kOk) rc = file.put();
      if (rc != Rc::kOk) break;
    }
    ok = named.empty() || rc == Rc::kOk;
    if (!ok) {
      error = file.error();
    } else if (const int done = bulk.commit(); done != SQLITE_OK) {
      ok = false;
      error = describe_sqlite_error(db.handle(), done, SecRec::kFile);
    }
  }
  app.SEC = kept;
  if (!ok) PROGRAM_STOP(app, kSecurityStop, error);
  return ok;
}

}  // namespace quorix
