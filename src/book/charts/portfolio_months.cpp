/*
 * Turns a security's run of month states into a compact byte string and back, and adds such a run
 * into a chart's totals. Packing and unpacking walk the months in the same order, each holding the
 * month before as the base for differences, so the two must change together. Adding matches the
 * states, in month order, against the chart's month ends and carries each state forward over
 * months that have none of their own.
 */
#include "book/charts/portfolio_months.h"

#include <algorithm>
#include <utility>

#include "book/figures/allocation.h"

namespace quorix {
namespace {

// A month's flags: what follows of it, and what it keeps of the month before.
constexpr uint8_t kPriced = 1;
constexpr uint8_t kNextMonth = 2;    // the month after the one before (no distance follows)
constexpr uint8_t kSameHolding = 4;  // the shares and cost of the one before (no differences follow)
constexpr uint8_t kSamePrice = 8;    // unpriced, or the price of the one before (no difference follows)
constexpr uint8_t kChangeDay = 16;   // a change day follows
constexpr uint8_t kPriceDay = 32;    // a price day follows

// Seven bits a byte, lowest first, the high bit set while more follow: 300 becomes 0xAC 0x02. Zero
// still takes one byte.
void put_varint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

// Moves the sign into the lowest bit so that small negative differences stay short too: 0, -1, 1,
// -2 become 0, 1, 2, 3.
void put_signed(std::string& out, int64_t v) {
  put_varint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

// A failed read clears `ok`, which is never set again, and yields 0, so a caller may make several
// reads before checking.
struct Reader {
  std::string_view in;
  size_t at = 0;
  bool ok = true;

  uint64_t varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at == in.size()) break;
      const auto b = static_cast<unsigned char>(in[at++]);
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    // Reached when the input ends inside a number or a tenth byte still asks for another.
    ok = false;
    return 0;
  }
  int64_t signed_varint() {
    const uint64_t v = varint();
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
  }
  uint8_t byte() {
    if (at == in.size()) {
      ok = false;
      return 0;
    }
    return static_cast<uint8_t>(in[at++]);
  }
};

bool is_month_end(Date d) {
  const Ymd ymd = to_ymd(d);
  return ymd.day == days_in_month(ymd.year, ymd.month);
}

}  // namespace

int32_t month_index(Date d) {
  const Ymd ymd = to_ymd(d);
  return ymd.year * 12 + ymd.month - 1;
}

std::string pack_months(const std::vector<MonthState>& months) {
  std::string out;
  put_varint(out, months.size());
  MonthState before;
  for (const MonthState& m : months) {
    const bool next_month = m.month == before.month + 1;
    const bool same_holding = m.shares == before.shares && m.cost == before.cost;
    const bool same_price = !m.priced || m.price == before.price;
    out += static_cast<char>((m.priced ? kPriced : 0) | (next_month ? kNextMonth : 0) |
                             (same_holding ? kSameHolding : 0) | (same_price ? kSamePrice : 0) |
                             (m.change_day != 0 ? kChangeDay : 0) | (m.price_day != 0 ? kPriceDay : 0));
    // The first month is measured from month 0, so it normally stores its whole index: January
    // 2024 gives 24288.
    if (!next_month) put_varint(out, static_cast<uint32_t>(m.month - before.month));
    if (m.change_day != 0) out += static_cast<char>(m.change_day);
    if (m.price_day != 0) out += static_cast<char>(m.price_day);
    if (!same_holding) {
      put_signed(out, m.shares.units() - before.shares.units());
      put_signed(out, m.cost.units() - before.cost.units());
    }
    if (!same_price) put_signed(out, m.price.units() - before.price.units());
    // An unpriced month passes on the last known price as the base, matching the reader, whose
    // price stays put when no difference follows. Prices of 10, none, 12 store a difference of 2
    // for the third month.
    const Price price = m.priced ? m.price : before.price;
    before = m;
    before.price = price;
  }
  return out;
}

bool unpack_months(std::string_view packed, std::vector<MonthState>& months) {
  Reader r{packed};
  const uint64_t n = r.varint();
  months.clear();
  // Each month takes at least its flags byte, so a larger count is refused before it can size the
  // reserve.
  if (!r.ok || n > packed.size()) return false;
  months.reserve(n);
  MonthState m;
  for (uint64_t i = 0; i < n && r.ok; ++i) {
    const uint8_t flags = r.byte();
    // The reads follow the order of the writes in pack_months; `m` keeps whatever the flags say is
    // unchanged.
    m.month += (flags & kNextMonth) ? 1 : static_cast<int32_t>(r.varint());
    m.change_day = (flags & kChangeDay) ? r.byte() : 0;
    m.price_day = (flags & kPriceDay) ? r.byte() : 0;
    if (!(flags & kSameHolding)) {
      m.shares = Shares::from_units(m.shares.units() + r.signed_varint());
      m.cost = Money::from_units(m.cost.units() + r.signed_varint());
    }
    m.priced = (flags & kPriced) != 0;
    if (!(flags & kSamePrice)) m.price = Price::from_units(m.price.units() + r.signed_varint());
    months.push_back(m);
  }
  // Bytes left over also fail; `months` may then hold what was read so far.
  return r.ok && r.at == packed.size() && months.size() == n;
}

void add_state(const MonthState& state, MonthValue& out) {
  out.cost += state.cost;
  // Cost counts even when a held month has no price; only the value needs one.
  if (state.shares > Shares{} && state.priced) out.value += alloc_value(state.price, state.shares);
}

MonthEnds::MonthEnds(std::vector<Date> ends) : days(std::move(ends)) {
  for (const Date d : days) months.push_back(month_index(d));
  if (!days.empty() && !is_month_end(days.back())) last_day = to_ymd(days.back()).day;
}

// Both lists must be in ascending month order, and `out` must already have an element for each
// end.
bool add_months(const std::vector<MonthState>& months, const MonthEnds& ends, std::vector<MonthValue>& out) {
  if (months.empty()) return true;
  const size_t n = ends.months.size();
  // From the month of the first state on; each state stands until the next one's month.
  size_t k = static_cast<size_t>(
      std::lower_bound(ends.months.begin(), ends.months.end(), months.front().month) - ends.months.begin());
  const MonthState* at = nullptr;
  size_t next = 0;
  for (; k < n; ++k) {
    const int32_t month = ends.months[k];
    while (next < months.size() && months[next].month <= month) at = &months[next++];
    if (!at) continue;
    // A state describes its whole month: with the range ending on the 15th, a change on the 20th
    // is already in it. A state carried from an earlier month has no such problem, and a late
    // price matters only while shares are held.
    if (k + 1 == n && ends.last_day != 0 && at->month == month &&
        (at->change_day > ends.last_day || (at->shares > Shares{} && at->price_day > ends.last_day)))
      return false;
    add_state(*at, out[k]);
  }
  return true;
}

}  // namespace quorix
