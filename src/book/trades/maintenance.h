// Maintenance of a security's records: the running totals recomputed from its open lots and the fix-up's
// save, the deletion of a date range of a log, and the securities held at a broker.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "book/state/book.h"
#include "book/state/refusal.h"
#include "book/trades/category_migration.h"

namespace quorix {

// Sets the six open totals of `sec` (not written) to the sums over its open lots: shares, cost amounts
// (GETOPN_AMT) and commissions, in all and of the lots short term today. The average costs of "SCAT" and
// "DCAT" are taken over the recomputed shares, so a wrong share total does not carry into the amounts. A
// "DCAT" security's categories are then current as of today (SEC:MIG_DATE). True when summed; after a failed
// read, which stopped with its file's prefix ("Open : "), the stop text.
Written fix_totals(Book& book, SecRec& sec);

// Whether the fixed-up security may be saved: one is filed under its symbol (field "symbol": "no security"
// and the symbol). A failed read stops with "SECURITY : " and gives back the stop text (field empty).
Verdict check_security_fix(Book& book, const SecRec& sec);

// Writes the fixed-up security over the one filed under its symbol (refused as check_security_fix refuses),
// first bringing its categories up to today when it is a "DCAT" one (`started` opens the migration's
// window). One group of writes: after a failure, which stopped with "SECURITY : ", nothing is kept and the
// stop text comes back. Afterwards SEC holds it.
Written save_security_fix(Book& book, const SecRec& sec, const MigrationStarted& started = {});

// The logs a range is deleted from, by their mode numbers.
enum class RangeKind : int { kOpen = 1, kClosed = 2, kDistr = 3, kPrices = 5 };

// A range delete as the user chose it: the records of one kind of `symbol` dated `from` to `to` (inclusive;
// `from` 0: every one of the symbol, whatever `to`; a `to` before `from` takes none).
struct RangeDelete {
  RangeKind kind = RangeKind::kOpen;
  Str<5> symbol;
  Date from = 0;
  Date to = 0;
};

// Whether the range may be deleted: open lots leave their security's totals, so that security is filed
// (field "symbol": "no security" and the symbol); the other kinds are deleted whatever is filed. A failed
// read stops with "SECURITY : " and gives back the stop text (field empty).
Verdict check_range_delete(Book& book, const RangeDelete& range);

// What a range delete did: the records deleted, or why none was kept.
struct RangeDeleted {
  int count = 0;
  Verdict refused;  // check_range_delete's refusal, or the stop text of a failure (field empty)
  explicit operator bool() const { return !refused.has_value(); }
};

// Deletes the range's records (refused as check_range_delete refuses) as one group. Open lots leave the
// security's totals (SUB_OPEN) and the security is rewritten; the other kinds leave it alone. `deleted`
// hears the count after each record. After a failure, which stopped with its file's prefix, nothing is kept.
// Afterwards an open-lot delete leaves the security written in SEC.
RangeDeleted delete_range(Book& book, const RangeDelete& range,
                          const std::function<void(int count)>& deleted = {});

// A security held at a broker: its position in SEC and its symbol.
struct HeldAccount {
  int64_t pos = 0;
  Str<5> symbol;
};

// The securities whose SEC:BROKER is `broker`, in symbol order; after a failed read, which stopped with
// "SECURITY : ", those read so far and the stop text (field empty).
struct HeldAccounts {
  std::vector<HeldAccount> accounts;
  Verdict failed;
};
HeldAccounts broker_accounts(Book& book, const Str<30>& broker);

}  // namespace quorix
