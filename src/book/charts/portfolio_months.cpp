#include "book/charts/portfolio_months.h"

#include "book/figures/allocation.h"

namespace quorix {
namespace {

constexpr uint8_t kPriced = 1;

void put_varint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

void put_signed(std::string& out, int64_t v) {
  put_varint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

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
    put_varint(out, static_cast<uint32_t>(m.month - before.month));
    out += static_cast<char>(m.change_day);
    out += static_cast<char>(m.price_day);
    out += static_cast<char>(m.priced ? kPriced : 0);
    put_signed(out, m.shares.units() - before.shares.units());
    put_signed(out, m.cost.units() - before.cost.units());
    if (m.priced) put_signed(out, m.price.units() - before.price.units());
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
  if (!r.ok || n > packed.size()) return false;
  months.reserve(n);
  MonthState m;
  for (uint64_t i = 0; i < n && r.ok; ++i) {
    m.month += static_cast<int32_t>(r.varint());
    m.change_day = r.byte();
    m.price_day = r.byte();
    const uint8_t flags = r.byte();
    m.priced = (flags & kPriced) != 0;
    m.shares = Shares::from_units(m.shares.units() + r.signed_varint());
    m.cost = Money::from_units(m.cost.units() + r.signed_varint());
    if (m.priced) m.price = Price::from_units(m.price.units() + r.signed_varint());
    months.push_back(m);
  }
  return r.ok && r.at == packed.size() && months.size() == n;
}

void add_state(const MonthState& state, MonthValue& out) {
  out.cost += state.cost;
  if (state.shares > Shares{} && state.priced) out.value += alloc_value(state.price, state.shares);
}

bool add_months(const std::vector<MonthState>& months, const std::vector<Date>& ends,
                std::vector<MonthValue>& out) {
  const MonthState* at = nullptr;
  size_t next = 0;
  for (size_t k = 0; k < ends.size(); ++k) {
    const int32_t month = month_index(ends[k]);
    while (next < months.size() && months[next].month <= month) at = &months[next++];
    if (!at) continue;
    if (k + 1 == ends.size() && at->month == month && !is_month_end(ends[k])) {
      const int day = to_ymd(ends[k]).day;
      if (at->change_day > day || (at->shares > Shares{} && at->price_day > day)) return false;
    }
    add_state(*at, out[k]);
  }
  return true;
}

}  // namespace quorix
