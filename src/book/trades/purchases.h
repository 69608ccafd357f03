// Purchases: the cost of an open lot under its security's sell method, the security's running totals as lots
// come and go, and the accept step of the purchase form (a lot added, changed or deleted, with the security's
// totals and the price history), which a batch import calls the same way.
//
// The totals: SEC:OPN_SHARES, SEC:OPN_AMT and SEC:OPN_COMM are the sums over the security's open lots; for
// "DCAT" SEC:ST_OPN_* also hold the sums over its lots that are short term as of the date its categories are
// current to (SEC:MIG_DATE: today after the start-up, an imported entry's own date during the import).
#pragma once

#include <optional>
#include <string>

#include "book/state/actions.h"
#include "book/state/book.h"
#include "book/state/refusal.h"
#include "book/trades/categories.h"

namespace quorix {

// The cost per share of the lot: under "SCAT" the average of every open share, under "DCAT" its category's
// average (short term as of SEC:MIG_DATE, or long term), else the lot's own price. `sec` is the lot's
// security.
Price GETOPN_PRICE(const Book& book, const SecRec& sec, const OpnRec& lot);
// The cost amount: the cost price x shares (rounded to 0.01) under "SCAT"; under "DCAT" the same when the lot
// is short term and its category has had sales, or else when the long-term category has had sales (whatever
// the lot's term); otherwise OPN:AMT.
Money GETOPN_AMT(const Book& book, const SecRec& sec, const OpnRec& lot);
// The same for the lot in OPN: its security is the one in SEC, read into it first when SEC holds another.
// A failed read stops with "SECURITY : ".
Price GETOPN_PRICE(Book& book);
Money GETOPN_AMT(Book& book);

// How a lot enters and leaves its pool. The open totals are one pool; under "DCAT" two, the short-term
// category (the lots short term as of SEC:MIG_DATE) and the long-term rest. Every write of a lot goes through
// these three, so that a fund's costs add up to the cent over its whole life: the costs of its closed lots
// plus its open amount are what was paid for it.
// - A lot enters at its own amount and commission (a purchase, a reinvestment, shares added back).
// - A lot leaves at its own amount while the security has had no sales, and at its cost under the method
//   (GETOPN_AMT) after; the last shares of a pool take exactly what it holds. Before any sale each pool is
//   the sum of its lots' own amounts, so a lot deleted and entered again leaves the totals where they were.
// - A changed lot stays in its pool, which takes the differences of its shares, amount and commission: a
//   change that keeps them leaves the totals unchanged to the cent. When a new date puts a "DCAT" lot in
//   the other category, it moves there as the migration moves lots.
// A sale that takes every share of a pool likewise takes exactly what the pool holds (sales.h).
void SUB_OPEN(const Book& book, SecRec& sec, const OpnRec& lot);
void SUB_OPEN(Book& book);  // the lot in OPN, the security in SEC
void add_open(const Book& book, SecRec& sec, const OpnRec& lot);
void change_open(const Book& book, SecRec& sec, const OpnRec& was, const OpnRec& now);

// Whether the lot is in the short-term pool of a "DCAT" security.
bool in_short_term_pool(const Book& book, const SecRec& sec, const OpnRec& lot);
// Whether the security's lots tell its open amount: every method's but an average-cost one's after its
// first sale, when the pool no longer holds the lots' own amounts.
bool lots_tell_open_amount(const SecRec& sec);

// Amount = price x shares, rounded to 0.01; nullopt when it would not fit an amount.
std::optional<Money> purchase_amount(Shares shares, Price price);
// The amount a trade's shares and price propose (purchase_amount) into `amount`; when it would not fit, the
// refusal of field "price", whose check computes it, as every entry of shares and price shows it.
Verdict propose_trade_amount(Shares shares, Price price, Money& amount);

// What the purchase form accepted.
struct Purchase {
  FormAction action = kAdd;  // kAdd, kAddMany, kReinvest: a new lot; kChange, kDelete: the lot read
  OpnRec lot;                // the lot as entered (for kDelete: as read)
  OpnRec as_read;            // kChange, kDelete: the lot as it was read, which leaves the totals
  int64_t lot_pos = 0;       // kChange, kDelete: its position
};

// The fields of a purchase in the order they are entered and checked; a refusal names its field by
// purchase_field_name ("symbol", "date", "shares", "price", "amount"), the import's columns of the same
// names.
enum class PurchaseField { kSymbol, kDate, kShares, kPrice, kAmount };
const char* purchase_field_name(PurchaseField field);

// The purchase's check, field by field up to `through`; the first refusal found, or nothing: the security is
// filed; the date, shares, price and amount are not 0 (refused without a message: the form beeps); with
// `back_dated` refusing, a lot of a "DCAT" security dated before its categories are current (field "date").
// A change or delete checks the lot as entered.
Verdict check_purchase(Book& book, const Purchase& purchase, BackDatedDcat back_dated,
                       PurchaseField through = PurchaseField::kAmount);

// Writes the lot, the security's totals and the price history as one group: the lot's price is recorded for
// a new lot; a change or delete keeps the history as trade_prices.h says (a typed price stays). The security
// is read by the lot's symbol and prepared for the entry as a sale's is (prepare_for_entry: a "DCAT"
// security's categories, once current to a date, brought to the lot's, never past today), and filed with
// the lot. After a failure, which gives back the stop text with its file's prefix ("Open : ", "Security : ",
// "Price History: "), nothing is kept. Afterwards SEC holds the security written and OPN the lot.
Written write_purchase(Book& book, const Purchase& purchase);

}  // namespace quorix
