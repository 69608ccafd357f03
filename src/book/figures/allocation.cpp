/*
 * Values the open shares of each security, sums them by type and by type group, and prints the
 * result as a report. BLD_ALLOC_TB fills the table, alloc_shares turns its amounts into
 * percentages, and ALLOC_REP prints both. Amounts stay in whole cents and shares in whole
 * hundredths of a percent; floating point comes in only when a percentage is formatted. The
 * entries must keep their order between alloc_shares and the printing, because the two lists are
 * matched by index.
 */
#include "book/figures/allocation.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "book/prices/prices.h"
#include "book/reports/report_printer.h"
#include "book/state/checks.h"
#include "book/state/types.h"
#include "book/trades/securities.h"
#include "data/display_format.h"

namespace quorix {

namespace {

// The index of a type number's group in AllocTable::groups, -1 for none.
int group_index(int number) {
  // 250 becomes 200 and so index 1; 99 becomes 0 and 700 stays 700, both outside the groups.
  const int group = number - number % 100;
  return group >= 100 && group <= 600 ? group / 100 - 1 : -1;
}

}  // namespace

// Summed from the entries, not the groups, so a type that belongs to no group still counts in the
// total and the groups may add up to less.
Money AllocTable::total() const {
  Money sum;
  for (const AllocEntry& e : entries) sum += e.amount;
  return sum;
}

Money alloc_value(Price price, Shares shares) {
  // 4 + 4 decimals down to 2: a divisor of 10^6, the half rounded away from zero.
  constexpr __int128 kDivisor = 1000000;
  // 20.5000 x 10.0000 is 205000 x 100000 units; divided by 10^6 that is 20500 cents. The product
  // is taken in 128 bits because it can pass 64. Rounding works on the magnitude, so that adding
  // half the divisor moves a negative half away from zero too.
  const __int128 product = static_cast<__int128>(price.units()) * shares.units();
  const __int128 magnitude = product < 0 ? -product : product;
  const __int128 cents = (magnitude + kDivisor / 2) / kDivisor;
  return Money::from_units(static_cast<int64_t>(product < 0 ? -cents : cents));
}

AllocTable BLD_ALLOC_TB(Book& book, const ReportProgress& progress) {
  if (progress) progress(kAllocProgress, Str<5>());
  AllocTable table;
  // The securities in file order: the key order of the file, put back into the order of the positions.
  std::vector<std::pair<int64_t, SecRec>> held;
  RecordFile<SecRec>& sec = book.data().sec;
  const Rc rc = sec.scan([&](const SecRec& s, int64_t pos) {
    if (s.OPN_SHARES > Shares()) held.emplace_back(pos, s);
    return true;
  });
  if (rc == Rc::kError) PROGRAM_STOP(book, kSecurityStop, sec.error());
  // The order matters beyond looks: it decides which type is met first, and the stable sort below
  // keeps that order for equal amounts.
  std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  for (const auto& held_sec : held) {
    const SecRec& s = held_sec.second;  // a named reference: a lambda below captures it
    const Money value = alloc_value(GET_PRICE(book, s.SYMBOL, MAX_DATE(), kOnOrBefore), s.OPN_SHARES);
    auto entry = std::find_if(table.entries.begin(), table.entries.end(),
                              [&](const AllocEntry& e) { return e.type == s.TYPE; });
    // insert may move the entries in memory, so the iterator it returns replaces the old one
    // before the amount is added.
    if (entry == table.entries.end())
      entry = table.entries.insert(table.entries.end(), AllocEntry{s.TYPE, {}});
    entry->amount += value;
    // The type number is read from the book's code buffer only after GET_SEC_TYPE has found the
    // type; otherwise the value goes into no group.
    const int group = GET_SEC_TYPE(book, s.TYPE) >= 0 ? group_index(book.codes.sec_type.number) : -1;
    if (group >= 0) table.groups[static_cast<size_t>(group)] += value;
  }
  std::stable_sort(table.entries.begin(), table.entries.end(),
                   [](const AllocEntry& a, const AllocEntry& b) { return a.amount < b.amount; });
  return table;
}

int alloc_hundredths(Money amount, Money total) {
  if (total == Money()) return 0;
  // amount x 10000 / total to the nearest whole, the half away from zero: exact in 128 bits.
  const __int128 num = static_cast<__int128>(amount.units()) * 10000;
  // Doubling both sides adds the half exactly even when the total is odd: 2 of 3 cents gives
  // (40000 + 3) / 6 = 6667, or 66.67 %.
  const __int128 den = total.units();
  const bool negative = (num < 0) != (den < 0);
  const __int128 n = num < 0 ? -num : num;
  const __int128 d = den < 0 ? -den : den;
  const auto q = static_cast<int64_t>((2 * n + d) / (2 * d));
  return static_cast<int>(negative ? -q : q);
}

AllocShares alloc_shares(const AllocTable& table) {
  AllocShares out;
  const Money total = table.total();
  for (const AllocEntry& e : table.entries) out.types.push_back(alloc_hundredths(e.amount, total));
  for (size_t g = 0; g < kAllocGroups; ++g) out.groups[g] = alloc_hundredths(table.groups[g], total);
  return out;
}

namespace {

std::string pct(int hundredths) {
  return fmt_percent6(share_percent(hundredths));
}

// The group totals: the single line, the three pairs of groups and the total.
std::vector<std::string> group_lines(const Book& book, const AllocTable& table, const AllocShares& shares) {
  static constexpr const char* kLeft[] = {"Stocks:", "Bonds :", "Other :"};
  static constexpr const char* kRight[] = {"%  Stock Funds:", "%  Bond Funds :", "%  Other Funds:"};
  std::vector<std::string> out{SET_LINE(book, 2)};
  // Row 0 pairs groups 0 and 1, row 1 groups 2 and 3, row 2 groups 4 and 5, with the funds on the
  // right.
  for (size_t row = 0; row < 3; ++row) {
    const size_t g = 2 * row;
    PrintLine l;
    l.put(3, kLeft[row]).put(10, fmt_money11(table.groups[g])).put(23, pct(shares.groups[g]));
    l.put(29, kRight[row]).put(44, fmt_money11(table.groups[g + 1])).put(57, pct(shares.groups[g + 1]));
    l.put(63, "%");
    out.push_back(l.str());
  }
  PrintLine total;
  // The 100 is fixed: three equal types show 33.33 each, and their sum of 99.99 is not what is
  // printed.
  total.put(3, "Total :").put(10, fmt_money11(table.total())).put(23, fmt_percent6(100)).put(29, "%");
  out.push_back(total.str());
  return out;
}

}  // namespace

bool ALLOC_REP(ReportRun& run) {
  Book& book = run.book;
  AllocTable built;
  const AllocTable* table = run.state.allocation;
  // A table already in run.state is reused unless a device was chosen for the job, which forces a
  // fresh build. `built` is declared outside the block because `table` may point to it until the
  // end.
  if (run.job.device_chosen || !table) {
    built = BLD_ALLOC_TB(book, run.progress);
    table = &built;
  }
  const AllocShares shares = alloc_shares(*table);
  run.printer.set_header([&](int page) {
    PrintLine title;
    title.put(24, "Portfolio Allocation on").put(48, fmt_date(book.today())).put(78, fmt_page(page));
    PrintLine heading;
    heading.put(3, "Type       Shares              Amount     Pct");
    return std::vector<std::string>{title.str(), SET_LINE(book, 1), heading.str(), SET_LINE(book, 2)};
  });
  run.printer.new_page();
  // Runs from the last entry to the first, largest amount first. The test comes before the
  // decrement, so the unsigned index ends cleanly at 0 and an empty table prints no type lines.
  for (size_t i = table->entries.size(); i-- > 0;) {
    const AllocEntry& e = table->entries[i];
    PrintLine l;
    l.put(3, e.type.str()).put(8, GET_STY_DESC(book, e.type).str()).put(40, fmt_money11(e.amount));
    l.put(53, pct(shares.types[i])).put(59, "%");
    if (!run.printer.print({l.str()}, 1)) return true;
  }
  run.printer.print(group_lines(book, *table, shares), 2);
  run.printer.finish();
  return true;
}

}  // namespace quorix
