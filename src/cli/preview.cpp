/*
 * Prints what a sale would come to under each sell method as a fixed-width table. The security's
 * record is read first, since it supplies the method when the sale names none; the rows are worked
 * out next, and from them the loss disallowed for each. Nothing goes to `out` until all three have
 * succeeded, so a returned reason never follows half a table.
 */
#include "cli/preview.h"

#include <cstdio>

#include "book/state/sell_methods.h"
#include "book/tax/wash_notices.h"
#include "book/trades/sale_preview.h"
#include "book/trades/securities.h"
#include "cli/values.h"
#include "data/visible_text.h"

namespace quorix::cli {

std::string print_preview(Book& book, Sale sale, std::ostream& out) {
  SecRec key;
  key.SYMBOL = sale.symbol;
  const Found<SecRec> filed = book.data().sec.find(key);
  if (!filed) {
    return filed.rc == Rc::kError ? kSecurityStop + book.data().sec.error()
                                  : no_security_text(std::string_view(quoted_input(sale.symbol.str())));
  }
  if (sale.method.empty()) sale.method = filed.record.SELL_METHOD;
  // Cleared so that a text found in it below comes from this preview and not from an earlier stop.
  book.last_stop.clear();
  std::string refusal;
  const std::vector<PreviewRow> rows = preview_sale(book, sale, refusal);
  if (!refusal.empty()) return refusal;
  if (rows.empty()) return book.last_stop.empty() ? "the sale cannot be previewed" : book.last_stop;
  // Runs parallel to `rows`: element i belongs to row i, so neither may be sorted or filtered
  // alone.
  const std::optional<std::vector<Money>> disallowed = preview_disallowed(book, sale, rows);
  if (!disallowed) return book.last_stop.empty() ? "the sale cannot be previewed" : book.last_stop;
  out << "Sale of " << sale.shares.to_string() << " shares of " << sale.symbol.str() << " ("
      << visible_text(trim_right(GET_SEC_NM(filed.record))) << ") on " << iso_date(sale.date) << " for "
      << sale.amount.to_string() << ", commission " << sale.commission.to_string() << "\n\n";
  // The columns take 97 characters and the newline one more; widening them must stay within this
  // buffer.
  char line[160];
  std::snprintf(line, sizeof line, "  %-4s %-10s %4s %14s %14s %14s %14s %14s\n", "", "Order", "Lots", "Cost",
                "Gain", "Short term", "Long term", "Wash sale");
  out << line;
  for (size_t i = 0; i < rows.size(); ++i) {
    const PreviewRow& r = rows[i];
    const bool dcat = is_method(r.method, SellMethodKind::kDcat);
    const char* order = dcat ? (r.short_term_first ? "ST first" : "LT first") : "";
    // A method that cannot take the sale keeps its row, with the reason in place of the figures.
    if (!r.refusal.empty()) {
      std::snprintf(line, sizeof line, "%c %-4s %-10s %s\n", r.chosen ? '*' : ' ', r.method.c_str(), order,
                    r.refusal.c_str());
    } else {
      std::snprintf(line, sizeof line, "%c %-4s %-10s %4d %14s %14s %14s %14s %14s\n", r.chosen ? '*' : ' ',
                    r.method.c_str(), order, r.lots, r.cost.to_string().c_str(), r.gain.to_string().c_str(),
                    r.short_term_gain.to_string().c_str(), r.long_term_gain.to_string().c_str(),
                    (*disallowed)[i].to_string().c_str());
    }
    out << line;
  }
  out << "\n* the security's sell method. Wash sale: the loss disallowed by purchases within 30 days.\n"
         "Nothing was written.\n";
  return {};
}

}  // namespace quorix::cli
