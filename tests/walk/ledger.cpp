/*
 * Checks that a book's records agree with each other, and that no cost appears or vanishes from
 * one step to the next. take_snapshot() reads the record files into maps, state_fault() judges one
 * such snapshot and then runs the program's own check on the book, and cost_step() compares two
 * snapshots. Ledger::step() runs them in that order and reaches the costs only when the state is
 * sound. Between steps, last_ keeps the earlier snapshot and paid_ the cost of each security by
 * symbol. The first fault found is returned; nullopt means there was none.
 */
#include "walk/ledger.h"

#include <set>
#include <vector>

#include "book/state/checks.h"
#include "book/state/sell_methods.h"
#include "cli/check.h"
#include "data/display_format.h"
#include "data/settings.h"

namespace quorix::walk {

namespace {

// Keys each record by its position in the file, which is how cost_step() recognizes the same
// record in two snapshots. Returns an empty string on success; after a failed scan, the records
// read up to then stay in the map.
template <class R>
std::string read_all(RecordFile<R>& file, std::map<int64_t, R>& into) {
  const Rc rc = file.scan([&into](const R& r, int64_t pos) {
    into.emplace(pos, r);
    return true;
  });
  return rc == Rc::kOk ? std::string() : std::string(file.schema().file) + ": " + file.error();
}

std::string cents(int64_t units) {
  return Money::from_units(units).to_string();
}

bool is_dcat(const SecRec& s) {
  return s.SELL_METHOD == Str<4>("DCAT");
}

// The short-term category of a DCAT security: the lots short term as of the date it was brought up to.
bool in_short_term(int hold_days, const OpnRec& lot, const SecRec& s) {
  return short_term(lot.DATE, s.MIG_DATE, hold_days);
}

// Totals of one security's open lots in whole units, so they compare exactly. The st_ values are a
// part of the totals above them, not an addition, and stay 0 unless the method is DCAT.
struct Sums {
  int64_t shares = 0, amt = 0, comm = 0;
  int64_t st_shares = 0, st_amt = 0, st_comm = 0;
};

std::optional<Fault> fault(const std::string& invariant, const std::string& detail) {
  return Fault{invariant, detail};
}

// Compares to the exact unit, with no allowance for rounding. The money flag only decides how the
// two numbers are shown.
std::optional<Fault> differs(const char* invariant, const SecRec& s, const char* what, int64_t filed,
                             int64_t summed, bool money) {
  if (filed == summed) return std::nullopt;
  const auto show = [money](int64_t u) { return money ? cents(u) : Shares::from_units(u).to_string(); };
  return fault(invariant, s.SYMBOL.str() + " (" + s.SELL_METHOD.str() + "): " + what + " is " + show(filed) +
                              ", its lots add up to " + show(summed));
}

}  // namespace

Snapshot take_snapshot(Book& book) {
  Snapshot s;
  // The period as saved: the settings form changes the book's copy while the user types and brings the
  // categories along only when the form is accepted.
  s.hold_days = load_settings(book.dir).settings.hold_days;
  DataFiles& d = book.data();
  // The list is built before the loop starts, so all the files are read even when an early one
  // fails; the loop then keeps the first error.
  for (const std::string& e : {read_all(d.sec, s.sec), read_all(d.opn, s.opn), read_all(d.cls, s.cls),
                               read_all(d.dis, s.dis), read_all(d.prc, s.prc)}) {
    if (s.error.empty()) s.error = e;
  }
  return s;
}

std::optional<Fault> state_fault(Book& book, const Snapshot& s) {
  // Comes first because a half-read file would show up below as missing securities or wrong
  // totals.
  if (!s.error.empty()) return fault("files readable", s.error);
  // Points into the snapshot's own map, so it is valid only as long as s is. If two records share
  // a symbol, the one earlier in the file is kept.
  std::map<Str<5>, const SecRec*> secs;
  for (const auto& [pos, sec] : s.sec) {
    secs.emplace(sec.SYMBOL, &sec);
    if (sec.OPN_SHARES.units() < 0 || sec.ST_OPN_SHARE.units() < 0)
      return fault("no negative shares", sec.SYMBOL.str() + " holds " + sec.OPN_SHARES.to_string() +
                                             " (short term " + sec.ST_OPN_SHARE.to_string() + ")");
  }
  const auto orphan = [&secs](const Str<5>& symbol, const char* what, Date d) -> std::optional<Fault> {
    if (secs.contains(symbol)) return std::nullopt;
    return fault("every record has its security",
                 std::string(what) + " of " + symbol.str() + " dated " + fmt_date(d) + " has no security");
  };
  std::map<Str<5>, Sums> sums;
  for (const auto& [pos, lot] : s.opn) {
    if (auto f = orphan(lot.SYMBOL, "an open lot", lot.DATE)) return f;
    if (lot.SHARES.units() < 0)
      return fault("no negative shares", "a lot of " + lot.SYMBOL.str() + " bought " + fmt_date(lot.DATE) +
                                             " holds " + lot.SHARES.to_string());
    // The lookup finds a record because orphan() has already returned for a symbol without one;
    // otherwise [] would insert a null pointer here.
    const SecRec& sec = *secs[lot.SYMBOL];
    Sums& t = sums[lot.SYMBOL];
    t.shares += lot.SHARES.units();
    t.amt += lot.AMT.units();
    t.comm += lot.COMM.units();
    if (is_dcat(sec) && in_short_term(s.hold_days, lot, sec)) {
      t.st_shares += lot.SHARES.units();
      t.st_amt += lot.AMT.units();
      t.st_comm += lot.COMM.units();
    }
  }
  for (const auto& [pos, c] : s.cls) {
    if (auto f = orphan(c.SYMBOL, "a closed lot", c.DATE)) return f;
    if (c.SHARES.units() < 0)
      return fault("no negative shares",
                   "a closed lot of " + c.SYMBOL.str() + " holds " + c.SHARES.to_string());
    // A sale on the day of purchase passes.
    if (c.DATE < c.OPN_DATE)
      return fault("no sale before its purchase", "a closed lot of " + c.SYMBOL.str() + " sold " +
                                                      fmt_date(c.DATE) + " was bought " +
                                                      fmt_date(c.OPN_DATE));
  }
  for (const auto& [pos, d] : s.dis) {
    if (auto f = orphan(d.SYMBOL, "a distribution", d.DATE)) return f;
  }
  for (const auto& [pos, p] : s.prc) {
    if (auto f = orphan(p.SYMBOL, "a price", p.PRICE_DATE)) return f;
  }

  for (const auto& [symbol, sec] : secs) {
    // A security without lots gets zeros here, so its filed shares and commission must be zero as
    // well.
    const Sums t = sums[symbol];
    const SecRec& x = *sec;
    const char* kTotals = "open totals equal the lots";
    if (auto f = differs(kTotals, x, "the open shares", x.OPN_SHARES.units(), t.shares, false)) return f;
    if (auto f = differs(kTotals, x, "the open commission", x.OPN_COMM.units(), t.comm, true)) return f;
    // Once a pool has sold at average cost, its amount and its lots drift apart. With two lots of
    // 10 shares at $100 and $200, selling the first at the average leaves $150 in the pool, while
    // the remaining lot still says $200.
    const bool pool = CAT_METHOD(x.SELL_METHOD);
    // Lot by lot, or a pool before its first sale, the open amount is the lots' own amounts.
    if (!pool || x.DCAT_SEL_FLG == 0) {
      if (auto f = differs(kTotals, x, "the open amount", x.OPN_AMT.units(), t.amt, true)) return f;
    }
    // Also covers pools that have sold, whose amount was not compared above: a cent left over
    // after the last share is found here.
    if (t.shares == 0 && (!x.OPN_AMT.is_zero() || !x.OPN_COMM.is_zero()))
      return fault(
          "an empty holding costs nothing",
          symbol.str() + " holds no shares at " + x.OPN_AMT.to_string() + " and " + x.OPN_COMM.to_string());
    // Without a MIG_DATE there is no day as of which the lots could be split into short and long
    // term.
    if (!is_dcat(x) || x.MIG_DATE == 0) continue;
    const char* kCategory = "the short-term category equals its lots";
    if (auto f = differs(kCategory, x, "the short-term shares", x.ST_OPN_SHARE.units(), t.st_shares, false))
      return f;
    if (auto f = differs(kCategory, x, "the short-term commission", x.ST_OPN_COMM.units(), t.st_comm, true))
      return f;
    if (x.DCAT_SEL_FLG == 0) {
      if (auto f = differs(kCategory, x, "the short-term amount", x.ST_OPN_AMT.units(), t.st_amt, true))
        return f;
    }
    if (t.st_shares == 0 && !x.ST_OPN_AMT.is_zero())
      return fault("an empty holding costs nothing",
                   symbol.str() + ": the short-term category holds no shares at " + x.ST_OPN_AMT.to_string());
    // The long-term category is not filed but is the open total less the short-term part. If every
    // share is short term, the two amounts must match: $500.00 open and $499.99 short term would
    // leave a cent on no shares.
    if (t.shares - t.st_shares == 0 && x.OPN_AMT.units() != x.ST_OPN_AMT.units())
      return fault("an empty holding costs nothing", symbol.str() +
                                                         ": the long-term category holds no shares at " +
                                                         cents(x.OPN_AMT.units() - x.ST_OPN_AMT.units()));
  }

  // The program's own check, with failures kept from the screen and the settings as saved (a form may be
  // changing the book's copy).
  StopHandler screen_stop = book.stop;
  std::string stopped;
  // The handler refers to a local variable, so the screen's own handler has to be put back before
  // this function returns. If several messages arrive, the last one is kept.
  book.stop = [&stopped](const std::string& m) { stopped = m; };
  const int16_t typed_hold = book.settings.hold_days;
  book.settings.hold_days = static_cast<int16_t>(s.hold_days);
  const cli::CheckReport report = cli::check_book(book);
  book.settings.hold_days = typed_hold;
  book.stop = screen_stop;
  if (!report.problems.empty()) return fault("quorix check passes", report.problems.front());
  if (!stopped.empty()) return fault("quorix check passes", stopped);
  return std::nullopt;
}

std::optional<Fault> Ledger::step(Book& book) {
  Snapshot now = take_snapshot(book);
  ++steps_;
  // Returns before last_ changes, so a state with a fault never becomes the base of the next
  // comparison.
  if (auto f = state_fault(book, now)) return f;
  std::optional<Fault> f;
  // The first state's costs are what its records show.
  f = cost_step(last_ ? *last_ : now, now);
  // Moved only after cost_step() has read it, and also when that found a fault, so the next step
  // is compared with this one.
  last_ = std::move(now);
  return f;
}

// For each security, what was paid before plus what this step moved must equal the cost of its
// closed lots plus its open cost. If $1,000 was paid and a lot is bought for $200, closed lots at
// $400 need an open cost of $800. A sale only shifts cost from open to closed and leaves the sum
// alone.
std::optional<Fault> Ledger::cost_step(const Snapshot& before, const Snapshot& now) {
  // A security rewritten under another symbol takes its records and its costs with it.
  std::map<std::string, std::string> renamed;
  // The same file position with a different symbol counts as a rename.
  for (const auto& [pos, sec] : now.sec) {
    const auto was = before.sec.find(pos);
    if (was != before.sec.end() && was->second.SYMBOL != sec.SYMBOL)
      renamed[was->second.SYMBOL.str()] = sec.SYMBOL.str();
  }
  const auto symbol_then = [&renamed](const Str<5>& s) {
    const auto it = renamed.find(s.str());
    return it == renamed.end() ? s.str() : it->second;
  };
  // Carries the old costs over to the present symbols in a separate map, because paid_ is
  // overwritten security by security below; two securities trading symbols would otherwise mix
  // their costs.
  std::map<std::string, Paid> paid;
  std::set<std::string> known;
  for (const auto& [pos, sec] : before.sec) {
    const std::string then = symbol_then(sec.SYMBOL);
    if (const auto it = paid_.find(sec.SYMBOL.str()); it != paid_.end()) {
      paid[then] = it->second;
      known.insert(then);
    }
  }

  for (const auto& [pos, sec] : now.sec) {
    const std::string symbol = sec.SYMBOL.str();
    // What the records hold: the closed lots' costs and the open cost.
    Paid held{sec.OPN_AMT.units(), sec.OPN_COMM.units()};
    // In these maps 0 is the state before and 1 the state now. Old records are matched by the
    // symbol they have now, so a rename does not look like lots vanishing and others being bought.
    std::map<int64_t, const ClsRec*> cls0, cls1;
    std::map<int64_t, const OpnRec*> opn0, opn1;
    for (const auto& [p, c] : now.cls) {
      if (c.SYMBOL.str() != symbol) continue;
      held.amt += c.OPN_AMT.units();
      held.comm += c.OPN_COMM.units();
      cls1.emplace(p, &c);
    }
    for (const auto& [p, c] : before.cls)
      if (symbol_then(c.SYMBOL) == symbol) cls0.emplace(p, &c);
    for (const auto& [p, l] : now.opn)
      if (l.SYMBOL.str() == symbol) opn1.emplace(p, &l);
    for (const auto& [p, l] : before.opn)
      if (symbol_then(l.SYMBOL) == symbol) opn0.emplace(p, &l);

    const auto was_sec = before.sec.find(pos);
    if (!known.contains(symbol) || was_sec == before.sec.end()) {
      paid_[symbol] = held;  // a new security: its costs start as the records show them
      continue;
    }
    const SecRec& sec0 = was_sec->second;
    // In such a pool the open amount no longer follows the lots' own amounts, so an edited or
    // deleted lot does not show what the pool's cost changed by.
    const bool sold_pool = CAT_METHOD(sec0.SELL_METHOD) && sec0.DCAT_SEL_FLG != 0;

    std::vector<const ClsRec*> closed_gone;
    bool sale = false;
    Paid moved;  // what this step added to (or took from) everything paid
    // A closed lot at a new position means a sale. One that was there before adds only the
    // difference, which is zero unless its cost was edited.
    for (const auto& [p, c] : cls1) {
      const auto it = cls0.find(p);
      if (it == cls0.end()) {
        sale = true;
      } else {
        moved.amt += c->OPN_AMT.units() - it->second->OPN_AMT.units();
        moved.comm += c->OPN_COMM.units() - it->second->OPN_COMM.units();
      }
    }
    for (const auto& [p, c] : cls0)
      if (!cls1.contains(p)) closed_gone.push_back(c);
    // Set when the records cannot show what was paid in this step; the comparison is then skipped
    // for this security.
    bool untold = false;
    // A sale in the same step as a purchase (one import) may take from the new lot: the cost it took was
    // paid in this step too. Told apart by the purchase date; a pool's average cost hides the lot's own.
    std::set<Date> dates_before, dates_new;
    for (const auto& [p, lot] : opn0) dates_before.insert(lot->DATE);
    for (const auto& [p, lot] : opn1)
      if (!opn0.contains(p)) dates_new.insert(lot->DATE);
    if (sale) {
      for (const auto& [p, c] : cls1) {
        if (cls0.contains(p)) continue;
        if (dates_before.contains(c->OPN_DATE)) {
          untold = untold || dates_new.contains(c->OPN_DATE);  // an old lot and a new one of that date
          continue;
        }
        untold = untold || CAT_METHOD(sec.SELL_METHOD);
        // One import may buy 10 shares for $100 and sell 4 of them at a cost of $40. The closed
        // lot adds $40 here and the new open lot its remaining $60 below, together the $100 paid.
        moved.amt += c->OPN_AMT.units();
        moved.comm += c->OPN_COMM.units();
      }
    }
    for (const auto& [p, lot] : opn1) {
      const auto it = opn0.find(p);
      if (it == opn0.end()) {
        // A closed lot added back returns its shares at the cost it took; any other new lot was bought.
        bool added_back = false;
        for (auto& c : closed_gone) {
          if (c && c->OPN_DATE == lot->DATE) {
            // Each closed lot can account for one returned lot only; clearing it also keeps its
            // cost from being taken off below.
            c = nullptr;
            added_back = true;
            break;
          }
        }
        if (!added_back) {
          moved.amt += lot->AMT.units();
          moved.comm += lot->COMM.units();
        }
      } else if (!sale && (lot->AMT != it->second->AMT || lot->COMM != it->second->COMM)) {
        if (sold_pool) untold = true;
        // Counted only without a sale, since a sale shrinks lots by cost that goes to the closed
        // lots and is still paid.
        moved.amt += lot->AMT.units() - it->second->AMT.units();
        moved.comm += lot->COMM.units() - it->second->COMM.units();
      }
    }
    for (const auto& [p, lot] : opn0) {
      // In a step with a sale, a lot that is gone is taken as sold, so its cost stays in what was
      // paid.
      if (opn1.contains(p) || sale) continue;
      if (sold_pool) untold = true;
      moved.amt -= lot->AMT.units();
      moved.comm -= lot->COMM.units();
    }
    // Closed lots still here had no new open lot to go back to. If one of $40 went back into a lot
    // that was still open, raising it from $60 to $100, the $40 added above and the $40 taken off
    // here cancel out.
    for (const ClsRec* c : closed_gone) {
      if (!c) continue;
      moved.amt -= c->OPN_AMT.units();
      moved.comm -= c->OPN_COMM.units();
    }

    const Paid expected{paid[symbol].amt + moved.amt, paid[symbol].comm + moved.comm};
    // Stored before the comparison, so after a skipped or failed one the next step starts from
    // what the records show.
    paid_[symbol] = held;
    if (untold) continue;
    if (held.amt != expected.amt || held.comm != expected.comm) {
      return fault("costs of closed lots + open cost = everything paid",
                   symbol + " (" + sec.SELL_METHOD.str() + "): the closed lots cost " +
                       cents(held.amt - sec.OPN_AMT.units()) + " and the open cost is " +
                       sec.OPN_AMT.to_string() + " (commissions " + cents(held.comm) +
                       "), everything paid is " + cents(expected.amt) + " (commissions " +
                       cents(expected.comm) + ")");
    }
    // A sale from a DCAT pool takes from each category exactly the cost it gives the closed lots.
    if (sale && dates_new.empty() && is_dcat(sec) && is_dcat(sec0) && sec.MIG_DATE == sec0.MIG_DATE &&
        sec.MIG_DATE != 0 && before.hold_days == now.hold_days) {
      // With no purchase and the same MIG_DATE and holding period, no lot changes category, so
      // whatever a category lost went to the sale.
      int64_t taken_st = 0, taken_lt = 0;
      for (const auto& [p, c] : cls1) {
        if (cls0.contains(p)) continue;
        (short_term(c->OPN_DATE, sec.MIG_DATE, now.hold_days) ? taken_st : taken_lt) += c->OPN_AMT.units();
      }
      // If $500 open with $200 short term becomes $380 with $150, the short-term category gave $50
      // and the long-term one $300 less $230, or $70. The new closed lots must show the same
      // split.
      const int64_t st_left = sec0.ST_OPN_AMT.units() - sec.ST_OPN_AMT.units();
      const int64_t lt_left =
          (sec0.OPN_AMT.units() - sec0.ST_OPN_AMT.units()) - (sec.OPN_AMT.units() - sec.ST_OPN_AMT.units());
      if (st_left != taken_st || lt_left != taken_lt) {
        return fault("a sale takes from each category the cost it books",
                     symbol + ": the closed lots took " + cents(taken_st) + " short term and " +
                         cents(taken_lt) + " long term; the categories gave " + cents(st_left) + " and " +
                         cents(lt_left));
      }
    }
  }
  // Securities gone take their costs with them.
  for (auto it = paid_.begin(); it != paid_.end();) {
    // This also drops the old symbol of a renamed security, whose costs are already stored under
    // the new one. A symbol that returns later starts afresh from its records.
    bool there = false;
    for (const auto& [pos, sec] : now.sec) there = there || sec.SYMBOL.str() == it->first;
    it = there ? std::next(it) : paid_.erase(it);
  }
  return std::nullopt;
}

}  // namespace quorix::walk
