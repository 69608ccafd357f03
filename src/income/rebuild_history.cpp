#include "income/rebuild_history.h"

#include <string>
#include <vector>

#include "data/database.h"
#include "income/prices.h"
#include "shell/prompts.h"
#include "ui/messages.h"

namespace quorix {
namespace {

bool stop(App& app, const char* prefix, const std::string& text) {
  PROGRAM_STOP(app, prefix, text);
  return false;
}

// Every lot's prices through the interval rule: each open lot's purchase, then each closed lot's sale and
// its purchase, in key order.
bool add_lot_prices(App& app, int interval) {
  DataFiles& files = app.data();
  int64_t position = 0;
  auto record = [&](const Str<5>& symbol, Date date, Price price) {
    return PRICE_HIST(app, kRecordPrice, symbol, date, price, interval, position) != kPriceWriteFailed;
  };
  Rc rc;
  files.opn.set_start();
  while ((rc = files.opn.next()) == Rc::kOk) {
    if (!record(app.OPN.SYMBOL, app.OPN.DATE, app.OPN.PRICE)) return false;
  }
  if (rc != Rc::kEnd) return stop(app, "OPEN: ", files.opn.error());
  files.cls.set_start();
  while ((rc = files.cls.next()) == Rc::kOk) {
    if (!record(app.CLS.SYMBOL, app.CLS.DATE, app.CLS.PRICE) ||
        !record(app.CLS.SYMBOL, app.CLS.OPN_DATE, app.CLS.OPN_PRICE)) {
      return false;
    }
  }
  if (rc != Rc::kEnd) return stop(app, "CLOSE: ", files.cls.error());
  return true;
}

// Thins each security's prices from its latest to its earliest: of three kept dates in a row that all lie
// closer than the interval, the middle one goes.
bool thin_prices(App& app, int interval) {
  RecordFile<PrcRec>& prc = app.data().prc;
  const PrcRec& r = app.PRC;
  std::vector<int64_t> marked;
  Str<5> symbol;
  int kept = 0;      // of the current security, up to 2
  Date d2 = 0;       // the later of the two kept dates
  Date d1 = 0;       // the earlier one
  int64_t pos1 = 0;  // the record at d1
  Rc rc;
  prc.set_end();
  while ((rc = prc.previous()) == Rc::kOk) {
    if (kept == 0 || r.SYMBOL != symbol) {
      symbol = r.SYMBOL;
      d2 = r.PRICE_DATE;
      kept = 1;
      continue;
    }
    if (kept == 1) {
      kept = 2;
    } else if (d1 - r.PRICE_DATE < interval && d2 - d1 < interval) {
      marked.push_back(pos1);  // r takes d1's place
    } else {
      d2 = d1;
    }
    d1 = r.PRICE_DATE;
    pos1 = prc.position();
  }
  if (rc != Rc::kEnd) return stop(app, kPricePrefix, prc.error());
  for (int64_t pos : marked) {
    if (prc.erase(pos) != Rc::kOk) return stop(app, kPricePrefix, prc.error());
  }
  return true;
}

}  // namespace

void REBUILD_HIST(App& app, int old_interval, int new_interval) {
  if (old_interval == new_interval) return;
  const bool shorter = old_interval > new_interval;
  if (shorter && ask_yes_no(app.ui, kRebuildQuestion, 75, app.ui.colours(WinKind::kOther, Subject::kSecurity),
                            "SETTINGS") != 1) {
    return;
  }

  ProgressWindow progress(app.ui, app.ui.colours(WinKind::kOther, Subject::kSecurity));
  progress.put(28, "Rebuilding Price History");
  Database& db = app.data().db();
  Bulk bulk(db);
  int rc = bulk.ok() ? 0 : bulk.commit();
  if (rc == 0) {
    const bool done = shorter ? add_lot_prices(app, new_interval) : thin_prices(app, new_interval);
    if (!done) return;  // the stop prompt was shown; the group is undone
    rc = bulk.commit();
  }
  if (rc != 0) stop(app, kPricePrefix, describe_sqlite_error(db.handle(), rc, PrcRec::kFile));
}

}  // namespace quorix
