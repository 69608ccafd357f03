/*
 * Converts a security's records by a split ratio and, in the other direction of use, brings a
 * closed lot forward through the splits recorded since its sale. The checking pass and the writing
 * pass share the same converters: one runs them on records held in memory to see whether the
 * results fit, the other reads the records again inside one group of writes and files them. The
 * writing pass repeats neither the zero tests nor the fit tests, so the check has to come first.
 * The split is filed in the same group as the converted records, and a lot given back later relies
 * on that history.
 */
#include "book/trades/splits.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "book/state/checks.h"
#include "book/trades/categories.h"

namespace quorix {

namespace {

constexpr const char* kTooManyShares = "The split makes more shares than the Shares field holds.";
constexpr const char* kPriceTooLarge = "The split makes a price larger than the Price field holds.";

// The count is brought into view every so many records and at the end of each phase.
constexpr int kShowEvery = 64;

// The label is handed to progress.start as the phase begins; the prefix goes before the file's
// error text when a read or a write of that phase stops.
struct Phase {
  const char* label;
  const char* stop_prefix;
};

constexpr Phase kOpenPhase{"Open Records:", "Open : "};
constexpr Phase kDistrPhase{"Distribution Records:", "Distr: "};
constexpr Phase kPricePhase{"Price History Records:", "Price : "};

// The symbol's records of one file in key order.
template <class R>
bool read_symbol(Book& book, RecordFile<R>& file, const Str<5>& symbol, const char* stop_prefix,
                 std::vector<Found<R>>& out) {
  // Only the symbol is filled in, the rest of the key keeps its defaults, so that the walk begins
  // at the symbol's first record.
  R from{};
  from.SYMBOL = symbol;
  const Rc rc = file.walk(from, true, [&](const R& r, int64_t pos) {
    // Records of one symbol stand together in key order, so the first record of another symbol
    // ends the walk.
    if (r.SYMBOL != symbol) return false;
    out.push_back(Found<R>{Rc::kOk, r, pos});
    return true;
  });
  if (rc == Rc::kOk) return true;
  PROGRAM_STOP(book, stop_prefix, file.error());
  return false;
}

// Converts the symbol's records of one file: convert() changes the records read and drops those it leaves
// as they are; the rest are rewritten by position.
template <class R, class Convert>
bool convert_file(Book& book, RecordFile<R>& file, const Phase& phase, const Str<5>& symbol,
                  const CascadeProgress& progress, Convert&& convert) {
  if (progress.start) progress.start(phase.label);
  auto count = [&](int n, bool show) {
    if (progress.count) progress.count(n, show);
  };
  count(0, true);
  std::vector<Found<R>> records;
  // The records are gathered before the first is rewritten: convert_lots needs the whole list for
  // its totals, and split_lot_shares needs it in key order, which the sort below gives up.
  if (!read_symbol(book, file, symbol, phase.stop_prefix, records)) return false;
  convert(records);
  // In position order, so that each page of the file is met once, where key order comes back to a page for
  // each of its records; the pages stay in the cache until the group ends.
  std::sort(records.begin(), records.end(),
            [](const Found<R>& a, const Found<R>& b) { return a.pos < b.pos; });
  // Counted after convert(), so records it dropped are neither reserved for nor rewritten.
  file.reserve_rewrites(records.size());
  int done = 0;
  for (const Found<R>& f : records) {
    if (file.put(f.pos, f.record) != Rc::kOk) {
      PROGRAM_STOP(book, phase.stop_prefix, file.error());
      return false;
    }
    ++done;
    // With 130 records the count is brought into view at 64 and 128, and the call after the loop
    // shows 130.
    count(done, done % kShowEvery == 0);
  }
  count(done, true);
  return true;
}

// The lots converted. Under "DCAT" the short-term lots (as of the date the categories are current) and the
// long-term lots are two groups, so that each category's lots keep adding up to its total.
void convert_lots(const Book& book, const SecRec& sec, std::vector<Found<OpnRec>>& lots,
                  const StockSplit& s) {
  std::vector<size_t> groups[2];  // long term, short term
  Shares all, short_term_shares;
  for (size_t i = 0; i < lots.size(); ++i) {
    const OpnRec& lot = lots[i].record;
    // For a security that is not "DCAT" this is false for each lot, so the lots form one group and
    // the short-term total stays 0.
    const bool st = is_dcat(sec) && short_term(lot.DATE, sec.MIG_DATE, book.settings.hold_days);
    groups[st].push_back(i);
    all += lot.SHARES;
    if (st) short_term_shares += lot.SHARES;
  }
  const Shares st_total = SPLIT_SHARE(short_term_shares, s.old_shares, s.new_shares);
  // The long-term total is what remains of the whole, not a conversion of its own, so the two
  // totals add up to the converted holding. One long-term and one short-term share at 1 new for 3
  // old: the whole is 0.6667, the short term 0.3333, the long term therefore 0.3334.
  const Shares totals[2] = {SPLIT_SHARE(all, s.old_shares, s.new_shares) - st_total, st_total};
  for (int g = 0; g < 2; ++g) {
    std::vector<Shares> before;
    for (size_t i : groups[g]) before.push_back(lots[i].record.SHARES);
    const std::vector<Shares> after = split_lot_shares(before, totals[g], s.old_shares, s.new_shares);
    // The index lists keep the lots in key order within their group, so after[k] belongs to the
    // k-th lot listed.
    for (size_t k = 0; k < groups[g].size(); ++k) lots[groups[g][k]].record.SHARES = after[k];
  }
  for (Found<OpnRec>& lot : lots)
    lot.record.PRICE = SPLIT_PRICE(lot.record.PRICE, s.old_shares, s.new_shares);
}

// Fees leave the list here, so the check does not test their figures and the write does not touch
// their records.
void convert_distributions(std::vector<Found<DisRec>>& records, const StockSplit& s) {
  // A fee's per-share figure is not a per-share value of the holding.
  std::erase_if(records, [](const Found<DisRec>& d) { return d.record.TYPE == Str<4>("FEE"); });
  for (Found<DisRec>& d : records)
    d.record.PER_SHARE = SPLIT_PRICE(d.record.PER_SHARE, s.old_shares, s.new_shares);
}

void convert_prices(std::vector<Found<PrcRec>>& records, const StockSplit& s) {
  for (Found<PrcRec>& p : records) p.record.PRICE = SPLIT_PRICE(p.record.PRICE, s.old_shares, s.new_shares);
}

// The security's totals converted by themselves, once each.
void convert_totals(SecRec& sec, const StockSplit& s) {
  // The same formula as convert_lots applies to the sum of the lots, so a filed total that equals
  // that sum still equals it after the split.
  sec.OPN_SHARES = SPLIT_SHARE(sec.OPN_SHARES, s.old_shares, s.new_shares);
  if (is_dcat(sec)) sec.ST_OPN_SHARE = SPLIT_SHARE(sec.ST_OPN_SHARE, s.old_shares, s.new_shares);
}

// The split written as one group of writes (split_security).
bool write_split(Book& book, const StockSplit& s, const CascadeProgress& progress);

// An unfiled symbol and a failed read both stop the program, with different texts; callers need
// only test the result.
Found<SecRec> security_of(Book& book, const Str<5>& symbol) {
  SecRec key;
  key.SYMBOL = symbol;
  Found<SecRec> f = book.data().sec.find(key);
  if (!f)
    PROGRAM_STOP(book, kSecurityStop,
                 f.rc == Rc::kError ? book.data().sec.error() : no_security_text(symbol));
  return f;
}

// An empty list passes: a security without lots, distributions or prices has nothing that could
// overflow.
template <class R, class Value>
bool all_fit(const std::vector<Found<R>>& records, Value&& value) {
  return std::all_of(records.begin(), records.end(),
                     [&](const Found<R>& f) { return value(f.record).fits(); });
}

}  // namespace

// Multiplies before it divides, so that the result is rounded once, at the end: 100 shares at 3
// new for 2 old become 150.
Shares SPLIT_SHARE(Shares quantity, SplitRatio old_shares, SplitRatio new_shares) {
  return round_or_overflow<Shares>(
      safe_div(quantity.to_double() * new_shares.to_double(), old_shares.to_double()));
}

// The ratio is turned over against SPLIT_SHARE so that shares times price stays the same but for
// rounding: 100 shares at 30.00 become, at 3 for 2, 150 at 20.00, both worth 3000.
Price SPLIT_PRICE(Price price, SplitRatio old_shares, SplitRatio new_shares) {
  return round4(safe_div(price.to_double() * old_shares.to_double(), new_shares.to_double()));
}

// Rounding lot by lot can miss the total either way. Three lots of 1 share at 1 new for 3 old give
// 0.3333 each against a total of 1, so the newest becomes 0.3334. Two lots of 1 share at 2 for 3
// give 0.6667 each against 1.3333, so the newest becomes 0.6666. No lots give an empty result.
std::vector<Shares> split_lot_shares(const std::vector<Shares>& lots, Shares total, SplitRatio old_shares,
                                     SplitRatio new_shares) {
  std::vector<Shares> out;
  Shares left = total;
  for (const Shares& lot : lots) {
    out.push_back(SPLIT_SHARE(lot, old_shares, new_shares));
    left -= out.back();
  }
  for (auto it = out.rbegin(); it != out.rend() && !left.is_zero(); ++it) {
    // Shares still missing all go to the newest lot, which ends the loop at its next test.
    if (left > Shares{}) {
      *it += left;
      left = Shares{};
    } else if (*it > Shares{}) {
      // No more is taken than the lot holds, and the rest moves on to the lot before it. Six lots
      // of 0.0001 at 2 new for 3 old round to 0.0001 each against a total of 0.0004: the newest
      // two go to 0.
      const Shares take = std::min(-left, *it);
      *it -= take;
      left += take;
    }
  }
  return out;
}

const char* split_field_name(SplitField field) {
  switch (field) {
    case SplitField::kDate:
      return "date";
    case SplitField::kNewShares:
      return "new_shares";
    case SplitField::kOldShares:
      return "old_shares";
    case SplitField::kWhole:
      break;
  }
  return "";
}

// Works on records in memory and writes nothing, so the form can ask it after each field and again
// for the whole split.
Verdict check_split(Book& book, const StockSplit& s, SplitField through) {
  const std::pair<SplitField, bool> zeros[] = {{SplitField::kDate, s.date == 0},
                                               {SplitField::kNewShares, s.new_shares.is_zero()},
                                               {SplitField::kOldShares, s.old_shares.is_zero()}};
  for (const auto& [field, zero] : zeros) {
    // Relies on SplitField being declared in the order of entry: with `through` at kNewShares the
    // date and the new shares are tested and the old shares are left for later.
    if (field > through) return {};
    if (zero) return refuse_entry(split_field_name(field), "");
  }
  // The files are read only for the split as a whole; the tests of single fields need no book.
  if (through != SplitField::kWhole) return {};
  DataFiles& files = book.data();
  Found<SecRec> sec;
  std::vector<Found<OpnRec>> lots;
  std::vector<Found<DisRec>> distributions;
  std::vector<Found<PrcRec>> prices;
  const Written read = written_by(book, [&] {
    sec = security_of(book, s.symbol);
    // The first failed read ends the chain, so the stop text handed back is that of the file that
    // failed.
    return sec && read_symbol(book, files.opn, s.symbol, kOpenPhase.stop_prefix, lots) &&
           read_symbol(book, files.dis, s.symbol, kDistrPhase.stop_prefix, distributions) &&
           read_symbol(book, files.prc, s.symbol, kPricePhase.stop_prefix, prices);
  });
  if (!read) return read.refused;
  SecRec totals = sec.record;
  convert_totals(totals, s);
  convert_lots(book, sec.record, lots, s);
  // Shares grow with the new number of the ratio and prices with the old one, so each refusal
  // names the field whose number is too large for the records.
  if (!totals.OPN_SHARES.fits() || !totals.ST_OPN_SHARE.fits() ||
      !all_fit(lots, [](const OpnRec& l) { return l.SHARES; })) {
    return refuse_entry(split_field_name(SplitField::kNewShares), kTooManyShares);
  }
  convert_distributions(distributions, s);
  convert_prices(prices, s);
  if (!all_fit(lots, [](const OpnRec& l) { return l.PRICE; }) ||
      !all_fit(distributions, [](const DisRec& d) { return d.PER_SHARE; }) ||
      !all_fit(prices, [](const PrcRec& p) { return p.PRICE; })) {
    return refuse_entry(split_field_name(SplitField::kOldShares), kPriceTooLarge);
  }
  return std::nullopt;
}

Written split_security(Book& book, const StockSplit& s, const CascadeProgress& progress) {
  return written_by(book, [&] { return write_split(book, s, progress); });
}

namespace {

bool write_split(Book& book, const StockSplit& s, const CascadeProgress& progress) {
  DataFiles& files = book.data();
  // Read before the group opens, so a symbol without a security writes nothing; the position found
  // is where the converted totals are put back.
  Found<SecRec> sec = security_of(book, s.symbol);
  if (!sec) return false;
  const bool written = write_group(book, kOpenPhase.stop_prefix, [&] {
    if (!convert_file(book, files.opn, kOpenPhase, s.symbol, progress,
                      [&](std::vector<Found<OpnRec>>& lots) { convert_lots(book, sec.record, lots, s); }) ||
        !convert_file(book, files.dis, kDistrPhase, s.symbol, progress,
                      [&](std::vector<Found<DisRec>>& d) { convert_distributions(d, s); })) {
      return false;
    }
    convert_totals(sec.record, s);
    if (files.sec.put(sec.pos, sec.record) != Rc::kOk) {
      PROGRAM_STOP(book, kSecurityStop, files.sec.error());
      return false;
    }
    if (!convert_file(book, files.prc, kPricePhase, s.symbol, progress,
                      [&](std::vector<Found<PrcRec>>& p) { convert_prices(p, s); })) {
      return false;
    }
    // A recorded split and converted records stand or fall together. Were the split kept without
    // them, or they without it, added_back_lot would convert a lot differently from the lots
    // beside it.
    files.SPL = SplRec{s.symbol, s.date, s.old_shares, s.new_shares};
    if (files.spl.add() == Rc::kOk) return true;
    PROGRAM_STOP(book, kSecurityStop, files.spl.error());
    return false;
  });
  // SEC takes the converted record only once the group has succeeded; after a failure this
  // function leaves the buffer alone.
  if (written) book.SEC = sec.record;
  return written;
}

}  // namespace

// An empty list means that nothing is recorded for the symbol; nullopt is kept for a failed read,
// so callers must tell the two apart.
std::optional<std::vector<SplRec>> split_history(Book& book, const Str<5>& symbol) {
  std::vector<Found<SplRec>> found;
  if (!read_symbol(book, book.data().spl, symbol, kSecurityStop, found)) return std::nullopt;
  std::vector<SplRec> out;
  for (const Found<SplRec>& f : found) out.push_back(f.record);
  return out;
}

std::optional<AddedBack> added_back_lot(Book& book, const ClsRec& closed) {
  AddedBack back;
  OpnRec& lot = back.lot;
  lot.SYMBOL = closed.SYMBOL;
  lot.DATE = closed.OPN_DATE;
  lot.SHARES = closed.SHARES;
  lot.PRICE = closed.OPN_PRICE;
  lot.AMT = closed.OPN_AMT;
  lot.COMM = closed.OPN_COMM;
  lot.NOTES = "UNSOLD";
  const std::optional<std::vector<SplRec>> splits = split_history(book, closed.SYMBOL);
  if (!splits) return std::nullopt;
  // A split on the sale date was in effect when the lot was sold: its shares are already converted.
  for (const SplRec& s : *splits) {
    if (s.DATE <= closed.DATE) continue;
    // A marker row is not a ratio to convert by. The splits come in date order, so the first
    // marker after the sale is the one kept.
    if (s.unrecorded_before()) {
      if (back.unrecorded_since == 0) back.unrecorded_since = s.DATE;
      continue;
    }
    // Each split works on the rounded result of the one before, as the open lots went through
    // them: 10 shares at 60.00 after a 2 for 1 and a 3 for 1 are 60 shares at 10.00, and the
    // amount of 600 needs no change.
    lot.SHARES = SPLIT_SHARE(lot.SHARES, s.OLD_SHARES, s.NEW_SHARES);
    lot.PRICE = SPLIT_PRICE(lot.PRICE, s.OLD_SHARES, s.NEW_SHARES);
  }
  return back;
}

std::string added_back_notice(const AddedBack& back) {
  if (back.unrecorded_since == 0) return {};
  // Within the 60 columns of a message window.
  return "Earlier splits may not be applied: recorded from " + format_date(back.unrecorded_since) + ".";
}

}  // namespace quorix
