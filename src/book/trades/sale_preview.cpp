/*
 * Matches one sale under each candidate method and collects the cost and gains of each as a row
 * for comparison. The sale's shares are checked once, then each candidate is tested against the
 * filed security and, if allowed, matched on its own copy of the sale. A refused method still gets
 * a row, while a failed match discards all the rows.
 */
#include "book/trades/sale_preview.h"

#include <array>

#include "book/figures/calc.h"
#include "book/state/sell_methods.h"
#include "book/state/types.h"
#include "book/trades/categories.h"
#include "book/trades/securities.h"

namespace quorix {

namespace {

struct Candidate {
  SellMethodKind method;
  bool short_term_first;
};

// Every method but "ID" (no row picks lots) in the table's order; "DCAT" once per category first.
constexpr size_t kCandidateCount = [] {
  size_t n = 0;
  // The count must follow the same rules as the filling of kCandidates below, or the array would
  // overflow or keep blank entries.
  for (const SellMethodInfo& m : kSellMethodTable)
    n += m.kind == SellMethodKind::kId ? 0 : m.kind == SellMethodKind::kDcat ? 2 : 1;
  return n;
}();
constexpr std::array<Candidate, kCandidateCount> kCandidates = [] {
  std::array<Candidate, kCandidateCount> out{};
  size_t n = 0;
  for (const SellMethodInfo& m : kSellMethodTable) {
    if (m.kind == SellMethodKind::kId) continue;
    // "DCAT" gets its short-term-first entry here and its long-term-first one from the next line.
    if (m.kind == SellMethodKind::kDcat) out[n++] = Candidate{m.kind, true};
    out[n++] = Candidate{m.kind, false};
  }
  return out;
}();

}  // namespace

std::vector<PreviewRow> preview_sale(Book& book, const Sale& sale, std::string& refusal) {
  refusal.clear();
  std::vector<PreviewRow> rows;
  SecRec key;
  key.SYMBOL = sale.symbol;
  const Found<SecRec> filed = book.data().sec.find(key);
  if (!filed) {
    PROGRAM_STOP(book, kSecurityStop,
                 filed.rc == Rc::kError ? book.data().sec.error() : no_security_text(key.SYMBOL));
    return rows;
  }
  // No row picks lots: each takes them in its method's order from those open on the sale date.
  Sale in_order = sale;
  // An "ID" sale would be checked against its picks alone; under any other method the check sums
  // all lots open on the date, so one check serves every row.
  in_order.method = method_code(kCandidates[0].method);
  in_order.picks.clear();
  if (const Verdict v = check_sale_shares(book, in_order)) {
    refusal = v->message;
    return rows;
  }
  const SecRec& current = filed.record;
  // This puts the type's codes in book.codes, which the next line reads.
  GET_SEC_TYPE(book, current.TYPE);
  const bool fund = IS_FUND(book.codes.sec_type.number);
  for (const Candidate& c : kCandidates) {
    const Str<4> method = method_code(c.method);
    if (method_info(c.method).fund_only && !fund) continue;
    PreviewRow row;
    row.method = method;
    row.short_term_first = c.short_term_first;
    // The category order counts for "DCAT" alone; for other methods a differing flag in the sale
    // does not matter.
    row.chosen = method == sale.method &&
                 (c.method != SellMethodKind::kDcat || c.short_term_first == sale.short_term_first);
    if (const Verdict v = check_sale_method(book, current, method)) row.refusal = v->message;
    if (row.refusal.empty()) {
      Sale s = sale;
      s.method = method;
      s.short_term_first = c.short_term_first;
      s.picks.clear();
      const std::optional<SaleList> list = match_sale(book, s);
      // Rows already built are dropped too, so a stop never shows a partial comparison.
      if (!list) return {};
      row.lots = static_cast<int>(list->entries.size());
      row.cost = list->totals.cost;
      row.gain = sale_gain(s, *list);
      for (const SaleEntry& e : list->entries) {
        // The split goes by the lot's term on the sale date, not by the pool its shares came from.
        const Money g = CALC_CGAIN(e.amount, e.cost, e.commission, e.purchase_comm);
        (e.short_term ? row.short_term_gain : row.long_term_gain) += g;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace quorix
