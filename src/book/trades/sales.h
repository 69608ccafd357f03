// Sales: a sale matched to the security's open lots in the order of its sell method (the sale list, one entry
// per lot touched, with the amount and commission split over them and the shares valued at their cost), the
// writing of the closed lots with the open lots and the security's totals, and the change and delete of one
// closed lot. No screen: the sale form and the sale display put their windows around these, and a batch
// import calls them the same way.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "book/state/book.h"
#include "book/state/refusal.h"
#include "book/trades/categories.h"

namespace quorix {

// One lot picked for the method "ID": its position and the shares to take from it.
struct Pick {
  int64_t lot_pos = 0;
  Shares shares;
};

struct Sale {
  Str<4> method;  // the sell method, which becomes the security's
  Str<5> symbol;
  Date date = 0;
  Shares shares;
  Price price;
  Money amount;
  Money commission;
  Str<20> notes;
  bool short_term_first = false;  // "DCAT": begin with the short-term category
  std::vector<Pick> picks;        // "ID": in picking order
};

// One open lot touched by a sale.
struct SaleEntry {
  int64_t lot_pos = 0;
  Shares shares;  // taken from the lot
  Date purchase_date = 0;
  Price cost_price;         // GETOPN_PRICE under the sale's method
  Money cost;               // of the shares taken, under the method
  Money own_cost;           // of the shares taken at the lot's own price
  Comm purchase_comm;       // the lot's whole commission
  Money amount;             // the part of the sale amount
  Comm commission;          // the part of the sale commission (all of it on the first lot)
  bool short_term = false;  // as of the sale date
};

struct SaleTotals {
  Shares taken;
  Money cost;
  Money purchase_comm;
  // "DCAT": the entries whose lot is in the short-term category (as of SEC:MIG_DATE), the part that leaves
  // it.
  Shares st_shares;
  Money st_cost;
  Money st_comm;
};

struct SaleList {
  std::vector<SaleEntry> entries;  // sorted by purchase date
  SaleTotals totals;
  SecRec security;  // as read, with the sale's method
  int64_t sec_pos = 0;
  // A category method's cost is the pool as it stands, which holds lots bought after the sale date.
  bool pool_holds_later_lots = false;
};

// The fields of a sale in the order they are entered and checked; a refusal names its field by
// sale_field_name ("symbol", "date", "method", "lots", "shares", "price", "amount"), which the sale form maps
// to its own fields and the import to its columns of the same names.
enum class SaleField { kSymbol, kDate, kMethod, kLots, kShares, kPrice, kAmount };
const char* sale_field_name(SaleField field);

// The open lots a sale dated `date` may take: those bought on or before that day, in key order. A lot bought
// later was not held when the shares were sold and is never offered to the sale. False after a failed read,
// which stopped with "Open : ".
bool lots_open_on(Book& book, const Str<5>& symbol, Date date, std::vector<Found<OpnRec>>& lots);

// The shares the sale may take on its date: under "ID" the shares picked from lots bought on or before it,
// under any other method the shares of those lots. nullopt after a failed read, which stopped.
std::optional<Shares> shares_open_on(Book& book, const Sale& sale);

// The sale's check, field by field in the order of SaleField up to `through`; the first refusal found, or
// nothing. A field held at 0 (no date, shares, price or amount; no shares picked under "ID") is refused
// without a message: the form beeps. The steps:
// - symbol: the security is filed;
// - method: a known code; one other than the security's passes check_sale_method;
// - lots ("ID"): shares picked, each pick from a lot bought on or before the sale date;
// - shares: no more than shares_open_on (check_sale_shares); a batch's "DCAT" sale dated on or after the date
//   its categories are current to, when `back_dated` refuses it (field "date");
// - price, amount: not 0.
Verdict check_sale(Book& book, const Sale& sale, BackDatedDcat back_dated,
                   SaleField through = SaleField::kAmount);
// The method step: the security as filed may leave its method for `method` (check_method_change) and may
// take it (CHK_METHOD: a fund-only method for a fund). Field "method".
Verdict check_sale_method(Book& book, const SecRec& filed, const Str<4>& method);
// The shares step: under "ID" every pick from a lot bought on or before the sale date (field "lots"), and no
// more shares than `shares_open_on` (field "shares").
Verdict check_sale_shares(Book& book, const Sale& sale);
// The shares picked from one lot ("ID"): no more than the lot holds (field "shares").
Verdict check_lot_shares(Shares picked, Shares open);
// A closed lot's sale date: never before the purchase it sold from (field "date").
Verdict check_sale_date(const ClsRec& lot, Date sold_on);

// The warning a sale under `method` gives when the security filed does not have it and it is a category
// method, which the security keeps for good once it has category sales; empty otherwise.
std::string method_change_warning(const SecRec& filed, const Str<4>& method);

// The security the sale is matched against and written to: the record as filed (at its position), prepared
// for the sale's method and date (prepare_for_entry). Not found after a stop ("Security : " and the error
// text, or "no security" and the symbol).
Found<SecRec> sale_security(Book& book, const Sale& sale);

// How far a matching has got: the shares taken so far, after each lot.
using SaleProgress = std::function<void(Shares taken)>;

// Matches the sale (SELL_SHARES' walk and lot step) to the lots open on its date, on its sale_security.
// nullopt after a stop: "Internal Error" when the lots run out before the shares are covered (inconsistent
// data), or a read failure with its file's prefix.
std::optional<SaleList> match_sale(Book& book, const Sale& sale, const SaleProgress& progress = {});

// The closed lot that write_sale files for one entry of the sale.
ClsRec closed_lot(const Sale& sale, const SaleEntry& entry);

// Writes the matched sale (DIS_SELL_END): a closed lot per entry, each open lot reduced or deleted, the
// security's totals and category flags, the sale's price in the price history. One group: after a failure,
// which gives back the stop text with its file's prefix, nothing is kept. Afterwards SEC holds the security
// written.
Written write_sale(Book& book, const Sale& sale, const SaleList& list, const SaleProgress& progress = {});

// The sale as a batch makes it: checked (check_sale), matched and written; the refusal or the stop text when
// it was not.
Written enter_sale(Book& book, const Sale& sale);

// The average cost per share of the sale: total cost / shares; and the gain of the whole sale.
Price average_cost(const SaleList& list, Shares shares);
Money sale_gain(const Sale& sale, const SaleList& list);

// A closed lot changed (its date, price, amount, commission, notes; the purchase side never): the short-term
// flag follows the new date. `as_read` is the lot as read, at `pos`. One group with the price history; false
// after a failure.
bool change_closed_lot(Book& book, const ClsRec& as_read, int64_t pos, const ClsRec& changed);

// A closed lot deleted; with `add_back` its shares go back as an open lot dated with its purchase date and
// noted "UNSOLD", converted by the splits since the sale (added_back_lot), into the security's totals. One
// group with the price history; false after a failure.
bool delete_closed_lot(Book& book, const ClsRec& as_read, int64_t pos, bool add_back);

}  // namespace quorix
