/*
 * Builds a security's table with one walk over the prices and one over the distributions, then
 * keeps it in step with later price edits without reading the files again. Rows and figures must
 * describe the same records, so each edit changes the rows first and then either adjusts the
 * figures by the difference or recomputes them where the high or low may have gone. New rows are
 * pushed at the end, which is why additions need a sort.
 */
#include "book/prices/price_table.h"

#include <algorithm>
#include <cctype>

namespace quorix {
namespace {

Str<5> upper(const Str<5>& s) {
  std::string t = s.str();
  // toupper is undefined for negative values, hence the cast to unsigned char.
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return Str<5>(t);
}

}  // namespace

Price PriceFigures::average() const {
  if (price_count == 0) return Price{};
  // Doubling adds the half without fractions: a sum of 25 units over 2 prices gives (50 + 2) / 4 =
  // 13, and -25 gives -13.
  const int64_t twice = 2 * price_sum;
  const int64_t units =
      twice >= 0 ? (twice + price_count) / (2 * price_count) : -((-twice + price_count) / (2 * price_count));
  return Price::from_units(units);
}

char price_mark(const PriceFigures& figures, Price price) {
  const bool high = price == figures.high;
  const bool low = price == figures.low;
  return high && low ? '*' : high ? 'H' : low ? 'L' : ' ';
}

bool PriceTable::build(Book& book, const Str<5>& symbol, Date from, Date to) {
  clear();
  // No lower bound is tested because the walk starts at `from`. Records come in key order, so the
  // first one outside ends the walk.
  auto in_range = [&](const Str<5>& s, Date d) { return s == symbol && (from == 0 || d <= to); };

  PrcRec first_price;
  first_price.SYMBOL = symbol;
  first_price.PRICE_DATE = from;
  const Rc prices = book.data().prc.walk(first_price, true, [&](const PrcRec& r, int64_t pos) {
    if (!in_range(r.SYMBOL, r.PRICE_DATE)) return false;
    entries_.push_back(PriceEntry{pos, upper(r.SYMBOL), r.PRICE_DATE, true, r.PRICE, Str<4>()});
    figures_.price_sum += r.PRICE.units();
    ++figures_.price_count;
    include(r.PRICE, r.PRICE_DATE);
    return true;
  });
  if (prices == Rc::kError) {
    PROGRAM_STOP(book, kPriceTablePrefix, book.data().prc.error());
    return false;
  }

  DisRec first_distr;
  first_distr.SYMBOL = symbol;
  first_distr.DATE = from;
  const Rc distrs = book.data().dis.walk(first_distr, true, [&](const DisRec& r, int64_t) {
    if (!in_range(r.SYMBOL, r.DATE)) return false;
    // A fee is skipped but must not end the walk, as later distributions may follow.
    if (r.TYPE == Str<4>("FEE")) return true;
    entries_.push_back(PriceEntry{0, r.SYMBOL, r.DATE, false, r.PER_SHARE, r.TYPE});
    figures_.distr_sum += r.PER_SHARE;
    return true;
  });
  if (distrs == Rc::kError) {
    PROGRAM_STOP(book, kPriceTablePrefix, book.data().dis.error());
    return false;
  }
  sort();
  return true;
}

void PriceTable::clear() {
  entries_.clear();
  figures_ = {};
}

int PriceTable::index_of(int64_t position) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Distribution rows have position 0, so the kind is tested as well as the position.
    if (entries_[i].is_price && entries_[i].position == position) return static_cast<int>(i);
  }
  return -1;
}

void PriceTable::after_add(const PriceEntered& entered, const PrcRec& added) {
  // The interval rule left the price out, so there is no row to add.
  if (entered.stored == 0) return;
  // The reported record was rewritten or thinned out. Its row goes before the new one comes, and
  // since its price may have been the high or low, the figures are rebuilt.
  if (entered.reported != 0) {
    remove(entered.reported);
    add(added, entered.stored);
    recompute();
  } else {
    add(added, entered.stored);
    figures_.price_sum += added.PRICE.units();
    ++figures_.price_count;
    include(added.PRICE, added.PRICE_DATE);
  }
  sort();
}

void PriceTable::after_change(const PrcRec& old, int64_t old_pos, const PriceEntered& entered,
                              const PrcRec& now) {
  remove(old_pos);
  if (entered.reported != 0) remove(entered.reported);
  // When PRICE_HIST reports old_pos itself, the old record was erased and the changed price not
  // kept, so no row replaces it.
  const bool added = entered.reported != old_pos && entered.stored != 0;
  if (added) add(now, entered.stored);
  if (entered.reported != 0 || !added || old.PRICE == figures_.high || old.PRICE == figures_.low) {
    recompute();
  } else {
    // One price took the place of another, so the count stays: 10.00 changed to 12.00 adds 20000
    // units to the sum.
    figures_.price_sum += now.PRICE.units() - old.PRICE.units();
    include(now.PRICE, now.PRICE_DATE);
  }
  sort();
}

void PriceTable::after_delete(const PrcRec& old, int64_t old_pos) {
  remove(old_pos);
  // A price that was neither high nor low can leave without moving them; otherwise the next best
  // must be searched for. Removing a row keeps the order, so no sort is needed.
  if (old.PRICE == figures_.high || old.PRICE == figures_.low) {
    recompute();
  } else {
    figures_.price_sum -= old.PRICE.units();
    --figures_.price_count;
  }
}

void PriceTable::recompute() {
  figures_ = {};
  for (const PriceEntry& e : entries_) {
    if (!e.is_price) {
      figures_.distr_sum += e.value;
      continue;
    }
    // A count of 0 marks the first price, which becomes both high and low before any comparison
    // matters.
    if (figures_.price_count == 0 || e.value > figures_.high) {
      figures_.high = e.value;
      figures_.high_date = e.date;
    }
    if (figures_.price_count == 0 || e.value < figures_.low) {
      figures_.low = e.value;
      figures_.low_date = e.date;
    }
    figures_.price_sum += e.value.units();
    ++figures_.price_count;
  }
}

void PriceTable::remove(int64_t position) {
  std::erase_if(entries_, [&](const PriceEntry& e) { return e.is_price && e.position == position; });
}

void PriceTable::add(const PrcRec& rec, int64_t position) {
  entries_.push_back(PriceEntry{position, upper(rec.SYMBOL), rec.PRICE_DATE, true, rec.PRICE, Str<4>()});
}

// A low of 0 means none yet, so the first price is taken as the low too. Prices 10, 8, 10 leave
// the high at 10 with the last date and the low at 8.
void PriceTable::include(Price price, Date date) {
  if (price >= figures_.high) {
    figures_.high = price;
    figures_.high_date = date;
  }
  if (price <= figures_.low || figures_.low.is_zero()) {
    figures_.low = price;
    figures_.low_date = date;
  }
}

// By date; on one date a distribution before a price.
void PriceTable::sort() {
  // The sort is stable, so several distributions on one date keep the order they had.
  std::stable_sort(entries_.begin(), entries_.end(), [](const PriceEntry& a, const PriceEntry& b) {
    if (a.date != b.date) return a.date < b.date;
    return !a.is_price && b.is_price;
  });
}

}  // namespace quorix
