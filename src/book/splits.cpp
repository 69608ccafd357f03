/*
 * Multiplies share counts by new/old and per-share values by old/new, each rounded for itself.
 * split_security runs four steps in one write group, in this order: open lots, distributions, the
 * security's totals, prices. The first step that fails has already reported its stop; the later
 * ones are skipped and the false result makes write_group undo the earlier writes. convert_file
 * does the record files, split_totals the single security record.
 */
#include "book/splits.h"

#include <vector>

#include "book/categories.h"

namespace quorix {

namespace {

// The totals are one record and report no progress, so they need a stop prefix but no Phase.
constexpr const char* kSecurityStop = "Security : ";

// The count is brought into view every so many records and at the end of each phase.
constexpr int kShowEvery = 64;

struct Phase {
  const char* label;
  const char* stop_prefix;
};

constexpr Phase kOpenPhase{"Open Records:", "Open : "};
constexpr Phase kDistrPhase{"Distribution Records:", "Distr: "};
constexpr Phase kPricePhase{"Price History Records:", "Price : "};

// Converts the symbol's records of one file in key order; convert() returns false for a record left as it
// is. The records are collected first and rewritten by position.
template <class R, class Convert>
bool convert_file(Book& book, RecordFile<R>& file, const Phase& phase, const Str<5>& symbol,
                  const CascadeProgress& progress, Convert&& convert) {
  // Either callback may be empty, as in the default CascadeProgress, so both are tested before the
  // call.
  if (progress.start) progress.start(phase.label);
  auto count = [&](int n, bool show) {
    if (progress.count) progress.count(n, show);
  };
  count(0, true);
  // Only SYMBOL is set, the other fields keep their defaults, so the walk starts from the symbol's
  // lower end.
  R from{};
  from.SYMBOL = symbol;
  std::vector<Found<R>> records;
  const Rc read = file.walk(from, true, [&](const R& r, int64_t pos) {
    // Records of one symbol are adjacent in key order, so the first other symbol ends the walk.
    if (r.SYMBOL != symbol) return false;
    records.push_back(Found<R>{Rc::kOk, r, pos});
    return true;
  });
  if (read != Rc::kOk) {
    PROGRAM_STOP(book, phase.stop_prefix, file.error());
    return false;
  }
  int done = 0;
  for (Found<R>& f : records) {
    // A record left alone is neither written nor counted.
    if (!convert(f.record)) continue;
    if (file.put(f.pos, f.record) != Rc::kOk) {
      PROGRAM_STOP(book, phase.stop_prefix, file.error());
      return false;
    }
    ++done;
    count(done, done % kShowEvery == 0);
  }
  // Shows the remainder: 130 converted records show at 64, 128 and, here, 130.
  count(done, true);
  return true;
}

// Because lots and total round separately, they can differ slightly: at 1 new for 3 old, two lots
// of 1 share become 0.3333 each, while their total of 2 becomes 0.6667.
bool split_totals(Book& book, const Str<5>& symbol, SplitRatio old_shares, SplitRatio new_shares) {
  RecordFile<SecRec>& sec = book.data().sec;
  SecRec key;
  key.SYMBOL = symbol;
  Found<SecRec> f = sec.find(key);
  if (!f) {
    PROGRAM_STOP(book, kSecurityStop, sec.error());
    return false;
  }
  // The total is converted by itself, not summed from the converted lots.
  f.record.OPN_SHARES = SPLIT_SHARE(f.record.OPN_SHARES, old_shares, new_shares);
  if (is_dcat(f.record)) f.record.ST_OPN_SHARE = SPLIT_SHARE(f.record.ST_OPN_SHARE, old_shares, new_shares);
  if (sec.put(f.pos, f.record) != Rc::kOk) {
    PROGRAM_STOP(book, kSecurityStop, sec.error());
    return false;
  }
  // The buffer changes only after the put succeeded, so a failure in this step leaves it alone.
  book.SEC = f.record;
  return true;
}

}  // namespace

// Multiplies before dividing, so the ratio itself is never rounded: 15 shares at 3 new for 2 old
// give 45 / 2 = 22.5.
Shares SPLIT_SHARE(Shares quantity, SplitRatio old_shares, SplitRatio new_shares) {
  return round_or_overflow<Shares>(
      safe_div(quantity.to_double() * new_shares.to_double(), old_shares.to_double()));
}

// The ratio is inverted against SPLIT_SHARE to keep the value: at 3 new for 2 old, 100 shares at
// 30 become 150 at 20, both 3000.
Price SPLIT_PRICE(Price price, SplitRatio old_shares, SplitRatio new_shares) {
  return round4(safe_div(price.to_double() * old_shares.to_double(), new_shares.to_double()));
}

bool split_security(Book& book, const Str<5>& symbol, SplitRatio old_shares, SplitRatio new_shares,
                    const CascadeProgress& progress) {
  DataFiles& files = book.data();
  // This prefix also reports a group that cannot be opened or committed, whichever step ran last.
  return write_group(book, kOpenPhase.stop_prefix, [&] {
    return convert_file(book, files.opn, kOpenPhase, symbol, progress,
                        [&](OpnRec& lot) {
                          lot.SHARES = SPLIT_SHARE(lot.SHARES, old_shares, new_shares);
                          lot.PRICE = SPLIT_PRICE(lot.PRICE, old_shares, new_shares);
                          return true;
                        }) &&
           convert_file(book, files.dis, kDistrPhase, symbol, progress,
                        [&](DisRec& d) {
                          // A fee's per-share figure is not a per-share value of the holding.
                          if (d.TYPE == Str<4>("FEE")) return false;
                          d.PER_SHARE = SPLIT_PRICE(d.PER_SHARE, old_shares, new_shares);
                          return true;
                        }) &&
           split_totals(book, symbol, old_shares, new_shares) &&
           convert_file(book, files.prc, kPricePhase, symbol, progress, [&](PrcRec& p) {
             p.PRICE = SPLIT_PRICE(p.PRICE, old_shares, new_shares);
             return true;
           });
  });
}

}  // namespace quorix
