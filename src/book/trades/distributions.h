// Distributions: money a security paid out, told apart by a distribution-type code. "DIV" is the ordinary
// dividend, the only type the dividend lookups (and so the yield figures) use.
#pragma once

#include <optional>

#include "book/state/actions.h"
#include "book/state/book.h"
#include "book/state/refusal.h"
#include "data/date.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

// The refusal of a per-share amount too large for its field, as the distribution entry and the import show
// it.
inline constexpr const char* kPerShareTooLarge = "Per share amount too large for the field";

inline constexpr const char* kDividendType = "DIV";
// A charge, not income: it has no per-share amount and is never reinvested.
inline constexpr const char* kFeeType = "FEE";

// The latest "DIV" distribution of the symbol dated on or before `as_of` (-1 or today: the latest of all).
// `div_date` and `per_share` receive its date and per-share amount, or 0 and 0 when there is none. The DIS
// buffer is left as it was.
void GET_DIV(Book& book, const Str<5>& symbol, Date& div_date, Price& per_share, Date as_of);
// The per-share amount of the symbol's latest "DIV" distribution; 0 when it has none.
Price GET_LAST_DIV(Book& book, const Str<5>& symbol);

// The per-share amount of a new distribution: amount / open shares, rounded to 0.0001; 0 without open shares
// or for a fee. nullopt when the quotient would not fit the field.
std::optional<Price> per_share_amount(const Str<4>& type, Money amount, Shares open_shares);

// What the distribution form accepted.
struct Distribution {
  FormAction action = kAdd;  // kAdd, kAddMany: a new distribution; kChange, kDelete: the one read
  DisRec dis;                // as entered (for kDelete: as read)
  int64_t dis_pos = 0;       // kChange, kDelete: its position
};

// The fields of a distribution in the order they are entered and checked; a refusal names its field by
// distribution_field_name ("symbol", "date", "distribution_type", "amount", "per_share"), the import's
// columns of the same names.
enum class DistributionField { kSymbol, kDate, kType, kAmount, kPerShare };
const char* distribution_field_name(DistributionField field);

// The distribution's check, field by field up to `through`; the first refusal found, or nothing: the
// security is filed, a date, a known type, an amount (a date or amount of 0 is refused without a message: the
// form beeps), and no per-share amount for a fee.
Verdict check_distribution(Book& book, const Distribution& distribution,
                           DistributionField through = DistributionField::kPerShare);

// Writes the distribution and rewrites its security (a "DIV" for a security with no dividends per year
// gives it 1) as one group. After a failure, which gives back the stop text ("Distr : " or "Security : ")
// nothing is kept. Afterwards SEC holds the security and DIS the distribution.
Written write_distribution(Book& book, const Distribution& distribution);

// Whether a distribution of the type may be reinvested (every type but a fee).
bool reinvestable(const Str<4>& type);

// The purchase that reinvests the distribution at the price: shares = amount / price rounded to 0.0001, the
// amount, the distribution's date and "REINVEST " with its type as the notes. nullopt for a price of 0 or
// shares that would not fit the field.
std::optional<OpnRec> reinvestment_lot(const DisRec& dis, Price price);
// The reinvestment of the distribution at the price (field "reinvest_price"): a type that may be reinvested,
// and shares that fit the field.
Verdict check_reinvestment(const DisRec& dis, Price price);

}  // namespace quorix
