#include "book/charts/portfolio_live.h"

#include <sched.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

#include "book/prices/prices.h"
#include "book/state/sell_methods.h"
#include "book/trades/purchases.h"
#include "book/trades/splits.h"
#include "data/display_format.h"

namespace quorix {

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

namespace {

// A change of a security's open shares and their cost on a day.
struct LotChange {
  Date date = 0;
  Shares shares;
  Money cost;
};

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

// A held month waiting for its price: the price on or before the month's end is the price history's
// record at `pos`.
struct HeldMonth {
  int64_t pos = 0;
  MonthState* state = nullptr;
};

// One reader's share of the work: the securities secs[lo, hi), a run in symbol order, their changes of the
// open shares, and their months.
struct Share {
  size_t lo = 0, hi = 0;
  std::vector<std::vector<LotChange>> changes;
  std::vector<WorkedOut> worked;
  std::vector<Date> firsts;  // each security's earliest change (0: none)
  std::vector<Date> lasts;   // its last day with a change or a price
  std::vector<std::vector<MonthState>> months;
  std::vector<HeldMonth> held;       // in position order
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
// `to_last_price`: each security's last day also counts its last price.
void read_changes(ReaderFiles f, const LiveSet& live, bool to_last_price, Share& sh) {
  const std::vector<SecRec>& secs = live.secs;
  sh.changes.assign(sh.hi - sh.lo, {});
  sh.firsts.assign(sh.hi - sh.lo, 0);
  sh.lasts.assign(sh.hi - sh.lo, 0);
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
    if (live.worked_out[sh.lo + i]) sh.worked.push_back(WorkedOut{i, ch.size(), r});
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
        for (const SplRec& s : live.splits[sh.lo + i]) {
          if (s.DATE > r.DATE && !s.unrecorded_before())
            shares = SPLIT_SHARE(shares, s.OLD_SHARES, s.NEW_SHARES);
        }
        sh.changes[i].push_back(LotChange{r.OPN_DATE, shares, r.OPN_AMT});
        sh.changes[i].push_back(LotChange{r.DATE, -shares, -r.OPN_AMT});
        return true;
      });
  if (closed == Rc::kError) return sh.fail("Close : ", f.cls.error());
  std::vector<int64_t> last_prices;
  std::vector<std::pair<int64_t, size_t>> last_of;  // a last price's position, its security
  PrcRec key;
  for (size_t s = 0; s < sh.changes.size(); ++s) {
    for (const LotChange& c : sh.changes[s]) {
      sh.firsts[s] = sh.firsts[s] == 0 ? c.date : std::min(sh.firsts[s], c.date);
      sh.lasts[s] = std::max(sh.lasts[s], c.date);
    }
    if (!to_last_price || sh.changes[s].empty()) continue;
    key.SYMBOL = secs[sh.lo + s].SYMBOL;
    if (f.prc.last_positions(key, {kMaxDate}, last_prices) == Rc::kError)
      return sh.fail(kPricePrefix, f.prc.error());
    if (!last_prices.empty() && last_prices[0] != 0) last_of.emplace_back(last_prices[0], s);
  }
  if (last_of.empty()) return;
  std::sort(last_of.begin(), last_of.end());
  std::vector<int64_t> positions;
  for (const auto& [pos, s] : last_of) positions.push_back(pos);
  size_t next = 0;
  const Rc prices = f.prc.fields_at(positions, {"PRICE_DATE"}, [&](const PrcRec& r, int64_t pos) {
    for (; next < last_of.size() && last_of[next].first == pos; ++next)
      sh.lasts[last_of[next].second] = std::max(sh.lasts[last_of[next].second], r.PRICE_DATE);
    return true;
  });
  if (prices == Rc::kError) sh.fail(kPricePrefix, f.prc.error());
}

// The months of each of the share's securities in which its shares or cost changed or it was held, with
// the position of the price on or before each held month's end: found in the price key alone, security by
// security. A held month that changed nothing, its price the month before's, is left out.
void find_months(ReaderFiles f, const LiveSet& live, const std::vector<Date>& ends, Share& sh) {
  sh.months.assign(sh.hi - sh.lo, {});
  // Each change counts from the first month whose end is on or after its day: summed by that month, then
  // carried on, with no need of the changes in date order.
  struct ByMonth {
    Shares shares;
    Money cost;
    Date latest = 0;  // the last change's day (0: none)
  };
  std::vector<ByMonth> by_month(ends.size());
  std::vector<int32_t> end_months;
  for (const Date end : ends) end_months.push_back(month_index(end));
  std::vector<MonthState> all;
  std::vector<int64_t> pos, kept_pos, lasts, found;
  PrcRec key;
  for (size_t i = 0; i < sh.changes.size(); ++i) {
    if (sh.changes[i].empty()) continue;
    std::fill(by_month.begin(), by_month.end(), ByMonth{});
    for (const LotChange& c : sh.changes[i]) {
      const auto k = static_cast<size_t>(std::lower_bound(ends.begin(), ends.end(), c.date) - ends.begin());
      if (k == ends.size()) continue;  // after the last month
      by_month[k].shares += c.shares;
      by_month[k].cost += c.cost;
      by_month[k].latest = std::max(by_month[k].latest, c.date);
    }
    all.clear();
    lasts.clear();
    MonthState state;
    for (size_t k = 0; k < ends.size(); ++k) {
      state.shares += by_month[k].shares;
      state.cost += by_month[k].cost;
      const bool held = state.shares > Shares{};
      const Date latest = by_month[k].latest;
      if (latest == 0 && !held) continue;
      state.month = end_months[k];
      // Past the first month the months are whole, so that a day's place in its month is its distance
      // from the month before's end.
      state.change_day = static_cast<uint8_t>(latest == 0 ? 0
                                              : k > 0     ? latest - ends[k - 1]
                                                          : to_ymd(latest).day);
      all.push_back(state);
      if (held) lasts.push_back(ends[k]);
    }
    // From the last month back: a month with no price on or before its end has none before it either.
    std::reverse(lasts.begin(), lasts.end());
    key.SYMBOL = live.secs[sh.lo + i].SYMBOL;
    if (f.prc.last_positions(key, lasts, found) == Rc::kError) return sh.fail(kPricePrefix, f.prc.error());
    pos.assign(all.size(), 0);
    for (size_t j = all.size(), m = 0; j-- > 0;) {
      if (all[j].shares <= Shares{}) continue;
      if (m < found.size()) pos[j] = found[m];
      ++m;
    }
    std::vector<MonthState>& kept = sh.months[i];
    kept_pos.clear();
    for (size_t j = 0; j < all.size(); ++j) {
      if (all[j].change_day == 0 && j > 0 && all[j - 1].month + 1 == all[j].month && pos[j - 1] == pos[j])
        continue;
      kept.push_back(all[j]);
      kept_pos.push_back(pos[j]);
    }
    // Taken once the security's months are all kept, which moves them no more.
    for (size_t j = 0; j < kept.size(); ++j) {
      if (kept_pos[j] != 0) sh.held.push_back(HeldMonth{kept_pos[j], &kept[j]});
    }
  }
  std::sort(sh.held.begin(), sh.held.end(),
            [](const HeldMonth& a, const HeldMonth& b) { return a.pos < b.pos; });
}

// The price of every held month of every share whose price lies in the reader's run of positions, read in
// position order: the months' ends of all securities lie close together, as the prices were added day by
// day, so that each reader meets pages of the price history no other reader needs.
void price_held_months(ReaderFiles f, const std::vector<Share>& shares, Share& reader) {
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
  const Rc rc = f.prc.fields_at(positions, {"PRICE", "PRICE_DATE"}, [&](const PrcRec& r, int64_t pos) {
    const int32_t month = month_index(r.PRICE_DATE);
    const auto day = static_cast<uint8_t>(to_ymd(r.PRICE_DATE).day);
    for (; h < held.size() && held[h].pos == pos; ++h) {
      MonthState& state = *held[h].state;
      state.priced = true;
      state.price = r.PRICE;
      state.price_day = month == state.month ? day : 0;
    }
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

// The months of the live set's securities read from the records, into `out` (one per security): every
// month from each one's first change to its last day with a change or a price (`at` 0), or only its state
// on the day `at`, as one month. False after a failed read, which stopped with its file's prefix.
bool live_months(Book& book, const LiveSet& live, Date at, size_t readers, std::vector<SecurityMonths>& out) {
  DataFiles& files = book.data();
  const std::vector<SecRec>& secs = live.secs;
  out.assign(secs.size(), {});
  if (secs.empty()) return true;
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

  if (!each_share([&](ReaderFiles f, Share& sh) { read_changes(f, live, at == 0, sh); }, false)) return false;
  Date first = 0, last = 0;
  for (Share& sh : shares) {
    for (const WorkedOut& w : sh.worked)
      sh.changes[w.sec][w.change].cost = GETOPN_AMT(book, secs[sh.lo + w.sec], w.lot);
    for (size_t i = 0; i < sh.firsts.size(); ++i) {
      out[sh.lo + i].first = sh.firsts[i];
      if (sh.firsts[i] != 0) first = first == 0 ? sh.firsts[i] : std::min(first, sh.firsts[i]);
      last = std::max(last, sh.lasts[i]);
    }
  }
  if (first == 0) return true;
  const std::vector<Date> ends = at != 0 ? std::vector<Date>{at} : month_ends(first, month_end(last));
  if (!each_share([&](ReaderFiles f, Share& sh) { find_months(f, live, ends, sh); }, false)) return false;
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
  if (!each_share([&](ReaderFiles f, Share& sh) { price_held_months(f, shares, sh); }, true)) return false;
  for (Share& sh : shares) {
    for (size_t i = 0; i < sh.months.size(); ++i) out[sh.lo + i].months = std::move(sh.months[i]);
  }
  return true;
}

}  // namespace quorix
