#include "holdings/category_migration.h"

#include <optional>

#include "data/database.h"
#include "holdings/categories.h"
#include "ui/messages.h"

namespace quorix {

namespace {

constexpr const char* kSecurityStop = "Security : ";
constexpr const char* kOpenStop = "Open : ";

// Sums what the security's lots bought within `lots` carry out of their category, in key order. False when
// a read failed.
bool sum_moves(App& app, const LotRange& lots, bool leaves_short_term, CategoryMove& moved) {
  moved = CategoryMove{};
  if (lots.empty()) return true;
  RecordFile<OpnRec>& opn = app.files->opn;
  app.OPN.SYMBOL = app.SEC.SYMBOL;
  app.OPN.DATE = lots.first;
  opn.set();
  for (;;) {
    const Rc rc = opn.next();
    if (rc == Rc::kEnd) return true;
    if (rc != Rc::kOk) {
      PROGRAM_STOP(app, kOpenStop, opn.error());
      return false;
    }
    if (app.OPN.SYMBOL != app.SEC.SYMBOL || !lots.contains(app.OPN.DATE)) return true;
    moved += lot_move(app.SEC, app.OPN, leaves_short_term);
  }
}

bool rewrite_security(App& app) {
  if (app.files->sec.put() == Rc::kOk) return true;
  PROGRAM_STOP(app, kSecurityStop, app.files->sec.error());
  return false;
}

// Runs each() on every security of the file in key order, until one fails.
template <class Each>
bool for_each_security(App& app, Each&& each) {
  RecordFile<SecRec>& sec = app.files->sec;
  sec.set_start();
  for (;;) {
    const Rc rc = sec.next();
    if (rc == Rc::kEnd) return true;
    if (rc != Rc::kOk) {
      PROGRAM_STOP(app, kSecurityStop, sec.error());
      return false;
    }
    if (!each()) return false;
  }
}

// Runs body() with its writes grouped; they are kept only when it succeeds.
template <class Body>
bool grouped(App& app, Body&& body) {
  Database& db = app.files->db();
  Bulk bulk(db);
  // commit() of a group that could not be opened returns the reason.
  if (bulk.ok() && !body()) return false;
  if (const int rc = bulk.commit(); rc != SQLITE_OK) {
    PROGRAM_STOP(app, kSecurityStop, describe_sqlite_error(db.handle(), rc, SecRec::kFile));
    return false;
  }
  return true;
}

bool migrate_security(App& app, Date date) {
  if (date > app.SEC.MIG_DATE) {
    CategoryMove moved;
    if (!sum_moves(app, migration_lots(app.SEC.MIG_DATE, date, app.settings.hold_days), true, moved)) {
      return false;
    }
    take_from_short_term(app.SEC, moved);
  }
  app.SEC.MIG_DATE = date;
  return rewrite_security(app);
}

// Opens the progress window when called; it closes with the holder.
class MigrationWindow {
 public:
  explicit MigrationWindow(App& app) : app_(app) {}
  MigrationStarted opener() {
    return [this] {
      window_.emplace(app_.ui, app_.ui.colours(WinKind::kForms, Subject::kSecurity));
      window_->put(29, "Double Category Migration");
    };
  }

 private:
  App& app_;
  std::optional<ProgressWindow> window_;
};

}  // namespace

bool migrate_categories(App& app, bool all, Date date, const MigrationStarted& started) {
  bool first = true;
  auto process = [&] {
    if (!is_dcat(app.SEC) || app.SEC.MIG_DATE == date) return true;
    if (first && started) started();
    first = false;
    return migrate_security(app, date);
  };
  if (all) return grouped(app, [&] { return for_each_security(app, process); });

  // The caller's security stays as it was in the file when the update is undone.
  const SecRec before = app.SEC;
  const bool ok = grouped(app, [&] {
    if (app.SEC.MIG_DATE == 0) {
      app.SEC.ST_OPN_SHARE = app.SEC.OPN_SHARES;
      app.SEC.ST_OPN_AMT = app.SEC.OPN_AMT;
      app.SEC.ST_OPN_COMM = app.SEC.OPN_COMM;
    }
    return process();
  });
  if (!ok) app.SEC = before;
  return ok;
}

bool recategorise(App& app, int old_days, int new_days, const MigrationStarted& started) {
  if (started) started();
  const bool longer = new_days > old_days;
  return grouped(app, [&] {
    return for_each_security(app, [&] {
      if (!is_dcat(app.SEC)) return true;
      CategoryMove moved;
      if (!sum_moves(app, period_change_lots(app.SEC.MIG_DATE, old_days, new_days), !longer, moved)) {
        return false;
      }
      if (longer) {
        add_to_short_term(app.SEC, moved);
      } else {
        take_from_short_term(app.SEC, moved);
      }
      return rewrite_security(app);
    });
  });
}

void DCAT_MIG(App& app, int all, Date date) {
  MigrationWindow window(app);
  migrate_categories(app, all != 0, date, window.opener());
}

void DCAT_CHG(App& app, int old_days, int new_days) {
  MigrationWindow window(app);
  recategorise(app, old_days, new_days, window.opener());
}

}  // namespace quorix
