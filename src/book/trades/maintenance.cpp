#include "book/trades/maintenance.h"

#include <type_traits>

#include "book/prices/prices.h"
#include "book/state/checks.h"
#include "book/trades/categories.h"
#include "book/trades/purchases.h"
#include "book/trades/securities.h"

namespace quorix {

namespace {
constexpr const char* kOpenStop = "Open : ";
constexpr const char* kMaintenanceSecurityStop = "SECURITY : ";

// The date a log's key orders by, after the symbol.
template <class R>
auto& record_date(R& r) {
  if constexpr (std::is_same_v<std::remove_const_t<R>, PrcRec>) {
    return r.PRICE_DATE;
  } else {
    return r.DATE;
  }
}

// The positions of the symbol's records from `from` (MIN_DATE when 0) to `to` (no end when from is 0), in key
// order, read as values. Nothing after a failed read, which stopped with `prefix`.
template <class R>
std::optional<std::vector<int64_t>> range_of(Book& book, RecordFile<R>& file, const char* prefix,
                                             const Str<5>& symbol, Date from, Date to) {
  R key{};
  key.SYMBOL = symbol;
  record_date(key) = from == 0 ? MIN_DATE() : from;
  std::vector<int64_t> out;
  const Rc rc = file.walk(key, true, [&](const R& r, int64_t pos) {
    if (r.SYMBOL != symbol || (from != 0 && record_date(r) > to)) return false;
    out.push_back(pos);
    return true;
  });
  if (rc == Rc::kError) {
    PROGRAM_STOP(book, prefix, file.error());
    return std::nullopt;
  }
  return out;
}

// Deletes the records at `positions`; each open lot first leaves `sec`'s totals.
template <class R>
bool erase_all(Book& book, RecordFile<R>& file, const char* prefix, const std::vector<int64_t>& positions,
               SecRec* sec, int& count, const std::function<void(int)>& deleted) {
  for (const int64_t pos : positions) {
    if constexpr (std::is_same_v<R, OpnRec>) {
      const Found<OpnRec> lot = file.find_at(pos);
      if (!lot) {
        PROGRAM_STOP(book, prefix, file.error());
        return false;
      }
      SUB_OPEN(book, *sec, lot.record);
    }
    if (file.erase(pos) != Rc::kOk) {
      PROGRAM_STOP(book, prefix, file.error());
      return false;
    }
    ++count;
    if (deleted) deleted(count);
  }
  return true;
}

template <class R>
std::optional<int> delete_records(Book& book, RecordFile<R>& file, const char* prefix, const Str<5>& symbol,
                                  Date from, Date to, const std::function<void(int)>& deleted) {
  const auto positions = range_of(book, file, prefix, symbol, from, to);
  if (!positions) return std::nullopt;
  Found<SecRec> sec;
  if constexpr (std::is_same_v<R, OpnRec>) {
    SecRec key;
    key.SYMBOL = symbol;
    sec = book.data().sec.find(key);
    if (!sec) {
      PROGRAM_STOP(book, kMaintenanceSecurityStop,
                   sec.rc == Rc::kError ? book.data().sec.error() : no_security_text(symbol));
      return std::nullopt;
    }
  }
  int count = 0;
  const bool ok = write_group(book, prefix, [&] {
    if (!erase_all(book, file, prefix, *positions, &sec.record, count, deleted)) return false;
    if constexpr (std::is_same_v<R, OpnRec>) {
      if (book.data().sec.put(sec.pos, sec.record) != Rc::kOk) {
        PROGRAM_STOP(book, kMaintenanceSecurityStop, book.data().sec.error());
        return false;
      }
    }
    return true;
  });
  if (!ok) return std::nullopt;
  if constexpr (std::is_same_v<R, OpnRec>) book.SEC = sec.record;
  return count;
}

}  // namespace

bool fix_totals(Book& book, SecRec& sec) {
  // The amounts of pools that had sales cannot be told from the lots: they are kept, under "DCAT" with the
  // categories brought up to today, as the migration would.
  const bool from_lots = lots_tell_open_amount(sec);
  if (!from_lots && is_dcat(sec)) {
    if (sec.MIG_DATE == 0) {
      sec.ST_OPN_SHARE = sec.OPN_SHARES;
      sec.ST_OPN_AMT = sec.OPN_AMT;
      sec.ST_OPN_COMM = sec.OPN_COMM;
    }
    if (!categories_as_of(book, sec, book.today())) return false;
  }
  RecordFile<OpnRec>& opn = book.data().opn;
  OpnRec from;
  from.SYMBOL = sec.SYMBOL;
  std::vector<OpnRec> lots;
  const Rc read = opn.walk(from, true, [&](const OpnRec& lot, int64_t) {
    if (lot.SYMBOL != sec.SYMBOL) return false;
    lots.push_back(lot);
    return true;
  });
  if (read != Rc::kOk) {
    PROGRAM_STOP(book, kOpenStop, opn.error());
    return false;
  }
  const Date today = book.today();
  Shares shares, st_shares;
  for (const OpnRec& lot : lots) {
    shares += lot.SHARES;
    if (SHORT_TERM(book, lot.DATE, today)) st_shares += lot.SHARES;
  }
  // Otherwise the lots' costs: their own amounts, or their shares at the averages of the amounts as kept
  // over the shares as counted, so a wrong share total does not carry into them.
  SecRec basis = sec;
  basis.OPN_SHARES = shares;
  basis.ST_OPN_SHARE = st_shares;
  Money amt, comm, st_amt, st_comm;
  for (const OpnRec& lot : lots) {
    const Money lot_amt = from_lots ? lot.AMT : GETOPN_AMT(book, basis, lot);
    amt += lot_amt;
    comm += Money(lot.COMM);
    if (SHORT_TERM(book, lot.DATE, today)) {
      st_amt += lot_amt;
      st_comm += Money(lot.COMM);
    }
  }
  if (!from_lots) {  // a pool without shares holds nothing
    amt = shares.is_zero() ? Money{} : sec.OPN_AMT;
    if (is_dcat(sec)) {
      st_amt = st_shares.is_zero() ? Money{} : sec.ST_OPN_AMT;
      if (shares == st_shares) amt = st_amt;
    }
  }
  sec.OPN_SHARES = shares;
  sec.OPN_AMT = amt;
  sec.OPN_COMM = comm;
  sec.ST_OPN_SHARE = st_shares;
  sec.ST_OPN_AMT = st_amt;
  sec.ST_OPN_COMM = st_comm;
  // The short-term totals are as of today; a migration from an older date would take the lots that aged
  // since out of them a second time.
  if (is_dcat(sec)) sec.MIG_DATE = today;
  return true;
}

bool save_security_fix(Book& book, const SecRec& sec, const MigrationStarted& started) {
  RecordFile<SecRec>& file = book.data().sec;
  Found<SecRec> filed = file.find(sec);
  if (!filed) {
    PROGRAM_STOP(book, kMaintenanceSecurityStop, file.error());
    return false;
  }
  filed.record = sec;
  const bool ok = write_group(book, kMaintenanceSecurityStop, [&] {
    if (book.dcat_in_use && is_dcat(sec) && !migrate_security(book, filed, book.today(), started))
      return false;
    if (file.put(filed.pos, filed.record) == Rc::kOk) return true;
    PROGRAM_STOP(book, kMaintenanceSecurityStop, file.error());
    return false;
  });
  if (ok) book.SEC = filed.record;
  return ok;
}

std::optional<int> delete_range(Book& book, int mode, const Str<5>& symbol, Date from, Date to,
                                const std::function<void(int)>& deleted) {
  DataFiles& f = book.data();
  switch (mode) {
    case kRangeOpen:
      return delete_records(book, f.opn, kOpenStop, symbol, from, to, deleted);
    case kRangeClosed:
      return delete_records(book, f.cls, "Close : ", symbol, from, to, deleted);
    case kRangeDistr:
      return delete_records(book, f.dis, "Distr : ", symbol, from, to, deleted);
    default:
      return delete_records(book, f.prc, kPricePrefix, symbol, from, to, deleted);
  }
}

std::vector<HeldAccount> broker_accounts(Book& book, const Str<30>& broker) {
  std::vector<HeldAccount> out;
  RecordFile<SecRec>& file = book.data().sec;
  const Rc read = file.scan([&](const SecRec& s, int64_t pos) {
    if (s.BROKER == broker) out.push_back(HeldAccount{pos, s.SYMBOL});
    return true;
  });
  if (read != Rc::kOk) PROGRAM_STOP(book, kMaintenanceSecurityStop, file.error());
  return out;
}

}  // namespace quorix
