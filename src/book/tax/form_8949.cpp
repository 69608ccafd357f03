#include "book/tax/form_8949.h"

#include <algorithm>

#include "book/state/types.h"

namespace quorix {

namespace {

// The security type's number (100s stock ... 600s other fund); 0 when the type is unknown.
int type_number(Book& book, const Str<4>& type) {
  const int i = GET_SEC_TYPE(book, type);
  return i < 0 ? 0 : book.codes.sec_types[static_cast<size_t>(i)].number;
}

// Every row sold within the year, with its security's type number, in symbol order.
template <class Each>
std::optional<bool> each_year_row(Book& book, int year, Each&& each) {
  const Date first = make_date(year, 1, 1), last = make_date(year, 12, 31);
  const std::optional<std::vector<SecurityHistory>> histories = read_histories(book);
  if (!histories) return std::nullopt;
  if (first == 0 || last == 0) return true;
  for (const SecurityHistory& h : *histories) {
    bool sold_in_year = false;
    for (const ClsRec& c : h.closed) sold_in_year = sold_in_year || (c.DATE >= first && c.DATE <= last);
    if (!sold_in_year) continue;
    const int number = type_number(book, h.security.TYPE);
    for (TaxRow& r : tax_rows(h, book.settings.hold_days)) {
      if (r.sold >= first && r.sold <= last && !each(number, std::move(r))) return true;
    }
  }
  return true;
}

}  // namespace

std::string lot_description(Shares shares, const Str<5>& symbol) {
  std::string s = shares.to_string();
  if (s.find('.') != std::string::npos) {
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
  }
  return s + " sh " + symbol.str();
}

Date covered_from(int type_number) {
  const int group = type_number - type_number % 100;
  if (IS_FUND(type_number)) return make_date(2012, 1, 1);
  if (group == 300) return make_date(2014, 1, 1);
  return make_date(2011, 1, 1);
}

char form_box(int type_number, const TaxRow& row, bool no_1099b) {
  const char first = row.short_term ? 'A' : 'D';
  if (no_1099b) return static_cast<char>(first + 2);
  return row.purchased >= covered_from(type_number) ? first : static_cast<char>(first + 1);
}

std::optional<Form8949> form_8949(Book& book, int year, bool no_1099b) {
  Form8949 f;
  f.year = year;
  if (!each_year_row(book, year, [&](int number, TaxRow&& r) {
        f.wash = f.wash || r.wash;
        f.pooled_wash = f.pooled_wash || (r.wash && r.pooled);
        const char box = form_box(number, r, no_1099b);
        std::string description = lot_description(r.shares, r.symbol);
        f.rows.push_back({std::move(r), std::move(description), box});
        return true;
      })) {
    return std::nullopt;
  }
  std::stable_sort(f.rows.begin(), f.rows.end(),
                   [](const Form8949Row& a, const Form8949Row& b) { return a.box < b.box; });
  return f;
}

std::optional<bool> year_has_wash_sales(Book& book, int year) {
  bool wash = false;
  if (!each_year_row(book, year, [&](int, TaxRow&& r) {
        wash = r.wash;
        return !wash;
      })) {
    return std::nullopt;
  }
  return wash;
}

}  // namespace quorix
