#include "book/trades/maintenance.h"

#include <type_traits>
#include <utility>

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

// The security filed under `symbol`, read into `filed`: nothing, or the refusal of field "symbol", or after
// a failed read, which stopped, its stop text (field empty).
Verdict filed_security(Book& book, const Str<5>& symbol, Found<SecRec>& filed) {
  SecRec key;
  key.SYMBOL = symbol;
  const Written read = written_by(book, [&] {
    filed = book.data().sec.find(key);
    if (filed.rc != Rc::kError) return true;
    PROGRAM_STOP(book, kMaintenanceSecurityStop, book.data().sec.error());
    return false;
  });
  if (!read) return read.refused;
  if (!filed) return refuse_entry("symbol", no_security_text(symbol));
  return {};
}

// The range's records of one log deleted as one group; an open lot's leave the totals of `sec`, which is
// rewritten. False after a failure, which stopped.
template <class R>
bool delete_records(Book& book, RecordFile<R>& file, const char* prefix, const RangeDelete& range,
                    Found<SecRec>& sec, int& count, const std::function<void(int)>& deleted) {
  const auto positions = range_of(book, file, prefix, range.symbol, range.from, range.to);
  if (!positions) return false;
  return write_group(book, prefix, [&] {
    count = 0;
    if (!erase_all(book, file, prefix, *positions, &sec.record, count, deleted)) return false;
    if constexpr (std::is_same_v<R, OpnRec>) {
      if (book.data().sec.put(sec.pos, sec.record) != Rc::kOk) {
        PROGRAM_STOP(book, kMaintenanceSecurityStop, book.data().sec.error());
        return false;
      }
    }
    return true;
  });
}

}  // namespace

namespace {

bool sum_totals(Book& book, SecRec& sec) {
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

}  // namespace

Written fix_totals(Book& book, SecRec& sec) {
  return written_by(book, [&] { return sum_totals(book, sec); });
}

Verdict check_security_fix(Book& book, const SecRec& sec) {
  Found<SecRec> filed;
  return filed_security(book, sec.SYMBOL, filed);
}

Written save_security_fix(Book& book, const SecRec& sec, const MigrationStarted& started) {
  Found<SecRec> filed;
  if (Verdict refused = filed_security(book, sec.SYMBOL, filed)) return Written{std::move(refused)};
  RecordFile<SecRec>& file = book.data().sec;
  filed.record = sec;
  const Written written = written_by(book, [&] {
    return write_group(book, kMaintenanceSecurityStop, [&] {
      if (book.dcat_in_use && is_dcat(sec) && !migrate_security(book, filed, book.today(), started))
        return false;
      if (file.put(filed.pos, filed.record) == Rc::kOk) return true;
      PROGRAM_STOP(book, kMaintenanceSecurityStop, file.error());
      return false;
    });
  });
  if (written) book.SEC = filed.record;
  return written;
}

Verdict check_range_delete(Book& book, const RangeDelete& range) {
  if (range.kind != RangeKind::kOpen) return {};
  Found<SecRec> sec;
  return filed_security(book, range.symbol, sec);
}

RangeDeleted delete_range(Book& book, const RangeDelete& range, const std::function<void(int)>& deleted) {
  Found<SecRec> sec;
  if (range.kind == RangeKind::kOpen) {
    if (Verdict refused = filed_security(book, range.symbol, sec)) return {0, std::move(refused)};
  }
  DataFiles& f = book.data();
  RangeDeleted out;
  const Written written = written_by(book, [&] {
    switch (range.kind) {
      case RangeKind::kOpen:
        return delete_records(book, f.opn, kOpenStop, range, sec, out.count, deleted);
      case RangeKind::kClosed:
        return delete_records(book, f.cls, "Close : ", range, sec, out.count, deleted);
      case RangeKind::kDistr:
        return delete_records(book, f.dis, "Distr : ", range, sec, out.count, deleted);
      case RangeKind::kPrices:
        break;
    }
    return delete_records(book, f.prc, kPricePrefix, range, sec, out.count, deleted);
  });
  if (!written) return {0, written.refused};
  if (range.kind == RangeKind::kOpen) book.SEC = sec.record;
  return out;
}

HeldAccounts broker_accounts(Book& book, const Str<30>& broker) {
  HeldAccounts out;
  RecordFile<SecRec>& file = book.data().sec;
  out.failed = written_by(book, [&] {
                 const Rc read = file.scan([&](const SecRec& s, int64_t pos) {
                   if (s.BROKER == broker) out.accounts.push_back(HeldAccount{pos, s.SYMBOL});
                   return true;
                 });
                 if (read == Rc::kOk) return true;
                 PROGRAM_STOP(book, kMaintenanceSecurityStop, file.error());
                 return false;
               }).refused;
  return out;
}

}  // namespace quorix
