/*
 * Fills a folder with a synthetic portfolio: brokers, securities, open lots, sales, distributions
 * and daily prices, drawn from one seeded generator and written through the program's own record
 * files. Writer::run first settles the price days, the lots and a dated list of events in memory,
 * then walks the calendar and writes each day's records in turn. Lots come before events because
 * events point into them, and their totals must be complete before a security record is written.
 * The add_ functions fill a shared record buffer and pass its file to add(), which groups the
 * writes into savepoints.
 */
#include "bench/generate.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "data/data_files.h"
#include "data/settings.h"
#include "data/sqlite_util.h"

namespace quorix::bench {
namespace fs = std::filesystem;

namespace {

// splitmix64: the same numbers on every platform and standard library, unlike std::uniform_*_distribution.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // lo..hi, both included.
  int64_t between(int64_t lo, int64_t hi) {
    // Needs lo <= hi: with hi = lo - 1 the divisor would be zero. between(0, 3) takes next() % 4
    // and so gives 0, 1, 2 or 3.
    return lo + static_cast<int64_t>(next() % uint64_t(hi - lo + 1));
  }
  // The shift keeps 53 bits, as many as a double holds exactly, and the divisor is 2^53, so the
  // largest result stays just below 1.
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }  // [0, 1)
  template <class T>
  void shuffle(std::vector<T>& v) {
    // Fisher-Yates from the back: position i - 1 swaps with one of 0..i - 1, itself included.
    // Written out here because std::shuffle may order the same seed differently on another
    // library.
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[next() % i]);
  }

 private:
  uint64_t s_;
};

bool is_weekday(Date d) {
  // The remainder counts from Monday as 0: day 1 gives 3 (Thursday), day 3 gives 5 (Saturday) and
  // day 4 gives 6 (Sunday).
  return (d + 2) % 7 < 5;  // day 1 (01/01/1801) was a Thursday
}

// Counts weekdays back from last_date until price_days of them are found, then turns them round.
// Writer::run relies on the ascending order, as it steps through them with a single index.
std::vector<Date> trading_days(const DataSetShape& shape) {
  std::vector<Date> days;
  for (Date d = shape.last_date; static_cast<int>(days.size()) < shape.price_days; --d) {
    if (is_weekday(d)) days.push_back(d);
  }
  std::reverse(days.begin(), days.end());
  return days;
}

// An open lot, drawn before writing so that each security's totals are known when it is added.
struct Lot {
  // Zero-based, as in totals_ and added_; symbol_of() takes the number plus one.
  int security;
  Date date;
  int64_t shares, price, amt, comm;  // units of their fields
};

// A lot, sale or distribution, written on its date; prices are written day by day beside them.
enum class Kind : uint8_t { kOpen, kClosed, kDistribution };
struct Event {
  Date date;
  Kind kind;
  int index;  // into the lots (kOpen) or the security (otherwise)
};

struct Totals {
  int64_t shares = 0, amt = 0, comm = 0;
};

struct SecurityProfile {
  const char* type;
  const char* method;
  int16_t div_per_year;
};
// Security s takes entry s % 10, so the types and sell methods repeat through the portfolio in a
// fixed pattern.
constexpr SecurityProfile kProfiles[] = {
    {"S", "FIFO", 4},  {"LCS", "FIFO", 4}, {"SCS", "LIFO", 0}, {"FS", "MAX", 1},    {"SF", "SCAT", 1},
    {"F", "SCAT", 12}, {"BF", "FIFO", 12}, {"B", "ID", 2},     {"MMF", "FIFO", 12}, {"UNIT", "MIN", 4},
};
constexpr const char* kCities[][2] = {{"Springfield", "IL"}, {"Portland", "OR"}, {"Columbus", "OH"},
                                      {"Albany", "NY"},      {"Austin", "TX"},   {"Madison", "WI"}};
// Repeated entries weight the draw: DIV comes up 4 times in 8, LTCG 2 in 8, STCG and FEE 1 in 8
// each.
constexpr const char* kDistTypes[] = {"DIV", "DIV", "DIV", "DIV", "STCG", "LTCG", "LTCG", "FEE"};

// printf into a std::string (the texts here are short).
template <class... Args>
std::string text(const char* format, Args... args) {
  // snprintf cuts a longer text at 63 characters, so a new format has to stay within that.
  char buf[64];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

std::string broker_name(int b) {
  return text("Broker %02d Securities", b + 1);
}

// Writes the records through the program's own record files, committing a savepoint every kBatch records.
class Writer {
 public:
  Writer(const fs::path& dir, const DataSetShape& shape)
      : shape_(shape),
        rng_(shape.seed),
        files_(dir, RecordBuffers{sec_, prc_, opn_, cls_, dis_, brk_}),
        days_(trading_days(shape)) {}

  bool run(std::string& error);

 private:
  static constexpr int kBatch = 100000;

  bool add(RecordFileBase& f);
  bool commit();
  void draw_lots();
  std::vector<Event> draw_events();
  bool add_security(int s);
  bool add_broker(int b);
  bool add_lot(const Lot& lot);
  bool add_sale(int s, Date date);
  bool add_distribution(int s, Date date);
  bool add_prices_of_day(int day);

  // A reference, so the caller's shape must outlive the writer.
  const DataSetShape& shape_;
  // The draws share this one sequence: adding, dropping or reordering a draw changes what is
  // generated after it, even with the same seed.
  Rng rng_;
  SecRec sec_;
  PrcRec prc_;
  OpnRec opn_;
  ClsRec cls_;
  DisRec dis_;
  BrkRec brk_;
  // Declared after the six records because members are constructed in declaration order and this
  // one is built from them.
  DataFiles files_;
  std::optional<Bulk> bulk_;
  int pending_ = 0;
  std::string error_;

  std::vector<Date> days_;
  std::vector<Lot> lots_;
  std::vector<Totals> totals_;
  std::vector<bool> added_;         // security record written
  std::vector<uint8_t> has_price_;  // security-major: has_price_[s * days + day]
  std::vector<double> last_price_;  // each security's price walk
};

// Expects the caller to have filled the record that belongs to f. The savepoint is opened by the
// first record after a commit, and the 100,000th record in it triggers the next commit.
bool Writer::add(RecordFileBase& f) {
  if (!bulk_) {
    bulk_.emplace(files_.db());
    if (!bulk_->ok()) {
      error_ = "cannot begin a savepoint";
      return false;
    }
  }
  if (Rc rc = f.add(); rc != Rc::kOk) {
    error_ = f.schema().file + ": " + f.error();
    return false;
  }
  return ++pending_ < kBatch || commit();
}

bool Writer::commit() {
  if (bulk_) {
    if (const std::string e = bulk_->commit(); !e.empty()) {
      error_ = "commit failed: " + e;
      return false;
    }
  }
  // An empty bulk_ is what tells add() to begin a new savepoint.
  bulk_.reset();
  pending_ = 0;
  return true;
}

void Writer::draw_lots() {
  const int others = shape_.open_lots - shape_.chosen_open_lots;
  lots_.reserve(shape_.open_lots);
  totals_.assign(shape_.securities, {});
  for (int i = 0; i < shape_.open_lots; ++i) {
    Lot lot;
    // The first lots are spread over securities 1 and up, and the last chosen_open_lots all go to
    // security 0, which is S0001. Keeping 0 out of the random draw gives it exactly that number.
    lot.security = i < others ? static_cast<int>(rng_.between(1, shape_.securities - 1)) : 0;
    lot.date = static_cast<Date>(rng_.between(shape_.first_date, shape_.last_date));
    // Up to 100 shares at up to 99.9999: one lot's amount stays under 10,000.00, so even the chosen
    // security's 1,000 lots sum within OPN_AMT (9,999,999.99).
    lot.shares = rng_.between(1000, 100000) * 10;  // 1.000 .. 100.000 shares
    lot.price = rng_.between(10000, 999999);
    lot.amt =
        round2(Shares::from_units(lot.shares).to_double() * Price::from_units(lot.price).to_double()).units();
    // At most 5% of the amount, capped at 2995 units: an amount of 40000 units allows up to 2000,
    // one of 100000 units allows 2995 rather than 5000.
    lot.comm = rng_.between(0, std::min<int64_t>(2995, lot.amt / 20));
    totals_[lot.security].shares += lot.shares;
    totals_[lot.security].amt += lot.amt;
    totals_[lot.security].comm += lot.comm;
    lots_.push_back(lot);
  }
}

// Needs draw_lots() to have run, since the open-lot events copy their dates from lots_.
std::vector<Event> Writer::draw_events() {
  std::vector<Event> events;
  events.reserve(shape_.open_lots + shape_.closed_lots + shape_.distributions);
  auto any_date = [&] { return static_cast<Date>(rng_.between(shape_.first_date, shape_.last_date)); };
  auto any_security = [&] { return static_cast<int>(rng_.between(0, shape_.securities - 1)); };
  for (int i = 0; i < shape_.open_lots; ++i) events.push_back({lots_[i].date, Kind::kOpen, i});
  const Date busy_first = days_from_civil(shape_.busy_year, 1, 1);
  const Date busy_last = days_from_civil(shape_.busy_year, 12, 31);
  for (int i = 0; i < shape_.closed_lots; ++i) {
    // The first busy_year_sales sales are forced into the busy year. The others fall anywhere in
    // the span, so some may land in that year too.
    const Date date =
        i < shape_.busy_year_sales ? static_cast<Date>(rng_.between(busy_first, busy_last)) : any_date();
    events.push_back({date, Kind::kClosed, any_security()});
  }
  for (int i = 0; i < shape_.distributions; ++i) {
    // Braces evaluate their items left to right, so the date is drawn before the security with any
    // compiler; plain function arguments would not promise that.
    events.push_back({any_date(), Kind::kDistribution, any_security()});
  }
  // Mixed within a day, then in date order.
  rng_.shuffle(events);
  // The sort has to be stable: it keeps the shuffled order among events of one date, where
  // std::sort would leave ties to the library and the files could differ between platforms.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.date < b.date; });
  return events;
}

bool Writer::add_broker(int b) {
  const auto& city = kCities[b % std::size(kCities)];
  brk_ = BrkRec{};
  brk_.NAME = broker_name(b);
  brk_.ADDRESS1 = text("%d Main Street", 100 + 7 * b);
  brk_.ADDRESS2 = b % 3 == 0 ? text("Suite %d", 200 + b) : "";
  brk_.CITY = city[0];
  brk_.STATE = city[1];
  // Stays at five digits up to b = 51, which gives 98383.
  brk_.ZIP = text("%05d", 10000 + 1733 * b);
  brk_.PHONE = text("800-555-%04d", 100 + b);
  return add(files_.brk);
}

// Writes the security's record the first time it is asked for and does nothing after that. The
// other add_ functions for a security call it first, so its record precedes its lots, sales,
// distributions and prices.
bool Writer::add_security(int s) {
  if (added_[s]) return true;
  added_[s] = true;
  const SecurityProfile& p = kProfiles[s % std::size(kProfiles)];
  sec_ = SecRec{};
  sec_.SYMBOL = symbol_of(s + 1);
  sec_.NAME = text("Security %04d Holdings", s + 1);
  // The same broker_name() as in add_broker(), so the name matches a broker record. Needs at least
  // one broker, as the count is the divisor.
  sec_.BROKER = broker_name(s % shape_.brokers);
  sec_.ACCT_NO = text("AC-%08d", 100000 + s * 37);
  sec_.TYPE = p.type;
  // With ten profiles, s % 10 == 3 always meets the fourth one, so the securities marked "Y" are
  // those of type FS.
  sec_.IRA = s % 10 == 3 ? "Y" : "N";
  sec_.DIV_PER_YEAR = p.div_per_year;
  sec_.SELL_METHOD = p.method;
  // Sums over the security's whole set of lots, including those whose dates the walk has yet to
  // reach.
  sec_.OPN_SHARES = Shares::from_units(totals_[s].shares);
  sec_.OPN_AMT = Money::from_units(totals_[s].amt);
  sec_.OPN_COMM = Money::from_units(totals_[s].comm);
  return add(files_.sec);
}

bool Writer::add_lot(const Lot& lot) {
  if (!add_security(lot.security)) return false;
  opn_ = OpnRec{};
  opn_.SYMBOL = symbol_of(lot.security + 1);
  opn_.DATE = lot.date;
  opn_.SHARES = Shares::from_units(lot.shares);
  opn_.PRICE = Price::from_units(lot.price);
  opn_.AMT = Money::from_units(lot.amt);
  opn_.COMM = Comm::from_units(lot.comm);
  opn_.NOTES = rng_.between(0, 3) == 0 ? "REINVEST DIV" : "";
  return add(files_.opn);
}

// Makes up a closed lot on its own: it takes nothing from lots_ or totals_, so the open totals
// stay right whatever is sold. Price and cost are drawn independently, which yields both gains and
// losses.
bool Writer::add_sale(int s, Date date) {
  if (!add_security(s)) return false;
  // Opened 1 to 4000 days before the sale, but not before kMinDate.
  const Date opened = std::max<Date>(kMinDate, date - static_cast<Date>(rng_.between(1, 4000)));
  const Shares shares = Shares::from_units(rng_.between(1000, 100000) * 10);
  const Price price = Price::from_units(rng_.between(10000, 999999));
  const Price cost = Price::from_units(rng_.between(10000, 999999));
  cls_ = ClsRec{};
  cls_.SYMBOL = symbol_of(s + 1);
  cls_.DATE = date;
  cls_.OPN_DATE = opened;
  cls_.ST_FLAG = date - opened <= 365 ? "Y" : "N";
  cls_.SHARES = shares;
  cls_.PRICE = price;
  // Commissions up to 5% of the amount, so proceeds stay positive.
  const Money gross = round2(shares.to_double() * price.to_double());
  const Money cost_amt = round2(shares.to_double() * cost.to_double());
  cls_.COMM = Comm::from_units(rng_.between(0, std::min<int64_t>(2995, gross.units() / 20)));
  // The commission is taken off the proceeds here but added to the cost below: 1,000.00 less 20.00
  // gives 980.00, while a cost of 800.00 with 10.00 gives 810.00.
  cls_.AMT = gross - Money(cls_.COMM);
  cls_.OPN_PRICE = cost;
  cls_.OPN_COMM = Comm::from_units(rng_.between(0, std::min<int64_t>(2995, cost_amt.units() / 20)));
  cls_.OPN_AMT = cost_amt + Money(cls_.OPN_COMM);
  cls_.NOTES = rng_.between(0, 4) == 0 ? "SOLD ID LOT" : "";
  return add(files_.cls);
}

bool Writer::add_distribution(int s, Date date) {
  if (!add_security(s)) return false;
  const Price per_share = Price::from_units(rng_.between(100, 50000));  // 0.0100 .. 5.0000
  // Counts at least one share, so a security without lots still gets an amount of 0.01 or more.
  // The cap of 2,000 shares below limits a payment to 10,000.00 at the top rate of 5.0000.
  const double shares = Shares::from_units(std::max<int64_t>(totals_[s].shares, 10000)).to_double();
  dis_ = DisRec{};
  dis_.SYMBOL = symbol_of(s + 1);
  dis_.DATE = date;
  dis_.TYPE = kDistTypes[rng_.between(0, std::size(kDistTypes) - 1)];
  dis_.PER_SHARE = per_share;
  dis_.AMT = round2(per_share.to_double() * std::min(shares, 2000.0));
  dis_.NOTES = rng_.between(0, 5) == 0 ? "REINVESTED" : "";
  return add(files_.dis);
}

bool Writer::add_prices_of_day(int day) {
  std::vector<int> today;
  for (int s = 0; s < shape_.securities; ++s) {
    if (has_price_[size_t(s) * days_.size() + day]) today.push_back(s);
  }
  // Prices of one day arrive in mixed symbol order rather than in key order.
  rng_.shuffle(today);
  for (int s : today) {
    if (!add_security(s)) return false;
    double& p = last_price_[s];
    // Each step multiplies by 0.98 up to just under 1.02, so 100.00 moves to between 98.00 and
    // 102.00. The walk keeps the unrounded value through the reference; only the stored price is
    // rounded.
    p = std::clamp(p * (1.0 + (rng_.unit() - 0.5) * 0.04), 0.5, 9000.0);
    prc_ = PrcRec{};
    prc_.SYMBOL = symbol_of(s + 1);
    prc_.PRICE_DATE = days_[day];
    prc_.PRICE = round4(p);
    if (!add(files_.prc)) return false;
  }
  return true;
}

bool Writer::run(std::string& error) {
  OpenStatus st = open_or_create_all(files_);
  if (st.result != OpenResult::kOpened) {
    error = st.error;
    return false;
  }
  // The keys arrive in random order, so index pages are hit all over each file: a large cache for the
  // generator's own connection keeps them from spilling to disk between commits.
  for (FileId id : kOpenOrder) {
    // SQLite reads a negative cache_size as KiB, so this is 64 MiB for each file.
    exec_sql(files_.db().handle(), std::string("PRAGMA ") + schema_name(id) + ".cache_size=-65536");
  }
  added_.assign(shape_.securities, false);
  last_price_.resize(shape_.securities);
  for (double& p : last_price_) p = static_cast<double>(rng_.between(500, 20000)) / 100.0;
  // Each security has prices on its own choice of the trading days.
  const int n_days = static_cast<int>(days_.size());
  has_price_.assign(size_t(shape_.securities) * n_days, 0);
  std::vector<int> day_index(n_days);
  for (int s = 0; s < shape_.securities; ++s) {
    for (int d = 0; d < n_days; ++d) day_index[d] = d;
    rng_.shuffle(day_index);
    // Taking the front of a shuffled list gives distinct days, so a security has no two prices on
    // one date. The number is cut to n_days when fewer trading days exist.
    for (int k = 0; k < std::min(shape_.prices_per_security, n_days); ++k) {
      has_price_[size_t(s) * n_days + day_index[k]] = 1;
    }
  }
  draw_lots();
  const std::vector<Event> events = draw_events();

  bool ok = true;
  for (int b = 0; ok && b < shape_.brokers; ++b) ok = add_broker(b);
  // Day by day: that day's lots, sales and distributions, then its prices.
  size_t e = 0;
  int day = 0;
  const Date end = std::max(shape_.last_date, days_.empty() ? 0 : days_.back());
  // Starts at the earlier of first_date and the first trading day, as the price days may reach
  // further back. Event dates, the busy year's included, must lie within the loop: one before its
  // start would hold e in place and keep the later events from being written.
  for (Date d = std::min(shape_.first_date, days_.empty() ? end : days_.front()); ok && d <= end; ++d) {
    for (; ok && e < events.size() && events[e].date == d; ++e) {
      const Event& ev = events[e];
      switch (ev.kind) {
        case Kind::kOpen:
          ok = add_lot(lots_[ev.index]);
          break;
        case Kind::kClosed:
          ok = add_sale(ev.index, d);
          break;
        case Kind::kDistribution:
          ok = add_distribution(ev.index, d);
          break;
      }
    }
    // day moves on only when its date is reached, so weekends and other dates without prices are
    // passed over.
    if (ok && day < n_days && days_[day] == d) ok = add_prices_of_day(day++);
  }
  // Securities with no record of any kind still belong to the portfolio.
  for (int s = 0; ok && s < shape_.securities; ++s) ok = add_security(s);
  // Commits the last group, which is usually smaller than kBatch, before the files are closed.
  ok = ok && commit();
  if (!ok) error = error_;
  files_.close();
  return ok;
}

}  // namespace

// Takes a number counted from 1. The zero padding makes text order equal number order up to S9999.
std::string symbol_of(int security) {
  return text("S%04d", security);
}

// Recomputes the calendar from the shape, without reading the data set; with no trading days both
// dates are value-initialised.
PriceDays price_days(const DataSetShape& shape) {
  std::vector<Date> days = trading_days(shape);
  if (days.empty()) return {};
  return {days.front(), days.back()};
}

// Creates the folder with its parents if needed, and refuses to start when one of the six data
// files is already there, so existing records are not added to. The settings are written only once
// the records have succeeded.
bool generate_data_set(const fs::path& dir, const DataSetShape& shape, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = dir.string() + ": " + ec.message();
    return false;
  }
  for (const char* name :
       {SecRec::kFile, PrcRec::kFile, OpnRec::kFile, ClsRec::kFile, DisRec::kFile, BrkRec::kFile}) {
    if (fs::exists(dir / name, ec)) {
      error = (dir / name).string() + " already exists";
      return false;
    }
  }
  Writer w(dir, shape);
  return w.run(error) && write_settings(dir, error);
}

// Leaves an existing settings file as it is, so it can be called again on a finished data set.
// save_settings() reports success as an empty text, which also clears error.
bool write_settings(const fs::path& dir, std::string& error) {
  std::error_code ec;
  if (fs::exists(dir / kSettingsFile, ec)) return true;
  error = save_settings(dir, Settings{});
  return error.empty();
}

}  // namespace quorix::bench
