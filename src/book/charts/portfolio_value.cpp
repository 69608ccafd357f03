#include "book/charts/portfolio_value.h"

#include <algorithm>
#include <string>

#include "book/charts/portfolio_live.h"
#include "book/charts/portfolio_months.h"
#include "book/state/sell_methods.h"
#include "book/trades/securities.h"
#include "data/chart_summary.h"
#include "data/display_format.h"

namespace quorix {
namespace {

// What else than its records a security's months were worked out with: a "DCAT" security's worked-out
// costs take each lot's category from the holding period and, before its first migration, today.
int64_t basis_of(const Book& book, const SecRec& sec, bool worked_out) {
  if (!worked_out || !is_method(sec.SELL_METHOD, SellMethodKind::kDcat)) return 0;
  const int64_t hold = static_cast<uint16_t>(book.settings.hold_days) + 1;
  return sec.MIG_DATE != 0 ? hold : hold + (static_cast<int64_t>(book.today()) << 17);
}

}  // namespace

std::optional<std::vector<MonthValue>> portfolio_values(Book& book, Date from, Date to,
                                                        const std::function<bool(int64_t)>& chosen,
                                                        size_t readers) {
  DataFiles& files = book.data();
  // The summary is read when every file keeps its stale marks, and stored again only where the connection
  // may write a transaction of its own.
  const bool summary = files.chart_summary_kept();
  const bool may_store = summary && !files.read_only() && !files.db().in_transaction();
  std::vector<MonthValue> months;
  LiveSet stale;  // the securities read from the records
  std::vector<SecurityMonths> stale_months;
  std::vector<StaleMark> marks, cleared;
  std::vector<std::string> gone;
  {
    // One read transaction over every pass and look-up, rather than one for each statement.
    const Bulk reads(files.db());
    std::vector<SecRec> secs;
    std::vector<std::string> filed;  // every security's symbol, in symbol order
    const Rc read = files.sec.scan([&](const SecRec& s, int64_t pos) {
      if (!chosen || chosen(pos)) secs.push_back(s);
      if (summary) filed.emplace_back(s.SYMBOL.view());
      return true;
    });
    if (read == Rc::kError) {
      PROGRAM_STOP(book, kSecurityStop, files.sec.error());
      return std::nullopt;
    }
    // A closed lot counts with its shares converted by the splits after its sale: every split read at once.
    std::vector<std::vector<SplRec>> splits(secs.size());
    size_t at = 0;
    const Rc split_read = files.spl.scan([&](const SplRec& s, int64_t) {
      while (at < secs.size() && secs[at].SYMBOL < s.SYMBOL) ++at;
      if (at < secs.size() && secs[at].SYMBOL == s.SYMBOL) splits[at].push_back(s);
      return true;
    });
    if (split_read == Rc::kError) {
      PROGRAM_STOP(book, kSecurityStop, files.spl.error());
      return std::nullopt;
    }
    // A lot's cost is its amount unless its security's method works the cost out.
    std::vector<bool> worked_out(secs.size());
    std::vector<int64_t> basis(secs.size());
    for (size_t i = 0; i < secs.size(); ++i) {
      worked_out[i] = is_method(secs[i].SELL_METHOD, SellMethodKind::kScat) ||
                      is_method(secs[i].SELL_METHOD, SellMethodKind::kDcat);
      basis[i] = basis_of(book, secs[i], worked_out[i]);
    }

    // Each security's months from its stored row, unless a file marks it stale or it was worked out with
    // another basis; the rest from the records.
    std::vector<SecurityMonths> all(secs.size());
    std::vector<bool> stored(secs.size());
    if (summary) {
      std::string error;
      if (!read_stale_marks(files.db(), marks, error)) {
        PROGRAM_STOP(book, kSecurityStop, error);
        return std::nullopt;
      }
      std::vector<std::string> wanted;
      size_t m = 0;
      for (const SecRec& s : secs) {
        const std::string symbol(s.SYMBOL.view());
        while (m < marks.size() && marks[m].symbol < symbol) ++m;
        if (m == marks.size() || marks[m].symbol != symbol) wanted.push_back(symbol);
      }
      size_t i = 0;
      const bool rows = read_chart_summary(
          files.db(), wanted,
          [&](ChartSummaryRow& row) {
            while (i < secs.size() && secs[i].SYMBOL.view() < row.symbol) ++i;
            if (i == secs.size() || row.basis != basis[i]) return;
            stored[i] = unpack_months(row.months, all[i].months);
            all[i].first = row.first;
          },
          error);
      if (!rows) {
        PROGRAM_STOP(book, kSecurityStop, error);
        return std::nullopt;
      }
      // The marks of symbols no security has any more go, with their rows: filing one again marks it.
      for (const StaleMark& mark : marks) {
        if (std::binary_search(filed.begin(), filed.end(), mark.symbol)) continue;
        gone.push_back(mark.symbol);
        cleared.push_back(mark);
      }
    }
    std::vector<size_t> stale_at;
    for (size_t i = 0; i < secs.size(); ++i) {
      if (stored[i]) continue;
      stale_at.push_back(i);
      stale.secs.push_back(secs[i]);
      stale.splits.push_back(splits[i]);
      stale.worked_out.push_back(worked_out[i]);
    }
    if (!live_months(book, stale, 0, readers, stale_months)) return std::nullopt;
    for (size_t j = 0; j < stale_at.size(); ++j) all[stale_at[j]] = stale_months[j];

    Date first = from;
    for (const SecurityMonths& s : all) {
      if (from == 0 && s.first != 0) first = first == 0 ? s.first : std::min(first, s.first);
    }
    // Empty without any lot.
    if (first != 0) {
      const Date last = std::max(first, to != 0 ? to : book.today());
      const MonthEnds ends(month_ends(first, last));
      months.resize(ends.days.size());
      for (size_t k = 0; k < ends.days.size(); ++k) months[k].date = ends.days[k];
      // A range that ends inside a month takes a security's state on that day from the records when
      // something of it is dated later in that month.
      LiveSet at_end;
      for (size_t i = 0; i < secs.size(); ++i) {
        if (add_months(all[i].months, ends, months)) continue;
        at_end.secs.push_back(secs[i]);
        at_end.splits.push_back(splits[i]);
        at_end.worked_out.push_back(worked_out[i]);
      }
      std::vector<SecurityMonths> end_states;
      if (!live_months(book, at_end, last, readers, end_states)) return std::nullopt;
      for (const SecurityMonths& s : end_states) {
        if (!s.months.empty()) add_state(s.months.front(), months.back());
      }
    }
  }
  if (may_store && (!stale.secs.empty() || !gone.empty())) {
    // What could not be stored is worked out again next time: the figures stand all the same.
    std::vector<ChartSummaryRow> rows;
    size_t m = 0;
    for (size_t j = 0; j < stale.secs.size(); ++j) {
      const std::string symbol(stale.secs[j].SYMBOL.view());
      rows.push_back(ChartSummaryRow{symbol, basis_of(book, stale.secs[j], stale.worked_out[j]),
                                     stale_months[j].first, pack_months(stale_months[j].months)});
      while (m < marks.size() && marks[m].symbol < symbol) ++m;
      if (m < marks.size() && marks[m].symbol == symbol) cleared.push_back(marks[m]);
    }
    std::sort(cleared.begin(), cleared.end(),
              [](const StaleMark& a, const StaleMark& b) { return a.symbol < b.symbol; });
    store_chart_summary(files.db(), rows, gone, cleared);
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
