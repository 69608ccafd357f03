/*
 * Sets the units a broker's statement reports beside the shares the books show for the same day.
 * Positions are summed by symbol, in the order the statement first names them. For each sum the
 * holding of that day is rebuilt from the open lots, the closed lots and the splits, then compared
 * exactly; the rows become text in a separate step.
 */
#include "cli/reconcile.h"

#include "cli/values.h"
#include "data/entry_text.h"
#include "data/visible_text.h"

namespace quorix::cli {

namespace {

// Units as a statement may give them: more decimals than the shares field.
using Units = Dec<18, 6>;

// Four decimals, as shares are shown, unless the units have more.
std::string units_text(Units u) {
  std::string s = u.to_string();
  const size_t point = s.find('.');
  // The length point + 5 leaves four decimals, so 12.500000 becomes 12.5000 while 12.345670 keeps
  // its fifth and becomes 12.34567.
  if (point == std::string::npos) return s;
  while (s.size() > point + 5 && s.back() == '0') s.pop_back();
  return s;
}

// The open shares of `symbol` on `as_of`: the lots bought by then that are still open, and those sold
// after it, each taken back through the splits dated after the day to the shares it held then.
std::optional<Units> open_shares_on(Book& book, const Str<5>& symbol, Date as_of) {
  DataFiles& d = book.data();
  std::vector<SplRec> splits;
  SplRec from_split;
  from_split.SYMBOL = symbol;
  // A split dated on the day itself already counts in that day's holding, so the walk starts a day
  // later.
  from_split.DATE = as_of + 1;
  if (d.spl.walk(from_split, true, [&](const SplRec& s, int64_t) {
        if (s.SYMBOL != symbol) return false;
        // NEW_SHARES is the divisor below, so a split with zero there must not get into the list.
        if (!s.unrecorded_before() && !s.NEW_SHARES.is_zero()) splits.push_back(s);
        return true;
      }) == Rc::kError) {
    return std::nullopt;
  }
  // The splits dated after the day and on or before `until` undone.
  auto before_splits = [&splits](Shares shares, Date until) {
    double x = shares.to_double();
    bool split = false;
    for (const SplRec& s : splits) {
      // A closed lot's shares are as of its sale, so a split after the sale never changed them and
      // is not undone.
      if (s.DATE > until) continue;
      x = x * s.OLD_SHARES.to_double() / s.NEW_SHARES.to_double();
      split = true;
    }
    // Without a split the units are scaled as whole numbers, which keeps them exact; only a split
    // goes through double.
    if (!split) return Units::from_units(shares.units() * (Units::kUnit / Shares::kUnit));
    return Units::round(x).value_or(Units{});
  };
  // Example: 100 bought in January, split 1 to 2 in March, 50 sold in April, asked for February:
  // the open 150 count as 75 and the sold 50 as 25, together 100.
  Units total;
  OpnRec from_lot;
  from_lot.SYMBOL = symbol;
  if (d.opn.walk(from_lot, true, [&](const OpnRec& lot, int64_t) {
        // Relies on the lots of a symbol coming in date order: the first one bought after the day
        // ends the walk.
        if (lot.SYMBOL != symbol || lot.DATE > as_of) return false;
        total += before_splits(lot.SHARES, kMaxDate);
        return true;
      }) == Rc::kError) {
    return std::nullopt;
  }
  ClsRec from_sale;
  from_sale.SYMBOL = symbol;
  from_sale.DATE = as_of + 1;
  if (d.cls.walk(from_sale, true, [&](const ClsRec& c, int64_t) {
        if (c.SYMBOL != symbol) return false;
        // A lot both bought and sold after the day was not held on it and adds nothing.
        if (c.OPN_DATE <= as_of) total += before_splits(c.SHARES, c.DATE);
        return true;
      }) == Rc::kError) {
    return std::nullopt;
  }
  return total;
}

}  // namespace

std::string symbol_for(const OfxStatement& st, const std::string& id,
                       const std::map<std::string, std::string>& symbols) {
  if (const auto it = symbols.find(id); it != symbols.end()) return entry_capitals(it->second);
  const OfxSecurity* s = st.security(id);
  return s ? entry_capitals(s->ticker) : std::string();
}

std::vector<Reconciled> reconcile(Book& book, const OfxStatement& st,
                                  const std::map<std::string, std::string>& symbols) {
  // `as_of` is 0 until the symbol is first seen, -1 when seen without a date, else the latest date
  // of its accounts. The -1 keeps a second undated position from listing the symbol twice.
  struct Held {
    Date as_of = 0;
    Units units;
  };
  std::vector<std::string> order;
  std::map<std::string, Held> held;
  for (const OfxPosition& p : st.positions) {
    std::string symbol = symbol_for(st, p.security, symbols);
    if (symbol.empty() || !Str<5>(symbol).fits()) symbol = p.security;
    const std::optional<Units> u = Units::parse(p.units);
    Held& h = held[symbol];
    if (h.as_of == 0) order.push_back(symbol);
    const OfxAccount* a = st.account(p.account);
    if (a && a->as_of > h.as_of) h.as_of = a->as_of;
    const Units units = u.value_or(Units{});
    // A short position counts below zero whether the statement writes its units with a minus or
    // without.
    h.units += p.short_position && units.units() > 0 ? -units : units;
    if (h.as_of == 0) h.as_of = -1;  // a position of an account without a date: as of today
  }
  std::vector<Reconciled> rows;
  for (const std::string& symbol : order) {
    const Held& h = held.at(symbol);
    Reconciled r;
    r.symbol = symbol;
    r.as_of = h.as_of > 0 ? h.as_of : book.today();
    Units program;
    // An id too long for the symbol field cannot be on file, so the program's side stays zero.
    if (Str<5>(symbol).fits()) {
      const std::optional<Units> on_file = open_shares_on(book, Str<5>(symbol), r.as_of);
      if (!on_file) {
        // The row is still given, marked as differing; its empty difference is left out of the
        // printed line.
        r.program = "cannot be read";
        r.broker = units_text(h.units);
        r.differs = true;
        rows.push_back(r);
        continue;
      }
      program = *on_file;
    }
    r.program = units_text(program);
    r.broker = units_text(h.units);
    r.difference = units_text(program - h.units);
    r.differs = program != h.units;
    rows.push_back(r);
  }
  return rows;
}

std::vector<std::string> reconcile_lines(const std::vector<Reconciled>& rows) {
  std::vector<std::string> lines;
  for (const Reconciled& r : rows) {
    std::string s = visible_text(r.symbol);
    s.resize(std::max<size_t>(s.size(), 6), ' ');
    s += "as of " + iso_date(r.as_of) + "  on file " + r.program + "  broker " + r.broker;
    if (!r.difference.empty()) s += "  difference " + r.difference;
    if (r.differs) s += "  DIFFERS";
    lines.push_back(s);
  }
  return lines;
}

}  // namespace quorix::cli
