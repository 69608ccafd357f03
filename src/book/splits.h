// Stock splits: the shares and per-share values of a security's open lots, distributions, open totals and
// price history converted by a ratio of new shares for old. Amounts, commissions, dates and closed lots stay
// as they were: a split changes how many shares stand for the money, not the money.
#pragma once

#include "book/book.h"
#include "book/securities.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

// One side of a split ratio: DECIMAL(5,1), never 0 once the form accepted it.
using SplitRatio = Dec<5, 1>;

// quantity x new / old, rounded to 0.0001 (halves away from zero).
Shares SPLIT_SHARE(Shares quantity, SplitRatio old_shares, SplitRatio new_shares);
// price x old / new, rounded to 0.0001.
Price SPLIT_PRICE(Price price, SplitRatio old_shares, SplitRatio new_shares);

// Converts every open lot ("Open Records:"), every distribution other than a "FEE" ("Distribution
// Records:"), the security's open shares (and its short-term shares under "DCAT") and every price of the
// symbol ("Price History Records:"), reporting each phase and each record to `progress`. One group of
// writes: false after a failed write, which stopped with its file's prefix ("Open : ", "Distr: ",
// "Security : ", "Price : ") and left every file as it was. Afterwards SEC holds the security as written.
bool split_security(Book& book, const Str<5>& symbol, SplitRatio old_shares, SplitRatio new_shares,
                    const CascadeProgress& progress = {});

}  // namespace quorix
