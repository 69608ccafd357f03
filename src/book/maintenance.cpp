/*
 * Recounts a security's open totals from its lots, files a corrected security, and lists the
 * securities of a broker. fix_totals changes just the record it is given; nothing is filed until
 * save_security_fix writes it, together with a migration where one applies.
 */
#include "book/maintenance.h"

#include "book/categories.h"
#include "book/checks.h"
#include "book/purchases.h"

namespace quorix {

namespace {
constexpr const char* kOpenStop = "Open : ";
constexpr const char* kSecurityStop = "SECURITY : ";
}  // namespace

// Collects the lots, then passes over them twice: the shares must be fully counted before
// GETOPN_AMT can price a lot. sec is assigned after both passes, so a failed read leaves it as it
// was.
bool fix_totals(Book& book, SecRec& sec) {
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
    if (SHORT_TERM(book, lot.DATE, today) == 1) st_shares += lot.SHARES;
  }
  // The cost prices come from the amounts as filed over the shares as counted.
  SecRec basis = sec;
  // If 1000.00 is filed over 90 shares but the lots add up to 100, GETOPN_AMT is given 1000.00 and
  // 100.
  basis.OPN_SHARES = shares;
  basis.ST_OPN_SHARE = st_shares;
  Money amt, comm, st_amt, st_comm;
  for (const OpnRec& lot : lots) {
    const Money lot_amt = GETOPN_AMT(book, basis, lot);
    amt += lot_amt;
    comm += Money(lot.COMM);
    if (SHORT_TERM(book, lot.DATE, today) == 1) {
      st_amt += lot_amt;
      st_comm += Money(lot.COMM);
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
  // Finds where the record is filed; sec must still have the key it was filed under, or nothing is
  // found and the save stops.
  Found<SecRec> filed = file.find(sec);
  if (!filed) {
    PROGRAM_STOP(book, kSecurityStop, file.error());
    return false;
  }
  filed.record = sec;
  const bool ok = write_group(book, kSecurityStop, [&] {
    // The migration comes before the put, which then writes filed.record as it stands; a failed
    // migration ends the group without the put.
    if (book.dcat_in_use && is_dcat(sec) && !migrate_security(book, filed, book.today(), started))
      return false;
    if (file.put(filed.pos, filed.record) == Rc::kOk) return true;
    PROGRAM_STOP(book, kSecurityStop, file.error());
    return false;
  });
  // The book's current security follows only a successful write, so after a failure it keeps its
  // former content.
  if (ok) book.SEC = filed.record;
  return ok;
}

std::vector<HeldAccount> broker_accounts(Book& book, const Str<30>& broker) {
  std::vector<HeldAccount> out;
  RecordFile<SecRec>& file = book.data().sec;
  const Rc read = file.scan([&](const SecRec& s, int64_t pos) {
    if (s.BROKER == broker) out.push_back(HeldAccount{pos, s.SYMBOL});
    return true;
  });
  // The accounts found before a failed read are still returned.
  if (read != Rc::kOk) PROGRAM_STOP(book, kSecurityStop, file.error());
  return out;
}

}  // namespace quorix
