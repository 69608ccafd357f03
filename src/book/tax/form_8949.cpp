#include "book/tax/form_8949.h"

#include <algorithm>

#include "book/state/types.h"
#include "book/trades/securities.h"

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

// The security's closed lots sold from `from` to `to`, in key order, until each() returns false; false after
// a read failure, which stopped.
template <class Each>
bool each_sold(Book& book, const Str<5>& symbol, Date from, Date to, Each&& each) {
  ClsRec start{};
  start.SYMBOL = symbol;
  start.DATE = from;
  RecordFile<ClsRec>& cls = book.data().cls;
  const Rc rc = cls.walk(
      start, true, [&](const ClsRec& c, int64_t) { return c.SYMBOL == symbol && c.DATE <= to && each(c); });
  if (rc != Rc::kError) return true;
  PROGRAM_STOP(book, "Close : ", cls.error());
  return false;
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

std::optional<std::vector<YearSeller>> year_sellers(Book& book, int year) {
  const Date first = make_date(year, 1, 1), last = make_date(year, 12, 31);
  std::vector<YearSeller> out;
  if (first == 0 || last == 0) return out;
  auto& files = book.data();
  std::vector<Str<5>> symbols;
  const Rc rc = files.sec.scan([&](const SecRec& s, int64_t) {
    if (reported(s)) symbols.push_back(s.SYMBOL);
    return true;
  });
  if (rc == Rc::kError) {
    PROGRAM_STOP(book, kSecurityStop, files.sec.error());
    return std::nullopt;
  }
  for (const Str<5>& symbol : symbols) {
    bool sold = false, loss = false;
    if (!each_sold(book, symbol, first, last, [&](const ClsRec& c) {
          sold = true;
          loss = loss || sold_at_a_loss(c);
          return true;
        })) {
      return std::nullopt;
    }
    if (sold) out.push_back({symbol, loss});
  }
  return out;
}

// A wash sale starts at a closed lot sold at a loss before any adjustment: the first of a security's history
// can carry nothing, and a later one is a loss only by the basis an earlier wash sale carried into its
// shares, which were sold after it. So a seller whose year shows no such lot can have a wash sale in the year
// only when one of its lots sold before the year's end was one; the rest of its history is read only then.
std::optional<bool> year_has_wash_sales(Book& book, int year, const std::vector<YearSeller>& sellers) {
  const Date first = make_date(year, 1, 1), last = make_date(year, 12, 31);
  if (first == 0 || last == 0) return false;
  // The sellers with a loss in the year first: the likeliest to answer, and no lot of theirs to look for.
  for (const bool loss : {true, false}) {
    for (const YearSeller& seller : sellers) {
      if (seller.loss != loss) continue;
      if (!loss) {
        bool earlier = false;
        if (!each_sold(book, seller.symbol, 0, last, [&](const ClsRec& c) {
              earlier = sold_at_a_loss(c);
              return !earlier;
            })) {
          return std::nullopt;
        }
        if (!earlier) continue;
      }
      const std::optional<SecurityHistory> h = read_history(book, seller.symbol);
      if (!h) return std::nullopt;  // a seller is on file: a read failure, which stopped
      if (!reported(h->security)) continue;
      for (const TaxRow& r : tax_rows(*h, book.settings.hold_days)) {
        if (r.wash && r.sold >= first && r.sold <= last) return true;
      }
    }
  }
  return false;
}

}  // namespace quorix
