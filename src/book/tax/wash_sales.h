// Wash sales: the tax rows of a security's closed lots, each with the basis, holding period and disallowed
// loss that the wash-sale rule gives it. Worked out from the stored records every time; nothing is written.
//
// The rule, for securities sold lot by lot (FIFO, LIFO, MAX, MIN, ID). A sale is the closed lots of one
// security with one sale date. A closed lot at a loss (after any adjustment it carries) is a wash sale when
// shares of the same symbol were acquired (a purchase or a reinvestment) within 30 days before or after the
// sale date, counting calendar days, both ends inclusive. Replacement shares are taken in the order they were
// acquired (same day: in the order they were filed), each share at most once; a purchase that supplied shares
// to the loss sale is not its replacement, nor are shares sold before the loss sale. Shares are counted after
// converting by the splits between the two dates. The loss disallowed is the loss per share times the
// replacement shares matched (up to the shares sold), rounded to the cent, halves away from zero, per closed
// lot. It is added to the basis of the replacement shares, and their holding period starts at the sold
// shares' purchase date, so a later sale of them, in any year, sees the adjusted basis and term and may
// itself be a wash sale. When part of a purchase carries adjustments, a later sale takes its adjusted shares
// first. Loss sales are taken in sale-date order. Securities flagged IRA are left out, as their sales are not
// reported. SCAT and DCAT funds: the wash sale is found and its disallowed loss shown (code W), but not
// carried into the pool, which has one cost.
//
// A closed lot names its purchase by date alone, so the purchases of one day are one acquisition here: a
// sale that took shares bought on a day excludes every purchase of that day from its replacements.
#pragma once

#include <optional>
#include <vector>

#include "book/state/book.h"
#include "data/date.h"
#include "data/decimal.h"
#include "data/records.h"

namespace quorix {

// The records of one security that its tax rows are worked out from.
struct SecurityHistory {
  SecRec security;
  std::vector<OpnRec> open;    // in key order (purchase date, then as filed)
  std::vector<ClsRec> closed;  // any order; taken in sale-date order
  std::vector<SplRec> splits;  // in date order
};

// Replacement shares that a loss sale matched: the purchase's date, the shares (as of the sale date) and the
// part of the disallowed loss added to their basis.
struct Replacement {
  Date purchased = 0;
  Shares shares;
  Money disallowed;
};

// A closed lot on the form, or the part of one whose shares carry one adjustment.
struct TaxRow {
  size_t lot = 0;  // its closed lot: the index in SecurityHistory::closed
  Str<5> symbol;
  Date purchased = 0;  // the purchase the shares came from (CLS:OPN_DATE)
  Date acquired = 0;   // where the holding period starts: the purchase, or the shares a wash sale replaced
  Date sold = 0;
  Shares shares;     // as of the sale date
  Money proceeds;    // CLS:AMT - CLS:COMM
  Money cost;        // CLS:OPN_AMT + CLS:OPN_COMM, plus the disallowed losses these shares carry
  Money disallowed;  // the loss disallowed by this sale (code W when wash)
  bool wash = false;
  bool short_term = false;
  bool pooled = false;  // SCAT or DCAT: the disallowed loss is not carried into the pool
  std::vector<Replacement> replacements;

  Money gain() const { return proceeds - cost + disallowed; }
};

// Whether a security's sales are reported: not held in an IRA.
bool reported(const SecRec& security);

// Whether the closed lot was sold at a loss before any adjustment: CLS:AMT - CLS:COMM below CLS:OPN_AMT +
// CLS:OPN_COMM, the proceeds and cost of its tax rows.
bool sold_at_a_loss(const ClsRec& lot);

// The tax rows of the security's closed lots, in sale-date order (then as the closed lots are keyed), with
// the wash-sale rule applied over its whole history. `hold_days` is the holding period of the settings.
std::vector<TaxRow> tax_rows(const SecurityHistory& history, int hold_days);

// The history of every reported security, in symbol order. nullopt after a read failure, which stopped with
// its file's prefix.
std::optional<std::vector<SecurityHistory>> read_histories(Book& book);
// The history of one security; nullopt after a read failure or when it is not on file.
std::optional<SecurityHistory> read_history(Book& book, const Str<5>& symbol);

}  // namespace quorix
