#include "book/charts/portfolio_value.h"

#include <algorithm>

#include "book/figures/allocation.h"
#include "book/prices/prices.h"
#include "book/trades/purchases.h"
#include "book/trades/splits.h"

namespace quorix {
namespace {

constexpr const char* kSecurityStop = "Security : ";

// A change of a security's open shares and their cost on a day.
struct LotChange {
  Date date = 0;
  Shares shares;
  Money cost;
};

Date month_end(Date d) {
  const Ymd ymd = to_ymd(d);
  return make_date(ymd.year, ymd.month, days_in_month(ymd.year, ymd.month));
}

// The last day of each month from the month of `first` to the month of `last`, the last one `last` itself.
std::vector<Date> month_ends(Date first, Date last) {
  std::vector<Date> ends;
  for (Date d = month_end(first); d < last; d = month_end(d + 1)) ends.push_back(d);
  ends.push_back(last);
  return ends;
}

// The changes of one security's open shares, in date order; false after a failed read (stopped).
bool lot_changes(Book& book, const SecRec& sec, std::vector<LotChange>& out) {
  DataFiles& files = book.data();
  OpnRec first_open;
  first_open.SYMBOL = sec.SYMBOL;
  const Rc open = files.opn.walk(first_open, true, [&](const OpnRec& r, int64_t) {
    if (r.SYMBOL != sec.SYMBOL) return false;
    out.push_back(LotChange{r.DATE, r.SHARES, GETOPN_AMT(book, sec, r)});
    return true;
  });
  if (open == Rc::kError) {
    PROGRAM_STOP(book, "Open : ", files.opn.error());
    return false;
  }
  std::optional<std::vector<SplRec>> splits;
  ClsRec first_closed;
  first_closed.SYMBOL = sec.SYMBOL;
  bool failed = false;
  const Rc closed = files.cls.walk(first_closed, true, [&](const ClsRec& r, int64_t) {
    if (r.SYMBOL != sec.SYMBOL) return false;
    if (!splits && !(splits = split_history(book, sec.SYMBOL))) {
      failed = true;
      return false;
    }
    Shares shares = r.SHARES;
    for (const SplRec& s : *splits) {
      if (s.DATE > r.DATE && !s.unrecorded_before()) shares = SPLIT_SHARE(shares, s.OLD_SHARES, s.NEW_SHARES);
    }
    out.push_back(LotChange{r.OPN_DATE, shares, r.OPN_AMT});
    out.push_back(LotChange{r.DATE, -shares, -r.OPN_AMT});
    return true;
  });
  if (closed == Rc::kError) PROGRAM_STOP(book, "Close : ", files.cls.error());
  if (closed == Rc::kError || failed) return false;
  std::stable_sort(out.begin(), out.end(), [](const LotChange& a, const LotChange& b) { return a.date < b.date; });
  return true;
}

}  // namespace

std::optional<std::vector<MonthValue>> portfolio_values(Book& book, Date from, Date to,
                                                        const std::function<bool(int64_t)>& chosen) {
  DataFiles& files = book.data();
  std::vector<SecRec> secs;
  const Rc read = files.sec.scan([&](const SecRec& s, int64_t pos) {
    if (!chosen || chosen(pos)) secs.push_back(s);
    return true;
  });
  if (read == Rc::kError) {
    PROGRAM_STOP(book, kSecurityStop, files.sec.error());
    return std::nullopt;
  }
  std::vector<std::vector<LotChange>> changes(secs.size());
  Date first = from;
  for (size_t i = 0; i < secs.size(); ++i) {
    if (!lot_changes(book, secs[i], changes[i])) return std::nullopt;
    if (from == 0 && !changes[i].empty()) first = first == 0 ? changes[i].front().date : std::min(first, changes[i].front().date);
  }
  std::vector<MonthValue> months;
  if (first == 0) return months;
  const Date last = std::max(first, to != 0 ? to : book.today());
  const std::vector<Date> ends = month_ends(first, last);
  months.resize(ends.size());
  for (size_t k = 0; k < ends.size(); ++k) months[k].date = ends[k];

  std::vector<Shares> shares(ends.size());
  for (size_t i = 0; i < secs.size(); ++i) {
    // The open shares and their cost at each month's end.
    Shares open;
    Money cost;
    size_t c = 0;
    const std::vector<LotChange>& ch = changes[i];
    size_t first_held = ends.size(), last_held = 0;
    for (size_t k = 0; k < ends.size(); ++k) {
      for (; c < ch.size() && ch[c].date <= ends[k]; ++c) {
        open += ch[c].shares;
        cost += ch[c].cost;
      }
      shares[k] = open;
      months[k].cost += cost;
      if (open > Shares{}) {
        first_held = std::min(first_held, k);
        last_held = k;
      }
    }
    if (first_held == ends.size()) continue;
    // The prices: the one on or before the first month held, then forward through the months held.
    const Str<5>& symbol = secs[i].SYMBOL;
    Price price = GET_PRICE(book, symbol, ends[first_held], kOnOrBefore);
    size_t k = first_held;
    auto close_months_before = [&](Date d) {
      for (; k <= last_held && ends[k] < d; ++k) {
        if (shares[k] > Shares{}) months[k].value += alloc_value(price, shares[k]);
      }
    };
    PrcRec after;
    after.SYMBOL = symbol;
    after.PRICE_DATE = ends[first_held] + 1;
    const Rc walked = files.prc.walk(after, true, [&](const PrcRec& r, int64_t) {
      if (r.SYMBOL != symbol || r.PRICE_DATE > ends[last_held]) return false;
      close_months_before(r.PRICE_DATE);
      price = r.PRICE;
      return true;
    });
    if (walked == Rc::kError) {
      PROGRAM_STOP(book, kPricePrefix, files.prc.error());
      return std::nullopt;
    }
    close_months_before(kMaxDate + 1);
  }
  return months;
}

ChartInput portfolio_chart_input(const std::vector<MonthValue>& months) {
  ChartInput in;
  for (const MonthValue& m : months) {
    in.points.push_back(ChartPoint{m.date, m.value.units()});
    in.second.push_back(ChartPoint{m.date, m.cost.units()});
  }
  in.scale = Money::kScale;
  in.steps = true;
  in.empty_text = "No holdings in these dates";
  return in;
}

std::string portfolio_legend(bool blocks) {
  return blocks ? "\u2586 Value   \u2500 Cost of the open shares" : "' Value   = Cost of the open shares";
}

}  // namespace quorix
