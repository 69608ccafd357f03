// The totals of one security's logs: its open lots, closed lots and distributions, in all and short term,
// optionally within a date range. The detail reports add record by record as they print; the summaries and
// the fix-up run whole passes. Long-term figures are total minus short term.
#pragma once

#include <type_traits>

#include "book/state/book.h"
#include "data/date.h"
#include "data/decimal.h"
#include "data/fixed_string.h"
#include "data/records.h"

namespace quorix {

// OPNTOT: the short-term members hold the lots still short term today.
struct OpnTot {
  Shares SHARES;
  Money AMT;  // GETOPN_AMT of each lot
  Money COMM;
  Shares ST_SHARES;
  Money ST_AMT;
  Money ST_COMM;
};

// CLSTOT: the short-term members hold the lots whose CLS:ST_FLAG is "Y".
struct ClsTot {
  Shares SHARES;
  Money AMT;
  Money COMM;
  Money OPN_AMT;
  Money OPN_COMM;
  Shares ST_SHARES;
  Money ST_AMT;
  Money ST_COMM;
  Money ST_OPN_AMT;
  Money ST_OPN_COMM;
};

// DISTOT: "DIV", "STCG", "LTCG" and "FEE"; other types add nothing.
struct DisTot {
  Money DIV_AMT;
  Money NONTAX_DIV_AMT;  // of a security whose type is not taxable
  Price DIV_PER_SHARE;
  Money GAIN_DIST_AMT;  // "STCG" and "LTCG"
  Price GAIN_DIST_PER_SHARE;
  Money ST_GAIN_DIST_AMT;  // "STCG"
  Price ST_GAIN_DIST_PER_SHARE;
  Money FEE_AMT;
};

// One record added. The lot's amount is `cost` (GETOPN_AMT, which the caller has for its own line);
// `taxable` is TAXABLE of the security's type, looked up once per security.
void OPN_REC_TOT(const Book& book, OpnTot& tot, const OpnRec& lot, Money cost);
void CLS_REC_TOT(ClsTot& tot, const ClsRec& lot);
void DIS_REC_TOT(DisTot& tot, const DisRec& dis, bool taxable);

// Whether a log record of `date` belongs to the range: a `from` of 0 takes every date.
constexpr bool in_range(Date date, Date from, Date to) {
  return from == 0 || (date >= from && date <= to);
}

// A security's records of a log (OPN, CLS or DIS, keyed by symbol and date) from `from` to `to` (from 0: all
// dates), in key order; an each() that returns a bool stops the walk with false. A failed read stops with
// the file's `prefix`.
template <class R, class Each>
void each_in_range(Book& book, RecordFile<R>& file, const char* prefix, const Str<5>& symbol, Date from,
                   Date to, Each&& each) {
  R start{};
  start.SYMBOL = symbol;
  start.DATE = from;
  const Rc rc = file.walk(start, true, [&](const R& r, int64_t) {
    if (r.SYMBOL != symbol || !in_range(r.DATE, from, to)) return false;
    if constexpr (std::is_void_v<std::invoke_result_t<Each&, const R&>>) {
      each(r);
      return true;
    } else {
      return static_cast<bool>(each(r));
    }
  });
  if (rc == Rc::kError) PROGRAM_STOP(book, prefix, file.error());
}

// One pass over the symbol's records of a log, from the range's first date in key order. The security is
// read by the symbol (for the cost of open lots and the type of distributions); a failed read stops with
// the file's prefix and leaves what was summed so far.
OpnTot OPN_TOTALS(Book& book, const Str<5>& symbol, Date from = 0, Date to = 0);
ClsTot CLS_TOTALS(Book& book, const Str<5>& symbol, Date from = 0, Date to = 0);
DisTot DIS_TOTALS(Book& book, const Str<5>& symbol, Date from = 0, Date to = 0);

// The three passes and the prices at the two ends of the range: the first price on or after its first
// date (MIN_DATE without a range) and the latest on or before its last date (MAX_DATE); 0 without any.
struct SecTot {
  OpnTot opn;
  ClsTot cls;
  DisTot dis;
  Price begin_price;
  Price end_price;
};
SecTot SEC_TOTALS(Book& book, const Str<5>& symbol, Date from = 0, Date to = 0);

}  // namespace quorix
