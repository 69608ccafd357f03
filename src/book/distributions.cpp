/*
 * Finds a symbol's latest dividend by walking its distributions back from a date and stopping at
 * the first one of the dividend type.
 */
#include "book/distributions.h"

#include "book/checks.h"

namespace quorix {

void GET_DIV(Book& book, const Str<5>& symbol, Date& div_date, Price& per_share, Date as_of) {
  div_date = 0;
  per_share = Price{};
  RecordFile<DisRec>& dis = book.data().dis;
  DisRec from;
  from.SYMBOL = symbol;
  // Today counts as no limit, so a dividend dated after today is found too.
  from.DATE = as_of == -1 || as_of == book.today() ? MAX_DATE() : as_of;
  const Rc rc = dis.walk(from, false, [&](const DisRec& d, int64_t) {
    if (d.SYMBOL != symbol) return false;
    // Other types are passed over and the walk goes on to an older record.
    if (d.TYPE != Str<4>(kDividendType)) return true;
    div_date = d.DATE;
    per_share = d.PER_SHARE;
    return false;
  });
  if (rc == Rc::kError) PROGRAM_STOP(book, "DISTR: ", dis.error());
}

Price GET_LAST_DIV(Book& book, const Str<5>& symbol) {
  Date date = 0;
  Price per_share;
  GET_DIV(book, symbol, date, per_share, -1);
  return per_share;
}

}  // namespace quorix
