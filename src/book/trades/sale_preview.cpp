#include "book/trades/sale_preview.h"

#include "book/figures/calc.h"
#include "book/state/sell_methods.h"
#include "book/state/types.h"
#include "book/trades/categories.h"

namespace quorix {

namespace {

struct Candidate {
  const char* method;
  bool short_term_first;
};
constexpr Candidate kCandidates[] = {{"FIFO", false}, {"LIFO", false}, {"MAX", false}, {"MIN", false},
                                     {"SCAT", false}, {"DCAT", true},  {"DCAT", false}};

bool is_dcat_code(const Str<4>& method) {
  return method.view() == "DCAT";
}

}  // namespace

std::vector<PreviewRow> preview_sale(Book& book, const Sale& sale, std::string& refusal) {
  refusal.clear();
  std::vector<PreviewRow> rows;
  SecRec key;
  key.SYMBOL = sale.symbol;
  const Found<SecRec> filed = book.data().sec.find(key);
  if (!filed) {
    PROGRAM_STOP(book, "Security : ",
                 filed.rc == Rc::kError ? book.data().sec.error() : "no security " + key.SYMBOL.str());
    return rows;
  }
  // No row picks lots: each takes them in its method's order from those open on the sale date.
  Sale in_order = sale;
  in_order.method = kCandidates[0].method;
  in_order.picks.clear();
  if (const Verdict v = check_sale_shares(book, in_order)) {
    refusal = v->message;
    return rows;
  }
  const SecRec& current = filed.record;
  GET_SEC_TYPE(book, current.TYPE);
  const bool fund = IS_FUND(book.codes.sec_type.number) == 1;
  for (const Candidate& c : kCandidates) {
    const Str<4> method(c.method);
    if (CAT_METHOD(method) && !fund) continue;
    PreviewRow row;
    row.method = method;
    row.short_term_first = c.short_term_first;
    row.chosen =
        method == sale.method && (!is_dcat_code(method) || c.short_term_first == sale.short_term_first);
    if (const Verdict v = check_sale_method(book, current, method)) row.refusal = v->message;
    if (row.refusal.empty()) {
      Sale s = sale;
      s.method = method;
      s.short_term_first = c.short_term_first;
      s.picks.clear();
      const std::optional<SaleList> list = match_sale(book, s);
      if (!list) return {};
      row.lots = static_cast<int>(list->entries.size());
      row.cost = list->totals.cost;
      row.gain = sale_gain(s, *list);
      for (const SaleEntry& e : list->entries) {
        const Money g = CALC_CGAIN(e.amount, e.cost, e.commission, e.purchase_comm);
        (e.short_term ? row.short_term_gain : row.long_term_gain) += g;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace quorix
