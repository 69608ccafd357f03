// What a sale or a purchase being entered would do under the wash-sale rule (wash_sales.h), for the sale
// display, the sale preview and the purchase form: the stored records with the entry added, in memory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "book/state/book.h"
#include "book/tax/wash_sales.h"
#include "book/trades/sale_preview.h"
#include "book/trades/sales.h"

namespace quorix {

// The loss a sale would have disallowed, and the replacement shares by purchase date.
struct SaleWash {
  Money disallowed;
  std::vector<Replacement> replacements;
};

// The matched sale as its closed lots would be written, added to the security's records. nullopt after a
// read failure, which stopped.
std::optional<SaleWash> sale_wash(Book& book, const Sale& sale, const SaleList& list);

// The sale display's lines: "Wash sale: $200.00 of the loss disallowed; replacement shares:" and the
// replacements ("100.0000 sh bought 03/10/25"), each line at most `width` columns. None without a wash
// sale.
std::vector<std::string> sale_wash_lines(const SaleWash& wash, size_t width);

// The loss each preview row's method would have disallowed (0 for a refused row), in the rows' order.
// nullopt after a stop.
// The preview's line for the row in hand: "W: FIFO disallows $200.00 of the loss (a wash sale)"; empty
// when its method disallows nothing.
std::string preview_wash_line(const PreviewRow& row, Money disallowed);
std::optional<std::vector<Money>> preview_disallowed(Book& book, const Sale& sale,
                                                     const std::vector<PreviewRow>& rows);

// What the purchase form tells of a lot it has just written: when its shares replace shares sold at a loss
// in the 30 days before, "Wash sale: loss of 03/03/25, $200.00 disallowed" (the first such
// sale, the loss disallowed by all of them). Empty when none; nullopt after a read failure.
std::optional<std::string> purchase_wash_notice(Book& book, const OpnRec& lot);

}  // namespace quorix
