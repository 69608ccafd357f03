/*
 * Joins the newest price, the last distribution and the filed open totals of a security into one
 * set of figures, then sums such sets over a scan of the security file. Each security costs its
 * own price and distribution lookups.
 */
#include "book/figures/portfolio.h"

#include "book/figures/calc.h"
#include "book/prices/prices.h"
#include "book/trades/distributions.h"

namespace quorix {

SecFigures security_figures(Book& book, const SecRec& s) {
  const Found<PrcRec> latest = find_price(book, s.SYMBOL, -1, kOnOrBefore);
  // Without a price the record is blank, so yield and value come out 0 and the gain is minus
  // amount and commission.
  const Price price = latest.record.PRICE;
  const double yield =
      CALC_YIELD(price.to_double(), s.DIV_PER_YEAR, GET_LAST_DIV(book, s.SYMBOL).to_double());
  // CALC_OGAIN at the price just found, without looking it up again.
  const Money gain = open_gain_at(price, s.OPN_SHARES, s.OPN_AMT, s.OPN_COMM);
  return sec_figures(s, price, latest.record.PRICE_DATE, yield, gain);
}

SecTotals portfolio_totals(Book& book) {
  SecTotals t;
  RecordFile<SecRec>& sec = book.data().sec;
  const Rc rc = sec.scan([&](const SecRec& s, int64_t) {
    t.add(security_figures(book, s));
    return true;
  });
  if (rc == Rc::kError) PROGRAM_STOP(book, "SECURITY: ", sec.error());
  return t;
}

}  // namespace quorix
