/*
 * Sums a security's open lots, closed lots and distributions from their logs. Each pass starts
 * from blank totals, lets each_in_range walk the symbol's records and passes them one by one to
 * the matching function that adds a single record. SEC_TOTALS runs the three passes in turn and
 * then looks up the prices at the ends of the range.
 */
#include "book/figures/totals.h"

#include "book/prices/prices.h"
#include "book/state/checks.h"
#include "book/state/types.h"
#include "book/trades/purchases.h"
#include "book/trades/securities.h"

namespace quorix {

namespace {

// The security of the symbol; a security that is not filed counts as blank (its lots at their own cost).
SecRec security_of(Book& book, const Str<5>& symbol) {
  SecRec key;
  key.SYMBOL = symbol;
  const Found<SecRec> f = book.data().sec.find(key);
  if (f.rc == Rc::kError) PROGRAM_STOP(book, kSecurityStop, book.data().sec.error());
  // The fallback is the key itself, so it still carries the symbol.
  return f ? f.record : key;
}

}  // namespace

void OPN_REC_TOT(const Book& book, OpnTot& tot, const OpnRec& lot, Money cost) {
  const Money comm(lot.COMM);
  tot.SHARES += lot.SHARES;
  tot.AMT += cost;
  tot.COMM += comm;
  // Short term is judged as of today, not as of the range's end, so the same past range can give
  // other short-term sums on a later day.
  if (SHORT_TERM(book, lot.DATE, book.today())) {
    tot.ST_SHARES += lot.SHARES;
    tot.ST_AMT += cost;
    tot.ST_COMM += comm;
  }
}

void CLS_REC_TOT(ClsTot& tot, const ClsRec& lot) {
  // One lambda fills both groups of members, so a short-term lot is summed from the same fields as
  // the total and is counted in both.
  const auto add = [&lot](Shares& shares, Money& amt, Money& comm, Money& opn_amt, Money& opn_comm) {
    shares += lot.SHARES;
    amt += lot.AMT;
    comm += Money(lot.COMM);
    opn_amt += lot.OPN_AMT;
    opn_comm += Money(lot.OPN_COMM);
  };
  add(tot.SHARES, tot.AMT, tot.COMM, tot.OPN_AMT, tot.OPN_COMM);
  if (lot.ST_FLAG == Str<1>("Y"))
    add(tot.ST_SHARES, tot.ST_AMT, tot.ST_COMM, tot.ST_OPN_AMT, tot.ST_OPN_COMM);
}

void DIS_REC_TOT(DisTot& tot, const DisRec& dis, bool taxable) {
  const std::string type = dis.TYPE.str();
  if (type == "DIV") {
    tot.DIV_AMT += dis.AMT;
    if (!taxable) tot.NONTAX_DIV_AMT += dis.AMT;
    tot.DIV_PER_SHARE += dis.PER_SHARE;
  } else if (type == "STCG" || type == "LTCG") {
    // Both kinds go into the total and STCG again into its own members: STCG 30 and LTCG 70 give
    // 100 and 30.
    tot.GAIN_DIST_AMT += dis.AMT;
    tot.GAIN_DIST_PER_SHARE += dis.PER_SHARE;
    if (type == "STCG") {
      tot.ST_GAIN_DIST_AMT += dis.AMT;
      tot.ST_GAIN_DIST_PER_SHARE += dis.PER_SHARE;
    }
  } else if (type == "FEE") {
    tot.FEE_AMT += dis.AMT;
  }
}

OpnTot OPN_TOTALS(Book& book, const Str<5>& symbol, Date from, Date to) {
  // Read once before the walk, because GETOPN_AMT needs the security for every lot.
  const SecRec sec = security_of(book, symbol);
  OpnTot tot;
  each_in_range(book, book.data().opn, "Open : ", symbol, from, to,
                [&](const OpnRec& lot) { OPN_REC_TOT(book, tot, lot, GETOPN_AMT(book, sec, lot)); });
  return tot;
}

ClsTot CLS_TOTALS(Book& book, const Str<5>& symbol, Date from, Date to) {
  ClsTot tot;
  each_in_range(book, book.data().cls, "Close : ", symbol, from, to,
                [&](const ClsRec& lot) { CLS_REC_TOT(tot, lot); });
  return tot;
}

DisTot DIS_TOTALS(Book& book, const Str<5>& symbol, Date from, Date to) {
  const bool taxable = TAXABLE(book, security_of(book, symbol).TYPE);
  DisTot tot;
  each_in_range(book, book.data().dis, "Distr : ", symbol, from, to,
                [&](const DisRec& dis) { DIS_REC_TOT(tot, dis, taxable); });
  return tot;
}

SecTot SEC_TOTALS(Book& book, const Str<5>& symbol, Date from, Date to) {
  SecTot t;
  t.opn = OPN_TOTALS(book, symbol, from, to);
  t.cls = CLS_TOTALS(book, symbol, from, to);
  t.dis = DIS_TOTALS(book, symbol, from, to);
  t.begin_price = GET_PRICE(book, symbol, from == 0 ? MIN_DATE() : from, kOnOrAfter);
  // A `from` of 0 switches off the whole range, `to` included, so the end price is then the newest
  // one even if `to` is set.
  t.end_price = GET_PRICE(book, symbol, from == 0 ? MAX_DATE() : to, kOnOrBefore);
  return t;
}

}  // namespace quorix
