#include "book/charts/portfolio_value.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "book/figures/allocation.h"
#include "book/prices/prices.h"
#include "book/state/sell_methods.h"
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

// The fields read of each lot: what the shares, dates and costs need, and nothing of the notes.
const std::vector<std::string> kOpenFields{"SYMBOL", "DATE", "SHARES", "PRICE", "AMT"};
const std::vector<std::string> kClosedFields{"SYMBOL", "DATE", "OPN_DATE", "SHARES", "OPN_AMT"};

// The index in `secs` of each symbol (secs.size(): not chosen), remembering the last one asked, since the
// lots of one security added together come one after another.
class SymbolIndex {
 public:
  explicit SymbolIndex(const std::vector<SecRec>& secs) : none_(secs.size()) {
    for (size_t i = 0; i < secs.size(); ++i) index_.emplace(secs[i].SYMBOL.str(), i);
  }
  size_t operator()(const Str<5>& symbol) {
    if (symbol.str() != last_) {
      last_ = symbol.str();
      const auto it = index_.find(last_);
      at_ = it == index_.end() ? none_ : it->second;
    }
    return at_;
  }

 private:
  std::unordered_map<std::string, size_t> index_;
  size_t none_;
  std::string last_ = std::string(1, '\0');  // no symbol: the first one asked is looked up
  size_t at_ = 0;
};

// The changes of the open shares of the securities, each security's in date order, read in one pass over
// the lots and one over the closed lots, each of only the fields needed; false after a failed read
// (stopped).
bool lot_changes(Book& book, const std::vector<SecRec>& secs, std::vector<std::vector<LotChange>>& out) {
  DataFiles& files = book.data();
  SymbolIndex of(secs);
  // A lot's cost is its amount unless its security's method works the cost out.
  std::vector<bool> worked_out(secs.size());
  for (size_t i = 0; i < secs.size(); ++i) {
    worked_out[i] = is_method(secs[i].SELL_METHOD, SellMethodKind::kScat) ||
                    is_method(secs[i].SELL_METHOD, SellMethodKind::kDcat);
  }
  const Rc open = files.opn.scan_fields(kOpenFields, [&](const OpnRec& r, int64_t) {
    if (const size_t i = of(r.SYMBOL); i < secs.size()) {
      out[i].push_back(LotChange{r.DATE, r.SHARES, worked_out[i] ? GETOPN_AMT(book, secs[i], r) : r.AMT});
    }
    return true;
  });
  if (open == Rc::kError) {
    PROGRAM_STOP(book, "Open : ", files.opn.error());
    return false;
  }
  std::vector<std::optional<std::vector<SplRec>>> splits(secs.size());
  bool failed = false;
  const Rc closed = files.cls.scan_fields(kClosedFields, [&](const ClsRec& r, int64_t) {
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

// A month in which a security was held, waiting for its price: the price on or before the month's end is
// the price history's record at `pos`.
struct HeldMonth {
  int64_t pos = 0;
  size_t month = 0;
  Shares shares;
};

}  // namespace

std::optional<std::vector<MonthValue>> portfolio_values(Book& book, Date from, Date to,
                                                        const std::function<bool(int64_t)>& chosen) {
  DataFiles& files = book.data();
  // One read transaction over every pass and look-up, rather than one for each statement.
  const Bulk reads(files.db());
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

  // The position of each held month's price, found in the price key alone, security by security; then
  // the prices read in position order, so that the history's pages are each met once: the months' ends of
  // all securities lie close together, as the prices were added day by day.
  std::vector<HeldMonth> held, own;
  PrcRec key;
  for (size_t i = 0; i < secs.size(); ++i) {
    // The open shares and their cost at each month's end.
    Shares open;
    Money cost;
    size_t c = 0;
    const std::vector<LotChange>& ch = changes[i];
    own.clear();
    for (size_t k = 0; k < ends.size(); ++k) {
      for (; c < ch.size() && ch[c].date <= ends[k]; ++c) {
        open += ch[c].shares;
        cost += ch[c].cost;
      }
      months[k].cost += cost;
      if (open > Shares{}) own.push_back(HeldMonth{0, k, open});
    }
    // From the last month back: a month with no price on or before its end has none before it either.
    key.SYMBOL = secs[i].SYMBOL;
    for (auto m = own.rbegin(); m != own.rend(); ++m) {
      key.PRICE_DATE = ends[m->month];
      const Rc rc = files.prc.last_position(key, m->pos);
      if (rc == Rc::kError) {
        PROGRAM_STOP(book, kPricePrefix, files.prc.error());
        return std::nullopt;
      }
      if (rc == Rc::kNotFound) break;
      held.push_back(*m);
    }
  }
  std::sort(held.begin(), held.end(), [](const HeldMonth& a, const HeldMonth& b) { return a.pos < b.pos; });
  std::vector<int64_t> positions;
  for (const HeldMonth& h : held) {
    if (positions.empty() || positions.back() != h.pos) positions.push_back(h.pos);
  }
  size_t h = 0;
  const Rc rc = files.prc.fields_at(positions, {"PRICE"}, [&](const PrcRec& r, int64_t pos) {
    for (; h < held.size() && held[h].pos == pos; ++h)
      months[held[h].month].value += alloc_value(r.PRICE, held[h].shares);
    return true;
  });
  // kNotFound cannot come: the positions were found in this same read.
  if (rc == Rc::kError) {
    PROGRAM_STOP(book, kPricePrefix, files.prc.error());
    return std::nullopt;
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
