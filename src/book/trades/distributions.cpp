/*
 * Looks up a symbol's latest dividend, and checks, stores and reinvests distributions. An entry
 * passes check_distribution field by field, then write_distribution files it together with its
 * security in one write group, so the two records change together or not at all. Reinvestment only
 * builds the purchase lot from the distribution and a price; filing that lot is left to the
 * caller.
 */
#include "book/trades/distributions.h"

#include "book/state/checks.h"
#include "book/state/types.h"
#include "book/trades/securities.h"

namespace quorix {

namespace {
bool write_dis_and_security(Book& book, const Distribution& d);
}  // namespace

void GET_DIV(Book& book, const Str<5>& symbol, Date& div_date, Price& per_share, Date as_of) {
  div_date = 0;
  per_share = Price{};
  RecordFile<DisRec>& dis = book.data().dis;
  DisRec from;
  from.SYMBOL = symbol;
  // The walk runs backwards from this key, so the first dividend it meets is the latest; starting
  // at MAX_DATE also takes in distributions dated after today.
  from.DATE = as_of == -1 || as_of == book.today() ? MAX_DATE() : as_of;
  const Rc rc = dis.walk(from, false, [&](const DisRec& d, int64_t) {
    if (d.SYMBOL != symbol) return false;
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

std::optional<Price> per_share_amount(const Str<4>& type, Money amount, Shares open_shares) {
  // The zero test has to come before the plain division below. For other types, 125.00 over 300
  // shares gives 0.4167.
  if (type == Str<4>(kFeeType) || open_shares.is_zero()) return Price{};
  const Price per_share = round4(amount.to_double() / open_shares.to_double());
  if (!per_share.fits()) return std::nullopt;
  return per_share;
}

const char* distribution_field_name(DistributionField field) {
  switch (field) {
    case DistributionField::kSymbol:
      return "symbol";
    case DistributionField::kDate:
      return "date";
    case DistributionField::kType:
      return "distribution_type";
    case DistributionField::kAmount:
      return "amount";
    case DistributionField::kPerShare:
      return "per_share";
  }
  return "";
}

Verdict check_distribution(Book& book, const Distribution& d, DistributionField through) {
  const DisRec& dis = d.dis;
  const auto name = distribution_field_name;
  Found<SecRec> filed;
  if (Verdict v = check_security_filed(book, dis.SYMBOL, filed)) return v;
  // These comparisons rely on DistributionField being declared in checking order: with `through`
  // at kType, the symbol, date and type are checked and the amount is not.
  if (through < DistributionField::kDate) return {};
  if (dis.DATE == 0) return refuse_entry(name(DistributionField::kDate), "");
  if (through < DistributionField::kType) return {};
  if (GET_DIS_TYPE(book, dis.TYPE) < 0)
    return refuse_entry(name(DistributionField::kType), "unknown distribution type " + dis.TYPE.str());
  if (through < DistributionField::kAmount) return {};
  if (dis.AMT.is_zero()) return refuse_entry(name(DistributionField::kAmount), "");
  if (through < DistributionField::kPerShare) return {};
  if (dis.TYPE == Str<4>(kFeeType) && !dis.PER_SHARE.is_zero())
    return refuse_entry(name(DistributionField::kPerShare), "a fee has no per-share amount");
  return {};
}

Written write_distribution(Book& book, const Distribution& d) {
  return written_by(book, [&] { return write_dis_and_security(book, d); });
}

namespace {

bool write_dis_and_security(Book& book, const Distribution& d) {
  RecordFile<SecRec>& secs = book.data().sec;
  RecordFile<DisRec>& dis = book.data().dis;
  SecRec key;
  key.SYMBOL = d.dis.SYMBOL;
  Found<SecRec> sec = secs.find(key);
  if (!sec) {
    PROGRAM_STOP(book, kSecurityStop, sec.rc == Rc::kError ? secs.error() : no_security_text(key.SYMBOL));
    return false;
  }
  // Only the local copy of the security changes here, so a failed write leaves the SEC buffer as
  // it was. A delete does not touch the dividends per year.
  if (d.action != kDelete && d.dis.TYPE == Str<4>(kDividendType) && sec.record.DIV_PER_YEAR == 0) {
    sec.record.DIV_PER_YEAR = 1;
  }
  const bool written = write_group(book, "Distr : ", [&] {
    // The add below is given no record and works from the DIS buffer, so the buffer must be filled
    // first.
    book.DIS = d.dis;
    const Rc rc = d.action == kChange   ? dis.put(d.dis_pos, d.dis)
                  : d.action == kDelete ? dis.erase(d.dis_pos)
                                        : dis.add();
    if (rc != Rc::kOk) {
      PROGRAM_STOP(book, "Distr : ", dis.error());
      return false;
    }
    // A false from here undoes the distribution's write as well, since both belong to the same
    // group.
    if (secs.put(sec.pos, sec.record) != Rc::kOk) {
      PROGRAM_STOP(book, kSecurityStop, secs.error());
      return false;
    }
    return true;
  });
  if (written) book.SEC = sec.record;
  return written;
}

}  // namespace

bool reinvestable(const Str<4>& type) {
  return type != Str<4>(kFeeType);
}

Verdict check_reinvestment(const DisRec& dis, Price price) {
  if (!reinvestable(dis.TYPE)) return refuse_entry("reinvest_price", "a fee is never reinvested");
  if (!reinvestment_lot(dis, price))
    return refuse_entry("reinvest_price", "the shares it buys do not fit the shares field");
  return {};
}

std::optional<OpnRec> reinvestment_lot(const DisRec& dis, Price price) {
  if (price.units() <= 0) return std::nullopt;
  OpnRec lot;
  lot.SYMBOL = dis.SYMBOL;
  lot.DATE = dis.DATE;
  // 100.00 at a price of 30.00 buys 3.3333 shares. The lot still costs the full 100.00 paid out,
  // not shares times price, which would be 99.999. A quotient too large for the field is caught by
  // the fits test that follows.
  lot.SHARES = round_or_overflow<Shares>(dis.AMT.to_double() / price.to_double());
  if (!lot.SHARES.fits()) return std::nullopt;
  lot.PRICE = price;
  lot.AMT = dis.AMT;
  lot.NOTES = "REINVEST " + dis.TYPE.str();
  return lot;
}

}  // namespace quorix
