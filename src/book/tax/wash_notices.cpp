/*
 * Works out what an entry would do under the wash-sale rule by running tax_rows() over a history
 * read afresh from the book and picking the rows that concern it. A sale is first added to that
 * history in memory, while a purchase is looked for by date among the replacements. read_history()
 * gives nullopt both for a failure and for a symbol not on file, so last_stop is cleared before
 * the call and tested after it to tell the two apart.
 */
#include "book/tax/wash_notices.h"

#include <algorithm>

#include "data/display_format.h"

namespace quorix {

namespace {

// The shares move from the open lots of their purchase date to the closed lots, as the sale would move them.
void add_sale(SecurityHistory& h, const Sale& sale, const SaleList& list) {
  for (const SaleEntry& e : list.entries) {
    h.closed.push_back(closed_lot(sale, e));
    // tax_rows() counts a day's shares as open plus closed, so what the new closed lot adds must
    // come off the open lots. Selling 60 of 100 leaves 40 open and 60 closed, still 100.
    Shares left = e.shares;
    for (OpnRec& o : h.open) {
      if (o.DATE != e.purchase_date || left.is_zero()) continue;
      const Shares n = std::min(left, o.SHARES);
      o.SHARES -= n;
      left -= n;
    }
  }
}

std::string money(Money v) {
  std::string s = fmt_money14(v);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

std::string shares(Shares v) {
  std::string s = fmt_shares(v);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

}  // namespace

std::optional<SaleWash> sale_wash(Book& book, const Sale& sale, const SaleList& list) {
  SaleWash out;
  if (!reported(list.security)) return out;
  book.last_stop.clear();
  std::optional<SecurityHistory> h = read_history(book, sale.symbol);
  if (!h) {
    if (!book.last_stop.empty()) return std::nullopt;
    return out;
  }
  const size_t filed = h->closed.size();
  add_sale(*h, sale, list);
  for (const TaxRow& r : tax_rows(*h, book.settings.hold_days)) {
    // The sale's lots were appended, so their indexes start at the old count; lower ones are sales
    // already on file.
    if (r.lot < filed || !r.wash) continue;
    out.disallowed += r.disallowed;
    for (const Replacement& rep : r.replacements) {
      // Several lots of the sale can match one purchase, so 60 and 40 shares replaced from the
      // same day show as one entry of 100.
      auto it = std::find_if(out.replacements.begin(), out.replacements.end(),
                             [&](const Replacement& x) { return x.purchased == rep.purchased; });
      if (it == out.replacements.end()) {
        out.replacements.push_back(rep);
      } else {
        it->shares += rep.shares;
        it->disallowed += rep.disallowed;
      }
    }
  }
  return out;
}

std::vector<std::string> sale_wash_lines(const SaleWash& wash, size_t width) {
  if (wash.disallowed.is_zero()) return {};
  std::vector<std::string> lines{"Wash sale: " + money(wash.disallowed) +
                                 " of the loss disallowed; replacement shares:"};
  for (const Replacement& r : wash.replacements) {
    const std::string one = shares(r.shares) + " sh bought " + fmt_date(r.purchased);
    // The 2 is for the comma and blank. Two entries of 27 characters make 56, so they share a line
    // at width 60 but not at 55; the heading is never added to.
    if (lines.size() > 1 && lines.back().size() + 2 + one.size() <= width) {
      lines.back() += ", " + one;
    } else {
      lines.push_back(one);
    }
  }
  return lines;
}

std::optional<std::vector<Money>> preview_disallowed(Book& book, const Sale& sale,
                                                     const std::vector<PreviewRow>& rows) {
  std::vector<Money> out;
  for (const PreviewRow& r : rows) {
    if (!r.refusal.empty()) {
      // A zero holds the refused row's place, keeping the amounts aligned with the rows.
      out.emplace_back();
      continue;
    }
    Sale s = sale;
    s.method = r.method;
    s.short_term_first = r.short_term_first;
    s.picks.clear();
    const std::optional<SaleList> list = match_sale(book, s);
    if (!list) return std::nullopt;
    const std::optional<SaleWash> wash = sale_wash(book, s, *list);
    if (!wash) return std::nullopt;
    out.push_back(wash->disallowed);
  }
  return out;
}

std::string preview_wash_line(const PreviewRow& row, Money disallowed) {
  if (disallowed.is_zero()) return {};
  return "W: " + row.method.str() + " disallows " + money(disallowed) + " of the loss (a wash sale)";
}

std::optional<std::string> purchase_wash_notice(Book& book, const OpnRec& lot) {
  book.last_stop.clear();
  const std::optional<SecurityHistory> h = read_history(book, lot.SYMBOL);
  if (!h) {
    if (!book.last_stop.empty()) return std::nullopt;
    return std::string();
  }
  if (!reported(h->security)) return std::string();
  Money disallowed;
  Date first_sale = 0;
  for (const TaxRow& r : tax_rows(*h, book.settings.hold_days)) {
    // Sales later than the purchase are passed over; one on the same day counts.
    if (!r.wash || r.sold > lot.DATE) continue;
    for (const Replacement& rep : r.replacements) {
      if (rep.purchased != lot.DATE) continue;
      disallowed += rep.disallowed;
      // Rows come in sale-date order, so the first match is the earliest sale.
      if (first_sale == 0) first_sale = r.sold;
    }
  }
  if (first_sale == 0) return std::string();
  return "Wash sale: loss of " + fmt_date(first_sale) + ", " + money(disallowed) + " disallowed";
}

}  // namespace quorix
