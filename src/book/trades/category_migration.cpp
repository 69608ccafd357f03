#include "book/trades/category_migration.h"

#include "book/state/sell_methods.h"
#include "book/trades/categories.h"
#include "book/trades/securities.h"

namespace quorix {

namespace {

constexpr const char* kOpenStop = "Open : ";

// Sums what the security's lots bought within `lots` carry out of their category, in key order; all the
// category's shares carry all it holds. False when a read failed.
bool sum_moves(Book& book, const SecRec& sec, const LotRange& lots, bool leaves_short_term,
               CategoryMove& moved) {
  moved = CategoryMove{};
  if (lots.empty()) return true;
  RecordFile<OpnRec>& opn = book.files->opn;
  OpnRec from;
  from.SYMBOL = sec.SYMBOL;
  from.DATE = lots.first;
  const Rc rc = opn.walk(from, true, [&](const OpnRec& lot, int64_t) {
    if (lot.SYMBOL != sec.SYMBOL || !lots.contains(lot.DATE)) return false;
    moved += lot_move(sec, lot, leaves_short_term);
    return true;
  });
  if (rc == Rc::kOk) {
    moved = leaving_pool(sec, leaves_short_term, moved);
    return true;
  }
  PROGRAM_STOP(book, kOpenStop, opn.error());
  return false;
}

bool rewrite_security(Book& book, const SecRec& sec, int64_t pos) {
  if (book.files->sec.put(pos, sec) == Rc::kOk) return true;
  PROGRAM_STOP(book, kSecurityStop, book.files->sec.error());
  return false;
}

// Runs each(record, position) on every security of the file in key order (read into SEC), until one fails.
template <class Each>
bool for_each_security(Book& book, Each&& each) {
  RecordFile<SecRec>& sec = book.files->sec;
  sec.set_start();
  for (;;) {
    const Rc rc = sec.next();
    if (rc == Rc::kEnd) return true;
    if (rc != Rc::kOk) {
      PROGRAM_STOP(book, kSecurityStop, sec.error());
      return false;
    }
    if (!each(book.SEC, sec.position())) return false;
  }
}

bool migrate_one(Book& book, SecRec& sec, int64_t pos, Date date) {
  return categories_as_of(book, sec, date) && rewrite_security(book, sec, pos);
}

// Migrates when the security is a "DCAT" one that is not current; `started` before the first.
class Migrator {
 public:
  Migrator(Book& book, Date date, const MigrationStarted& started)
      : book_(book), date_(date), started_(started) {}
  bool operator()(SecRec& sec, int64_t pos) {
    if (!is_dcat(sec) || sec.MIG_DATE == date_) return true;
    if (first_ && started_) started_();
    first_ = false;
    return migrate_one(book_, sec, pos, date_);
  }

 private:
  Book& book_;
  Date date_;
  const MigrationStarted& started_;
  bool first_ = true;
};

}  // namespace

bool categories_as_of(Book& book, SecRec& sec, Date date) {
  const int days = book.settings.hold_days;
  CategoryMove moved;
  if (date > sec.MIG_DATE) {
    if (!sum_moves(book, sec, migration_lots(sec.MIG_DATE, date, days), true, moved)) return false;
    take_from_short_term(sec, moved);
  } else if (date < sec.MIG_DATE) {
    // Back to an earlier date (the clock set back, or a later entry's date left behind): the lots short term
    // as of it that had moved out come back, so the categories hold what SEC:MIG_DATE says they hold.
    if (!sum_moves(book, sec, migration_lots(date, sec.MIG_DATE, days), false, moved)) return false;
    add_to_short_term(sec, moved);
  }
  sec.MIG_DATE = date;
  return true;
}

bool prepare_for_entry(Book& book, SecRec& sec, const Str<4>& method, Date date) {
  if (method != sec.SELL_METHOD) {
    // Sales under the method before do not count as category sales, and its short-term totals were not
    // kept.
    if (CAT_METHOD(method)) CLR_SOLD(sec);
    sec.SELL_METHOD = method;
    if (is_dcat(sec)) sec.MIG_DATE = 0;
  }
  if (!is_dcat(sec)) return true;
  if (sec.MIG_DATE == 0) {
    sec.ST_OPN_SHARE = sec.OPN_SHARES;
    sec.ST_OPN_AMT = sec.OPN_AMT;
    sec.ST_OPN_COMM = sec.OPN_COMM;
  }
  return categories_as_of(book, sec, sale_categories_date(sec, date, book.today()));
}

bool categories_for_entry(Book& book, Found<SecRec>& filed, Date date) {
  return !is_dcat(filed.record) || migrate_security(book, filed, date);
}

bool migrate_categories(Book& book, bool all, Date date, const MigrationStarted& started) {
  if (all) {
    Migrator migrate(book, date, started);
    return write_group(book, kSecurityStop, [&] { return for_each_security(book, migrate); });
  }
  // The caller read the security; its record in SEC changes only when the update is kept.
  Found<SecRec> filed{Rc::kOk, book.SEC, book.files->sec.position()};
  if (!migrate_security(book, filed, date, started)) return false;
  book.SEC = filed.record;
  return true;
}

bool migrate_security(Book& book, Found<SecRec>& filed, Date date, const MigrationStarted& started) {
  SecRec sec = filed.record;
  Migrator migrate(book, date, started);
  const bool ok = write_group(book, kSecurityStop, [&] {
    if (sec.MIG_DATE == 0) {
      sec.ST_OPN_SHARE = sec.OPN_SHARES;
      sec.ST_OPN_AMT = sec.OPN_AMT;
      sec.ST_OPN_COMM = sec.OPN_COMM;
    }
    return migrate(sec, filed.pos);
  });
  if (ok) filed.record = sec;
  return ok;
}

bool recategorise(Book& book, int old_days, int new_days, const MigrationStarted& started) {
  if (started) started();
  const bool longer = new_days > old_days;
  return write_group(book, kSecurityStop, [&] {
    return for_each_security(book, [&](SecRec& sec, int64_t pos) {
      if (!is_dcat(sec)) return true;
      CategoryMove moved;
      if (!sum_moves(book, sec, period_change_lots(sec.MIG_DATE, old_days, new_days), !longer, moved)) {
        return false;
      }
      if (longer) {
        add_to_short_term(sec, moved);
      } else {
        take_from_short_term(sec, moved);
      }
      return rewrite_security(book, sec, pos);
    });
  });
}

}  // namespace quorix
