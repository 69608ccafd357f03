#include "book/trades/sale_preview.h"

#include <array>

#include "book/figures/calc.h"
#include "book/state/sell_methods.h"
#include "book/state/types.h"
#include "book/trades/categories.h"
#include "book/trades/category_migration.h"

namespace quorix {

namespace {

struct Candidate {
  SellMethodKind method;
  bool short_term_first;
};

// Every method but "ID" (no row picks lots) in the table's order; "DCAT" once per category first.
constexpr size_t kCandidateCount = [] {
  size_t n = 0;
  for (const SellMethodInfo& m : kSellMethodTable)
    n += m.kind == SellMethodKind::kId ? 0 : m.kind == SellMethodKind::kDcat ? 2 : 1;
  return n;
}();
constexpr std::array<Candidate, kCandidateCount> kCandidates = [] {
  std::array<Candidate, kCandidateCount> out{};
  size_t n = 0;
  for (const SellMethodInfo& m : kSellMethodTable) {
    if (m.kind == SellMethodKind::kId) continue;
    if (m.kind == SellMethodKind::kDcat) out[n++] = Candidate{m.kind, true};
    out[n++] = Candidate{m.kind, false};
  }
  return out;
}();

// Why the sale form would refuse the method for this security; empty when it would not.
std::string refusal_of(Book& book, const SecRec& sec, const Str<4>& method) {
  if (const Verdict v = check_method_change(sec, method)) return v->message;
  std::string refused;
  if (!CHK_METHOD(book, sec.TYPE, method, [&refused](const std::string& m) { refused = m; })) return refused;
  return {};
}

// The security as the method would find it: a category method chosen now starts without sales, its
// categories as of the sale's date.
bool as_if(Book& book, SecRec& sec, const Str<4>& method, Date sale_date) {
  if (method == sec.SELL_METHOD || !CAT_METHOD(method)) return true;
  CLR_SOLD(sec);
  if (!is_method(method, SellMethodKind::kDcat)) return true;
  sec.ST_OPN_SHARE = sec.OPN_SHARES;
  sec.ST_OPN_AMT = sec.OPN_AMT;
  sec.ST_OPN_COMM = sec.OPN_COMM;
  sec.MIG_DATE = 0;
  return categories_as_of(book, sec, sale_categories_date(sec, sale_date, book.today()));
}

// The security of the sale as filed, its categories as the sale takes them when it uses "DCAT". Not found
// after a stop.
Found<SecRec> current_security(Book& book, const Sale& sale) {
  SecRec key;
  key.SYMBOL = sale.symbol;
  Found<SecRec> filed = book.data().sec.find(key);
  if (!filed) {
    PROGRAM_STOP(book, "Security : ",
                 filed.rc == Rc::kError ? book.data().sec.error() : "no security " + key.SYMBOL.str());
    return filed;
  }
  SecRec& sec = filed.record;
  const Date as_of = sale_categories_date(sec, sale.date, book.today());
  if (is_dcat(sec) && !categories_as_of(book, sec, as_of)) filed.rc = Rc::kError;
  return filed;
}

}  // namespace

std::optional<SaleList> match_as_chosen(Book& book, const Sale& sale) {
  Found<SecRec> filed = current_security(book, sale);
  if (!filed || !as_if(book, filed.record, sale.method, sale.date)) return std::nullopt;
  return match_sale_as(book, sale, filed.record, filed.pos);
}

std::vector<PreviewRow> preview_sale(Book& book, const Sale& sale, std::string& refusal) {
  refusal.clear();
  std::vector<PreviewRow> rows;
  const Found<SecRec> filed = current_security(book, sale);
  if (!filed) return rows;
  // No row picks lots: each takes them in its method's order from those open on the sale date.
  Sale in_order = sale;
  in_order.method = method_code(kCandidates[0].method);
  in_order.picks.clear();
  if (const Verdict v = check_sale_shares(book, in_order)) {
    refusal = v->message;
    return rows;
  }
  const SecRec& current = filed.record;
  GET_SEC_TYPE(book, current.TYPE);
  const bool fund = IS_FUND(book.codes.sec_type.number);
  for (const Candidate& c : kCandidates) {
    const Str<4> method = method_code(c.method);
    if (method_info(c.method).fund_only && !fund) continue;
    PreviewRow row;
    row.method = method;
    row.short_term_first = c.short_term_first;
    row.chosen = method == sale.method &&
                 (c.method != SellMethodKind::kDcat || c.short_term_first == sale.short_term_first);
    row.refusal = refusal_of(book, current, method);
    if (row.refusal.empty()) {
      SecRec sec = current;
      if (!as_if(book, sec, method, sale.date)) return {};
      Sale s = sale;
      s.method = method;
      s.short_term_first = c.short_term_first;
      s.picks.clear();
      const std::optional<SaleList> list = match_sale_as(book, s, sec, filed.pos);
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
