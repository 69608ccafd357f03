#include "book/charts/portfolio_value.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "book/figures/allocation.h"
#include "book/prices/prices.h"
#include "book/trades/purchases.h"
#include "book/trades/splits.h"
#include "data/display_format.h"

namespace quorix {
namespace {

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

// The changes of the open shares of the securities, each security's in date order, read in one pass over
// the lots and one over the closed lots; false after a failed read (stopped).
bool lot_changes(Book& book, const std::vector<SecRec>& secs, std::vector<std::vector<LotChange>>& out) {
  DataFiles& files = book.data();
  std::unordered_map<std::string, size_t> index;
  for (size_t i = 0; i < secs.size(); ++i) index.emplace(secs[i].SYMBOL.str(), i);
  auto of = [&](const Str<5>& symbol) {
    const auto it = index.find(symbol.str());
    return it == index.end() ? secs.size() : it->second;
  };
  const Rc open = files.opn.scan([&](const OpnRec& r, int64_t) {
    if (const size_t i = of(r.SYMBOL); i < secs.size()) {
      out[i].push_back(LotChange{r.DATE, r.SHARES, GETOPN_AMT(book, secs[i], r)});
    }
    return true;
  });
  if (open == Rc::kError) {
    PROGRAM_STOP(book, "Open : ", files.opn.error());
    return false;
  }
  std::vector<std::optional<std::vector<SplRec>>> splits(secs.size());
  bool failed = false;
  const Rc closed = files.cls.scan([&](const ClsRec& r, int64_t) {
    const size_t i = of(r.SYMBOL);
    if (i == secs.size()) return true;
    if (!splits[i] && !(splits[i] = split_history(book, r.SYMBOL))) {
      failed = true;
      return false;
    }
    Shares shares = r.SHARES;
    for (const SplRec& s : *splits[i]) {
      if (s.DATE > r.DATE && !s.unrecorded_before()) shares = SPLIT_SHARE(shares, s.OLD_SHARES, s.NEW_SHARES);
    }
    out[i].push_back(LotChange{r.OPN_DATE, shares, r.OPN_AMT});
    out[i].push_back(LotChange{r.DATE, -shares, -r.OPN_AMT});
    return true;
  });
  if (closed == Rc::kError) PROGRAM_STOP(book, "Close : ", files.cls.error());
  if (closed == Rc::kError || failed) return false;
  for (std::vector<LotChange>& changes : out) {
    std::stable_sort(changes.begin(), changes.end(),
                     [](const LotChange& a, const LotChange& b) { return a.date < b.date; });
  }
  return true;
}

// The price of the symbol on or before each month's end from ends[first] to ends[last] where `held` says
// so (0 without one), by a look-up per month from the month of its first price on: a month's end holds a
// few prices out of many, and each is a look-up in the history's key. False after a failed read.
bool month_prices(Book& book, const Str<5>& symbol, const std::vector<Date>& ends, size_t first, size_t last,
                  const std::function<bool(size_t)>& held, std::vector<Price>& out) {
  std::fill(out.begin(), out.end(), Price{});
  const Found<PrcRec> earliest = find_price(book, symbol, ends[first], kOnOrBefore);
  if (earliest.rc == Rc::kError) return false;
  size_t k = first;
  if (!earliest) {
    const Found<PrcRec> next = find_price(book, symbol, ends[first], kOnOrAfter);
    if (!next) return next.rc != Rc::kError;
    while (k <= last && ends[k] < next.record.PRICE_DATE) ++k;
  }
  for (; k <= last; ++k) {
    if (!held(k)) continue;
    const Found<PrcRec> p = find_price(book, symbol, ends[k], kOnOrBefore);
    if (p.rc == Rc::kError) return false;
    out[k] = p.record.PRICE;
  }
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
  if (!lot_changes(book, secs, changes)) return std::nullopt;
  Date first = from;
  for (const std::vector<LotChange>& ch : changes) {
    if (from == 0 && !ch.empty()) first = first == 0 ? ch.front().date : std::min(first, ch.front().date);
  }
  std::vector<MonthValue> months;
  if (first == 0) return months;
  const Date last = std::max(first, to != 0 ? to : book.today());
  const std::vector<Date> ends = month_ends(first, last);
  months.resize(ends.size());
  for (size_t k = 0; k < ends.size(); ++k) months[k].date = ends[k];

  std::vector<Shares> shares(ends.size());
  std::vector<Price> prices(ends.size());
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
    if (!month_prices(
            book, secs[i].SYMBOL, ends, first_held, last_held, [&](size_t k) { return shares[k] > Shares{}; },
            prices)) {
      PROGRAM_STOP(book, kPricePrefix, files.prc.error());
      return std::nullopt;
    }
    for (size_t k = first_held; k <= last_held; ++k) {
      if (shares[k] > Shares{}) months[k].value += alloc_value(prices[k], shares[k]);
    }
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

std::string month_summary(const MonthValue& month) {
  // Sums of many securities may pass what a field holds: shown in full, never as asterisks.
  auto money = [](Money m) {
    return std::string(m < Money() ? "$-" : "$") +
           chart_number(m < Money() ? -m.units() : m.units(), Money::kScale);
  };
  const Money gain = month.value - month.cost;
  return fmt_date(month.date) + "  Value " + money(month.value) + "  Cost " + money(month.cost) + "  " +
         (gain < Money() ? "Loss " : "Gain ") + money(gain);
}

std::string portfolio_legend(bool blocks) {
  return blocks ? "\u2586 Value   \u2500 Cost of the open shares" : "' Value   = Cost of the open shares";
}

}  // namespace quorix
