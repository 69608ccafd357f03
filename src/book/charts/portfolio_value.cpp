#include "book/charts/portfolio_value.h"

#include <sched.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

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

// The fields read of each lot: what the shares, dates and costs need, and nothing of the notes; a cost that
// GETOPN_AMT works out takes its price from the security.
const std::vector<std::string> kOpenFields{"SYMBOL", "DATE", "SHARES", "AMT"};
const std::vector<std::string> kClosedFields{"SYMBOL", "DATE", "OPN_DATE", "SHARES", "OPN_AMT"};

// The files one reader reads: the program's own, or those of a connection beside them.
struct ReaderFiles {
  RecordFile<OpnRec>& opn;
  RecordFile<ClsRec>& cls;
  RecordFile<PrcRec>& prc;
};

// A thread's own read-only connection to the lots and the price history.
class SideFiles {
 public:
  bool open(const Database& main, std::string& error) {
    if (!db_.open_beside(main, {"opn", "cls", "prc"}, error)) return false;
    opn_.attach(&db_, "opn");
    cls_.attach(&db_, "cls");
    prc_.attach(&db_, "prc");
    return true;
  }
  ReaderFiles files() { return ReaderFiles{opn_, cls_, prc_}; }

 private:
  OpnRec opn_buf_;
  ClsRec cls_buf_;
  PrcRec prc_buf_;
  RecordFile<OpnRec> opn_{opn_buf_};
  RecordFile<ClsRec> cls_{cls_buf_};
  RecordFile<PrcRec> prc_{prc_buf_};
  Database db_;  // last, so closed first: closing detaches the files
};

// An open lot whose cost its security's method works out (GETOPN_AMT), done once the reads are over.
struct WorkedOut {
  size_t sec = 0;     // in the share
  size_t change = 0;  // in that security's changes
  OpnRec lot;
};

// A month in which a security was held, waiting for its price: the price on or before the month's end is
// the price history's record at `pos`.
struct HeldMonth {
  int64_t pos = 0;
  size_t month = 0;
  Shares shares;
};

// One reader's share of the work: the securities secs[lo, hi), a run in symbol order, their changes of the
// open shares, and their part of each month's value and cost.
struct Share {
  size_t lo = 0, hi = 0;
  std::vector<std::vector<LotChange>> changes;
  std::vector<WorkedOut> worked;
  Date first = 0;                  // the earliest change
  std::vector<MonthValue> months;  // the cost from the share's securities, the value from the reader's prices
  std::vector<HeldMonth> held;     // in position order
  int64_t from_pos = 0, to_pos = 0;  // the reader's prices: the positions from_pos <= pos < to_pos
  const char* stop = nullptr;        // after a failed read: the file's prefix, with `error`
  std::string error;

  void fail(const char* prefix, const std::string& text) {
    stop = prefix;
    error = text;
  }
};

// The changes of the share's securities: one pass in key order over its run of the lots and one over its
// run of the closed lots, each of only the fields needed, so that a security's records come together.
void read_changes(ReaderFiles f, const std::vector<SecRec>& secs, const std::vector<bool>& worked_out,
                  const std::vector<std::vector<SplRec>>& splits, Share& sh) {
  sh.changes.assign(sh.hi - sh.lo, {});
  if (sh.lo == sh.hi) return;
  OpnRec first_lot, last_lot;
  first_lot.SYMBOL = secs[sh.lo].SYMBOL;
  last_lot.SYMBOL = secs[sh.hi - 1].SYMBOL;
  // The share's index of each run of one symbol (none: not chosen); the securities are in symbol order.
  const size_t none = sh.hi - sh.lo;
  auto index_of = [&](size_t& at, const Str<5>& symbol) {
    while (at < sh.hi && secs[at].SYMBOL < symbol) ++at;
    return at < sh.hi && secs[at].SYMBOL == symbol ? at - sh.lo : none;
  };
  size_t at = sh.lo, i = none;
  Str<5> run;
  bool started = false;
  auto same_run = [&](const Str<5>& symbol) {
    if (!started || symbol != run) {
      started = true;
      run = symbol;
      i = index_of(at, symbol);
    }
    return i;
  };
  const Rc open = f.opn.range_fields(first_lot, last_lot, kOpenFields, [&](const OpnRec& r, int64_t) {
    if (same_run(r.SYMBOL) == none) return true;
    std::vector<LotChange>& ch = sh.changes[i];
    if (worked_out[sh.lo + i]) sh.worked.push_back(WorkedOut{i, ch.size(), r});
    ch.push_back(LotChange{r.DATE, r.SHARES, r.AMT});
    return true;
  });
  if (open == Rc::kError) return sh.fail("Open : ", f.opn.error());
  ClsRec first_closed, last_closed;
  first_closed.SYMBOL = first_lot.SYMBOL;
  last_closed.SYMBOL = last_lot.SYMBOL;
  at = sh.lo;
  started = false;
  const Rc closed =
      f.cls.range_fields(first_closed, last_closed, kClosedFields, [&](const ClsRec& r, int64_t) {
        if (same_run(r.SYMBOL) == none) return true;
        Shares shares = r.SHARES;
        for (const SplRec& s : splits[sh.lo + i]) {
          if (s.DATE > r.DATE && !s.unrecorded_before())
            shares = SPLIT_SHARE(shares, s.OLD_SHARES, s.NEW_SHARES);
        }
        sh.changes[i].push_back(LotChange{r.OPN_DATE, shares, r.OPN_AMT});
        sh.changes[i].push_back(LotChange{r.DATE, -shares, -r.OPN_AMT});
        return true;
      });
  if (closed == Rc::kError) return sh.fail("Close : ", f.cls.error());
  for (const std::vector<LotChange>& ch : sh.changes) {
    for (const LotChange& c : ch) sh.first = sh.first == 0 ? c.date : std::min(sh.first, c.date);
  }
}

// The share's part of each month's cost, and the months in which each of its securities was held, with the
// position of the price on or before the month's end: found in the price key alone, security by security.
void find_held_months(ReaderFiles f, const std::vector<SecRec>& secs, const std::vector<Date>& ends,
                      Share& sh) {
  sh.months.assign(ends.size(), MonthValue{});
  std::vector<HeldMonth> own;
  std::vector<int64_t> lasts, found;
  // Each change counts from the first month whose end is on or after its day: summed by that month, then
  // carried on, with no need of the changes in date order.
  std::vector<LotChange> by_month(ends.size());
  PrcRec key;
  for (size_t i = 0; i < sh.changes.size(); ++i) {
    std::fill(by_month.begin(), by_month.end(), LotChange{});
    for (const LotChange& c : sh.changes[i]) {
      const auto k = static_cast<size_t>(std::lower_bound(ends.begin(), ends.end(), c.date) - ends.begin());
      if (k == ends.size()) continue;  // after the last month
      by_month[k].shares += c.shares;
      by_month[k].cost += c.cost;
    }
    Shares open;
    Money cost;
    own.clear();
    for (size_t k = 0; k < ends.size(); ++k) {
      open += by_month[k].shares;
      cost += by_month[k].cost;
      sh.months[k].cost += cost;
      if (open > Shares{}) own.push_back(HeldMonth{0, k, open});
    }
    // From the last month back: a month with no price on or before its end has none before it either.
    key.SYMBOL = secs[sh.lo + i].SYMBOL;
    lasts.clear();
    for (auto m = own.rbegin(); m != own.rend(); ++m) lasts.push_back(ends[m->month]);
    if (f.prc.last_positions(key, lasts, found) == Rc::kError) return sh.fail(kPricePrefix, f.prc.error());
    for (size_t m = 0; m < found.size() && found[m] != 0; ++m) {
      sh.held.push_back(own[own.size() - 1 - m]);
      sh.held.back().pos = found[m];
    }
  }
  std::sort(sh.held.begin(), sh.held.end(),
            [](const HeldMonth& a, const HeldMonth& b) { return a.pos < b.pos; });
}

// The value of the held months of every share whose price lies in the reader's run of positions, read in
// position order: the months' ends of all securities lie close together, as the prices were added day by
// day, so that each reader meets pages of the price history no other reader needs.
void value_held_months(ReaderFiles f, const std::vector<Share>& shares, Share& reader) {
  std::vector<HeldMonth> held;
  auto by_pos = [](const HeldMonth& h, int64_t pos) { return h.pos < pos; };
  for (const Share& sh : shares) {
    const auto first = std::lower_bound(sh.held.begin(), sh.held.end(), reader.from_pos, by_pos);
    const auto last = std::lower_bound(first, sh.held.end(), reader.to_pos, by_pos);
    held.insert(held.end(), first, last);
  }
  std::sort(held.begin(), held.end(), [](const HeldMonth& a, const HeldMonth& b) { return a.pos < b.pos; });
  std::vector<int64_t> positions;
  for (const HeldMonth& h : held) {
    if (positions.empty() || positions.back() != h.pos) positions.push_back(h.pos);
  }
  size_t h = 0;
  const Rc rc = f.prc.fields_at(positions, {"PRICE"}, [&](const PrcRec& r, int64_t pos) {
    for (; h < held.size() && held[h].pos == pos; ++h)
      reader.months[held[h].month].value += alloc_value(r.PRICE, held[h].shares);
    return true;
  });
  // kNotFound cannot come: the positions were found in this same read.
  if (rc == Rc::kError) reader.fail(kPricePrefix, f.prc.error());
}

// The readers for `secs`: one per CPU up to a few, when there are enough securities to share out.
size_t readers_for(size_t securities) {
  constexpr size_t kMostReaders = 8;
  constexpr size_t kSecuritiesEach = 64;
  // The CPUs this process may run on, which a container or taskset may make fewer than the machine's.
  cpu_set_t set;
  const size_t cpus = sched_getaffinity(0, sizeof(set), &set) == 0
                          ? static_cast<size_t>(CPU_COUNT(&set))
                          : std::max(1u, std::thread::hardware_concurrency());
  return std::max<size_t>(1, std::min({cpus, kMostReaders, securities / kSecuritiesEach}));
}

}  // namespace

std::optional<std::vector<MonthValue>> portfolio_values(Book& book, Date from, Date to,
                                                        const std::function<bool(int64_t)>& chosen,
                                                        size_t readers) {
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
  for (size_t i = 0; i < secs.size(); ++i) {
    worked_out[i] = is_method(secs[i].SELL_METHOD, SellMethodKind::kScat) ||
                    is_method(secs[i].SELL_METHOD, SellMethodKind::kDcat);
  }

  // The securities (in symbol order, their file's key) shared out between readers, each a run of them:
  // this thread on the program's connection, the others each on a connection beside it, which sees the
  // same only while no write is open.
  size_t n = std::max<size_t>(1, std::min(readers != 0 ? readers : readers_for(secs.size()), secs.size()));
  if (files.db().writing()) n = 1;
  // A connection that cannot be had (the files not all on disk) leaves the work to this thread: the
  // program's own connection reads the same.
  std::vector<std::unique_ptr<SideFiles>> side;
  for (size_t t = 1; t < n; ++t) {
    std::string error;
    side.push_back(std::make_unique<SideFiles>());
    if (!side.back()->open(files.db(), error)) {
      side.clear();
      n = 1;
    }
  }
  std::vector<Share> shares(n);
  for (size_t t = 0; t < n; ++t) {
    shares[t].lo = secs.size() * t / n;
    shares[t].hi = secs.size() * (t + 1) / n;
  }
  const ReaderFiles own{files.opn, files.cls, files.prc};
  // Each step of the work done by every reader at once; after the last, each closes its own connection.
  auto each_share = [&](auto&& work, bool last) {
    std::vector<std::thread> threads;
    for (size_t t = 1; t < n; ++t) {
      threads.emplace_back([&, t, last] {
        work(side[t - 1]->files(), shares[t]);
        if (last) side[t - 1].reset();
      });
    }
    work(own, shares[0]);
    for (std::thread& t : threads) t.join();
    for (const Share& sh : shares) {
      if (sh.stop) {
        PROGRAM_STOP(book, sh.stop, sh.error);
        return false;
      }
    }
    return true;
  };

  if (!each_share([&](ReaderFiles f, Share& sh) { read_changes(f, secs, worked_out, splits, sh); }, false))
    return std::nullopt;
  std::vector<MonthValue> months;
  Date first = from;
  for (Share& sh : shares) {
    for (const WorkedOut& w : sh.worked)
      sh.changes[w.sec][w.change].cost = GETOPN_AMT(book, secs[sh.lo + w.sec], w.lot);
    if (from == 0 && sh.first != 0) first = first == 0 ? sh.first : std::min(first, sh.first);
  }
  if (first == 0) return months;
  const Date last = std::max(first, to != 0 ? to : book.today());
  const std::vector<Date> ends = month_ends(first, last);
  if (!each_share([&](ReaderFiles f, Share& sh) { find_held_months(f, secs, ends, sh); }, false))
    return std::nullopt;
  // The prices shared out again, by position.
  int64_t low = 0, high = 0;
  for (const Share& sh : shares) {
    if (sh.held.empty()) continue;
    low = low == 0 ? sh.held.front().pos : std::min(low, sh.held.front().pos);
    high = std::max(high, sh.held.back().pos + 1);
  }
  for (size_t t = 0; t < n; ++t) {
    shares[t].from_pos = low + (high - low) * static_cast<int64_t>(t) / static_cast<int64_t>(n);
    shares[t].to_pos = low + (high - low) * static_cast<int64_t>(t + 1) / static_cast<int64_t>(n);
  }
  if (!each_share([&](ReaderFiles f, Share& sh) { value_held_months(f, shares, sh); }, true))
    return std::nullopt;
  months.resize(ends.size());
  for (size_t k = 0; k < ends.size(); ++k) {
    months[k].date = ends[k];
    for (const Share& sh : shares) {
      months[k].value += sh.months[k].value;
      months[k].cost += sh.months[k].cost;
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
