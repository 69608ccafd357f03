// Maintenance of a security's records: the running totals recomputed from its open lots and the fix-up's
// save, the deletion of a date range of a log, and the securities held at a broker.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "book/state/book.h"
#include "book/trades/category_migration.h"

namespace quorix {

// Sets the six open totals of `sec` (not written) to the sums over its open lots: shares, cost amounts
// (GETOPN_AMT) and commissions, in all and of the lots short term today. The average costs of "SCAT" and
// "DCAT" are taken over the recomputed shares, so a wrong share total does not carry into the amounts. A
// "DCAT" security's categories are then current as of today (SEC:MIG_DATE). False after a failed read of
// the lots (stopped with "Open : ").
bool fix_totals(Book& book, SecRec& sec);

// Writes the fixed-up security over the one filed under its symbol, first bringing its categories up to
// today when it is a "DCAT" one (`started` opens the migration's window). One group of writes:
// false after a failure (stopped with "SECURITY : "), when nothing was kept. Afterwards SEC holds it.
bool save_security_fix(Book& book, const SecRec& sec, const MigrationStarted& started = {});

// The logs DEL_RANGE deletes from.
enum RangeKind : int { kRangeOpen = 1, kRangeClosed = 2, kRangeDistr = 3, kRangePrices = 5 };

// Deletes the records of one kind of `symbol` dated `from` to `to` (inclusive; `from` 0: every one of the
// symbol, whatever `to`), as one group. Open lots leave the security's totals (SUB_OPEN) and the security is
// rewritten; the other kinds leave it alone. `deleted` hears the count after each record. The count, or
// nothing after a failure (stopped with its file's prefix), when nothing was kept. Afterwards an open-lot
// delete leaves the security written in SEC.
std::optional<int> delete_range(Book& book, int mode, const Str<5>& symbol, Date from, Date to,
                                const std::function<void(int count)>& deleted = {});

// A security held at a broker: its position in SEC and its symbol.
struct HeldAccount {
  int64_t pos = 0;
  Str<5> symbol;
};

// The securities whose SEC:BROKER is `broker`, in symbol order. A failed read stops with "SECURITY : " and
// gives those read so far.
std::vector<HeldAccount> broker_accounts(Book& book, const Str<30>& broker);

}  // namespace quorix
