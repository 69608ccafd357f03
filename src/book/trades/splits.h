// Stock splits: the shares and per-share values of a security's open lots, distributions, open totals and
// price history converted by a ratio of new shares for old, and the split recorded with the date it took
// effect. Amounts, commissions, dates and closed lots stay as they were: a split changes how many shares
// stand for the money, not the money. A closed lot holds its shares as of its sale date, so a lot given back
// after a sale is converted by the splits dated after it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "book/state/book.h"
#include "book/state/refusal.h"
#include "book/trades/securities.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

// quantity x new / old, rounded to 0.0001 (halves away from zero).
Shares SPLIT_SHARE(Shares quantity, SplitRatio old_shares, SplitRatio new_shares);
// price x old / new, rounded to 0.0001.
Price SPLIT_PRICE(Price price, SplitRatio old_shares, SplitRatio new_shares);

// The shares of one group of lots, in key order (the newest last), after a split: each lot converted by
// itself, then the difference to `total` (the group converted once, as a broker converts a holding) given
// to the newest lot; what would take that lot below 0 shares is taken from the one before it, and so on.
std::vector<Shares> split_lot_shares(const std::vector<Shares>& lots, Shares total, SplitRatio old_shares,
                                     SplitRatio new_shares);

struct StockSplit {
  Str<5> symbol;
  Date date = 0;  // the day it took effect
  SplitRatio old_shares;
  SplitRatio new_shares;
};

// split_field_name ("date", "new_shares", "old_shares"), the import's columns of the same names; kWhole is
// the split as a whole, checked after its fields.
enum class SplitField { kDate, kNewShares, kOldShares, kWhole };
const char* split_field_name(SplitField field);

// Whether the split may be written, field by field up to `through`: the date and both ratio numbers are not
// 0 (refused without a message: the form beeps); then refused, on "new_shares" or "old_shares", when a
// converted number of shares or a converted price would not fit its field. A read failure stops with its
// file's prefix and gives back the stop text (field empty).
Verdict check_split(Book& book, const StockSplit& split, SplitField through = SplitField::kWhole);

// Converts every open lot ("Open Records:"), every distribution other than a "FEE" ("Distribution
// Records:"), the security's open shares (and its short-term shares under "DCAT") and every price of the
// symbol ("Price History Records:"), reporting each phase and each record to `progress`, and records the
// split. The security's totals are converted once; the lots follow split_lot_shares, so that they add up to
// the totals as exactly as they did before (under "DCAT" the short-term lots to the short-term total). One
// group of writes: after a failed write, which stopped with its file's prefix ("Open : ", "Distr: ",
// "Security : ", "Price : ") and left every file as it was, giving back the stop text. Afterwards SEC holds
// the security as written.
Written split_security(Book& book, const StockSplit& split, const CascadeProgress& progress = {});

// The splits of a security in date order, with the rows that mark when its splits began to be recorded
// (SplRec::unrecorded_before). nullopt after a read failure, which stopped with "Security : ".
std::optional<std::vector<SplRec>> split_history(Book& book, const Str<5>& symbol);

// The open lot that a closed lot gives back: its purchase date, shares and price converted by every split of
// its security dated after the sale (in date order, each rounded as a split rounds), its amount and
// commission as they were, noted "UNSOLD". `unrecorded_since` is the day the security's splits began to be
// recorded when the sale is older than that (earlier splits may then be missing), else 0. nullopt after a
// read failure, which stopped.
struct AddedBack {
  OpnRec lot;
  Date unrecorded_since = 0;
};
std::optional<AddedBack> added_back_lot(Book& book, const ClsRec& closed);

// What the user is told when a lot given back may miss splits: empty when none can be missing.
std::string added_back_notice(const AddedBack& back);

}  // namespace quorix
