// The sale preview: the same sale (security, date, shares, amount, commission) matched under every sell
// method the security may take, on its lots as they stand, to see which choice of lots costs the least tax.
// It writes nothing.
#pragma once

#include <string>
#include <vector>

#include "book/trades/sales.h"

namespace quorix {

struct PreviewRow {
  Str<4> method;
  bool short_term_first = false;  // "DCAT": which category first
  bool chosen = false;            // the sale's method (and, for "DCAT", its order)
  std::string refusal;            // why the method cannot be chosen for this sale; empty when it can
  int lots = 0;                   // lots the sale takes from
  Money cost;
  Money gain;  // negative for a loss
  Money short_term_gain;
  Money long_term_gain;
};

// One row per method: FIFO, LIFO, MAX, MIN, and for a fund SCAT and DCAT (short term first, then long term
// first); a category method as it would apply when chosen now (no sales yet). "DCAT" takes the categories as
// of the sale's date, but not past today nor before the date they are current to (sale_categories_date). A
// method the sale form would refuse is listed with the refusal and no figures. Empty after a stop (a read
// failure), or with `refusal` set when the sale itself cannot be made (more shares than are open on its date:
// the sale form's message).
std::vector<PreviewRow> preview_sale(Book& book, const Sale& sale, std::string& refusal);

}  // namespace quorix
