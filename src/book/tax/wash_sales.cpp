#include "book/tax/wash_sales.h"

#include "book/state/sell_methods.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>

#include "book/state/checks.h"
#include "book/trades/securities.h"
#include "book/trades/splits.h"

namespace quorix {

namespace {

constexpr Date kWindowDays = 30;

// v x num / den, rounded to v's decimals, halves away from zero, exactly.
template <class D>
D scaled(D v, int64_t num, int64_t den) {
  if (den == 0) return D();
  const __int128 p = static_cast<__int128>(v.units()) * num;
  const __int128 mag = p < 0 ? -p : p;
  const __int128 q = (2 * mag + den) / (2 * static_cast<__int128>(den));
  return D::from_units(static_cast<int64_t>(p < 0 ? -q : q));
}

// Shares held as of `date`, as they stand today: converted by every split after that day. An event on the
// day of a split comes after it, as a closed lot given back is converted by the splits after its sale.
Shares present(Shares q, Date date, const std::vector<SplRec>& splits) {
  for (const SplRec& s : splits) {
    if (s.DATE > date && !s.unrecorded_before()) q = SPLIT_SHARE(q, s.OLD_SHARES, s.NEW_SHARES);
  }
  return q;
}

// Shares of a purchase that replaced the shares of a loss sale: their added basis and where their holding
// period starts.
struct Adjusted {
  Shares shares;  // as they stand today
  Money basis;
  Date acquired = 0;
};

// What is left of the shares acquired on one day: the adjusted ones, in the order they were matched (a sale
// takes them first), and those never matched.
struct Acquisition {
  Date date = 0;
  std::vector<Adjusted> adjusted;
  size_t first = 0;  // adjusted[first..] are still held
  Shares free;
};

// A piece of a closed lot taken from one kind of held shares.
struct Piece {
  Shares shares;  // as they stand today
  Money basis;
  Date acquired = 0;
  bool carried = false;
};

std::vector<Piece> take(Acquisition& a, Shares wanted) {
  std::vector<Piece> out;
  while (!wanted.is_zero() && a.first < a.adjusted.size()) {
    Adjusted& adj = a.adjusted[a.first];
    const Shares n = std::min(wanted, adj.shares);
    const Money basis = n == adj.shares ? adj.basis : scaled(adj.basis, n.units(), adj.shares.units());
    out.push_back({n, basis, adj.acquired, adj.acquired != a.date || !basis.is_zero()});
    adj.shares -= n;
    adj.basis -= basis;
    wanted -= n;
    if (adj.shares.is_zero()) ++a.first;
  }
  // Shares beyond what the records add up to (a split's rounding) are taken as never matched too.
  a.free -= std::min(wanted, a.free);
  if (!wanted.is_zero()) out.push_back({wanted, Money(), a.date, false});
  return out;
}

bool pooled_method(const SecRec& s) {
  return CAT_METHOD(s.SELL_METHOD);
}

class WashWalk {
 public:
  WashWalk(const SecurityHistory& h, int hold_days)
      : h_(h), hold_days_(hold_days), pooled_(pooled_method(h.security)) {
    std::vector<Date> dates;
    for (const OpnRec& o : h.open) dates.push_back(o.DATE);
    for (const ClsRec& c : h.closed) dates.push_back(c.OPN_DATE);
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    acq_.resize(dates.size());
    for (size_t i = 0; i < dates.size(); ++i) acq_[i].date = dates[i];
    for (const OpnRec& o : h.open) at(o.DATE).free += o.SHARES;
    for (const ClsRec& c : h.closed) at(c.OPN_DATE).free += present(c.SHARES, c.DATE, h.splits);
  }

  std::vector<TaxRow> run() {
    std::vector<size_t> order(h_.closed.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const ClsRec& x = h_.closed[a];
      const ClsRec& y = h_.closed[b];
      return x.DATE != y.DATE ? x.DATE < y.DATE : x.OPN_DATE < y.OPN_DATE;
    });
    std::vector<TaxRow> rows;
    rows.reserve(order.size());
    for (size_t i = 0; i < order.size();) {
      size_t end = i;
      supplied_.clear();
      while (end < order.size() && h_.closed[order[end]].DATE == h_.closed[order[i]].DATE) {
        supplied_.push_back(index(h_.closed[order[end]].OPN_DATE));
        ++end;
      }
      for (; i < end; ++i) sell(order[i], rows);
    }
    return rows;
  }

 private:
  size_t index(Date d) const {
    return static_cast<size_t>(std::lower_bound(acq_.begin(), acq_.end(), d,
                                                [](const Acquisition& a, Date x) { return a.date < x; }) -
                               acq_.begin());
  }
  Acquisition& at(Date d) { return acq_[index(d)]; }

  void sell(size_t lot, std::vector<TaxRow>& rows) {
    const ClsRec& c = h_.closed[lot];
    const Shares today = present(c.SHARES, c.DATE, h_.splits);
    const std::vector<Piece> pieces = take(at(c.OPN_DATE), today);
    const Money proceeds = c.AMT - Money(c.COMM);  // as sold_at_a_loss() compares them
    const Money cost = c.OPN_AMT + Money(c.OPN_COMM);
    Money proceeds_left = proceeds, cost_left = cost;
    Shares shares_left = c.SHARES;
    for (size_t k = 0; k < pieces.size(); ++k) {
      const Piece& p = pieces[k];
      const bool last = k + 1 == pieces.size();
      TaxRow r;
      r.lot = lot;
      r.symbol = c.SYMBOL;
      r.purchased = c.OPN_DATE;
      r.acquired = p.acquired;
      r.sold = c.DATE;
      r.shares = last ? shares_left : scaled(c.SHARES, p.shares.units(), today.units());
      r.proceeds = last ? proceeds_left : scaled(proceeds, p.shares.units(), today.units());
      const Money own_cost = last ? cost_left : scaled(cost, p.shares.units(), today.units());
      shares_left -= r.shares;
      proceeds_left -= r.proceeds;
      cost_left -= own_cost;
      r.cost = own_cost + p.basis;
      r.pooled = pooled_;
      if (p.carried) {
        r.short_term = short_term(p.acquired, c.DATE, hold_days_);
      } else if (c.ST_FLAG == Str<1>("Y") || c.ST_FLAG == Str<1>("N")) {
        r.short_term = c.ST_FLAG == Str<1>("Y");
      } else {
        r.short_term = short_term(c.OPN_DATE, c.DATE, hold_days_);
      }
      if (r.proceeds < r.cost) match(r, p.shares);
      rows.push_back(std::move(r));
    }
  }

  // The replacement shares of a loss on `sold` shares (as they stand today), matched and adjusted.
  void match(TaxRow& r, Shares sold) {
    struct Candidate {
      size_t acq;
      Shares shares;
    };
    std::vector<Candidate> found;
    Shares matched;
    for (size_t k = index(r.sold - kWindowDays); k < acq_.size() && acq_[k].date <= r.sold + kWindowDays;
         ++k) {
      if (matched == sold) break;
      if (std::find(supplied_.begin(), supplied_.end(), k) != supplied_.end()) continue;
      const Shares n = std::min(acq_[k].free, sold - matched);
      if (n.is_zero()) continue;
      found.push_back({k, n});
      matched += n;
    }
    const Money loss = r.cost - r.proceeds;
    const Money disallowed = scaled(loss, matched.units(), sold.units());
    // A loss that rounds to no cent disallows nothing and is no wash sale on the form, but its replacement
    // shares were taken all the same: no later loss sale takes them again, and their holding period moves.
    r.wash = !disallowed.is_zero();
    r.disallowed = disallowed;
    Money left = disallowed;
    for (size_t j = 0; j < found.size(); ++j) {
      Acquisition& a = acq_[found[j].acq];
      const Money part = j + 1 == found.size() ? left : scaled(loss, found[j].shares.units(), sold.units());
      left -= part;
      a.free -= found[j].shares;
      if (pooled_) {
        a.adjusted.push_back({found[j].shares, Money(), a.date});
      } else {
        a.adjusted.push_back({found[j].shares, part, r.acquired});
      }
      if (r.wash)
        r.replacements.push_back({a.date, scaled(r.shares, found[j].shares.units(), sold.units()), part});
    }
  }

  const SecurityHistory& h_;
  int hold_days_;
  bool pooled_;
  std::vector<Acquisition> acq_;  // by date
  std::vector<size_t> supplied_;  // the acquisitions the sale in hand takes from
};

// Records of one file put with the histories of their symbols.
template <class R, class Into>
bool bucket(Book& book, RecordFile<R>& file, const char* prefix, std::vector<SecurityHistory>& histories,
            Into&& into) {
  std::unordered_map<std::string, size_t> by_symbol;
  for (size_t k = 0; k < histories.size(); ++k) by_symbol.emplace(histories[k].security.SYMBOL.str(), k);
  Str<5> last;
  SecurityHistory* target = nullptr;
  bool any = false;
  const Rc rc = file.scan([&](const R& rec, int64_t) {
    if (!any || rec.SYMBOL != last) {
      any = true;
      last = rec.SYMBOL;
      const auto it = by_symbol.find(rec.SYMBOL.str());
      target = it == by_symbol.end() ? nullptr : &histories[it->second];
    }
    if (target) into(*target).push_back(rec);
    return true;
  });
  if (rc != Rc::kError) return true;
  PROGRAM_STOP(book, prefix, file.error());
  return false;
}

}  // namespace

bool reported(const SecRec& security) {
  return security.IRA != Str<1>("Y");
}

bool sold_at_a_loss(const ClsRec& lot) {
  return lot.AMT - Money(lot.COMM) < lot.OPN_AMT + Money(lot.OPN_COMM);
}

std::vector<TaxRow> tax_rows(const SecurityHistory& history, int hold_days) {
  return WashWalk(history, hold_days).run();
}

std::optional<std::vector<SecurityHistory>> read_histories(Book& book) {
  std::vector<SecurityHistory> out;
  auto& files = book.data();
  const Rc rc = files.sec.scan([&](const SecRec& s, int64_t) {
    if (reported(s)) out.push_back({s, {}, {}, {}});
    return true;
  });
  if (rc == Rc::kError) {
    PROGRAM_STOP(book, kSecurityStop, files.sec.error());
    return std::nullopt;
  }
  if (!bucket(
          book, files.opn, "Open : ", out, [](SecurityHistory & h) -> auto& { return h.open; }) ||
      !bucket(
          book, files.cls, "Close : ", out, [](SecurityHistory & h) -> auto& { return h.closed; }) ||
      !bucket(
          book, files.spl, kSecurityStop, out, [](SecurityHistory & h) -> auto& { return h.splits; })) {
    return std::nullopt;
  }
  return out;
}

std::optional<SecurityHistory> read_history(Book& book, const Str<5>& symbol) {
  auto& files = book.data();
  SecRec key;
  key.SYMBOL = symbol;
  const Found<SecRec> s = files.sec.find(key);
  if (s.rc == Rc::kError) {
    PROGRAM_STOP(book, kSecurityStop, files.sec.error());
    return std::nullopt;
  }
  if (!s || s.record.SYMBOL != symbol) return std::nullopt;
  SecurityHistory h{s.record, {}, {}, {}};
  const auto read = [&](auto& file, const char* prefix, auto& into) {
    using R = std::decay_t<decltype(into.front())>;
    R from{};
    from.SYMBOL = symbol;
    const Rc rc = file.walk(from, true, [&](const R& rec, int64_t) {
      if (rec.SYMBOL != symbol) return false;
      into.push_back(rec);
      return true;
    });
    if (rc != Rc::kError) return true;
    PROGRAM_STOP(book, prefix, file.error());
    return false;
  };
  if (!read(files.opn, "Open : ", h.open) || !read(files.cls, "Close : ", h.closed) ||
      !read(files.spl, kSecurityStop, h.splits)) {
    return std::nullopt;
  }
  return h;
}

}  // namespace quorix
