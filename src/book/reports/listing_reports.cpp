// The price-history report and the broker report.
#include <string>
#include <unordered_map>
#include <vector>

#include "book/prices/price_table.h"
#include "book/reports/report_jobs.h"
#include "book/reports/report_parts.h"
#include "book/trades/brokers.h"
#include "book/trades/securities.h"
#include "data/display_format.h"

namespace quorix {

namespace {

// ---- price history

std::vector<std::string> price_entry_line(const PriceEntry& e, const PriceFigures& figures) {
  // Columns follow the heading set in PRC_HST_REP: prices stand under "Price", while a
  // distribution's type starts at 27, right under "Distribution/share". The two kinds of entry
  // never share a line.
  PrintLine l;
  if (e.is_price) {
    // The mark depends on the figures of the whole table, so the table must be fully built before
    // its first line is printed.
    l.put(2, std::string(1, price_mark(figures, e.value)));
    l.put(4, fmt_date(e.date)).put(14, fmt_price(e.value, Zero::kBlank));
  } else {
    l.put(4, fmt_date(e.date)).put(27, e.type.str()).put(33, fmt_price(e.value, Zero::kBlank));
  }
  return {l.str()};
}

std::vector<std::string> price_summary(const Book& book, const PriceFigures& f) {
  PrintLine high, low;
  high.put(4, "High:").put(9, fmt_price(f.high)).put(21, "on").put(24, fmt_date(f.high_date));
  high.put(35, "Avg  :").put(42, fmt_price(f.average()));
  low.put(4, "Low:").put(9, fmt_price(f.low)).put(21, "on").put(24, fmt_date(f.low_date));
  low.put(35, "Distr:").put(42, fmt_price(f.distr_sum));
  return {SET_LINE(book, 2), high.str(), low.str()};
}

// ---- brokers

std::vector<std::string> broker_block(const Book& book, const BrkRec& brk) {
  // Seven lines, the count BROKER_REP passes to print; adding a line means raising that count. The
  // same block also serves as part of the page header.
  PrintLine name, address, city, heading, rule;
  name.put(2, "Name        :").put(16, brk.NAME.str()).put(58, "Phone :").put(66, brk.PHONE.str());
  address.put(2, "Address     :").put(16, first_chars(BRK_ADDR1(brk), 62));
  city.put(2, "City,St,Zip :").put(16, first_chars(BRK_ADDR2(brk), 30));
  heading.put(2, "Account Number        Security");
  const std::string single = SET_LINE(book, 2);
  // The rule is cut from the full line so that both have the same style. Its parts cover columns 2
  // to 15 and 24 to 54, starting where account_line puts the account number and the symbol.
  rule.put(2, first_chars(single, 14)).put(24, first_chars(single, 31));
  return {SET_LINE(book, 2), name.str(), address.str(), city.str(), "", heading.str(), rule.str()};
}

std::string account_line(const SecRec& s) {
  PrintLine l;
  l.put(2, s.ACCT_NO.str()).put(24, s.SYMBOL.str()).put(30, s.NAME.str());
  return l.str();
}

}  // namespace

bool PRC_HST_REP(ReportRun& run) {
  Book& book = run.book;
  SecRec sec;
  // Captures `sec` by reference and reads it whenever a page starts, so the title names the
  // security stored there at that moment.
  run.printer.set_header([&](int page) {
    PrintLine title;
    title.put(2, "Symbol:").put(9, sec.SYMBOL.str()).put(15, sec.NAME.str()).put(42, "Price History:");
    put_range_dates(title, 56, run.job, book.today());
    title.put(78, fmt_page(page));
    PrintLine heading;
    heading.put(6, "Date       Price     Distribution/share");
    return std::vector<std::string>{title.str(), heading.str(), SET_LINE(book, 2)};
  });
  run.printer.new_page();
  PriceTable table;
  each_tagged(run, {"Processing price records(", 24, 49}, [&](const SecRec& s) {
    // A security whose table cannot be built or has no entries in the range gets no page at all.
    if (!table.build(book, s.SYMBOL, run.job.from, run.job.to) || table.entries().empty()) return;
    // Must come before new_page, or the new page would carry the previous security's title.
    sec = s;
    run.printer.new_page();
    // Latest first: the table holds a date's distributions before its price, so the price comes first here.
    const std::vector<PriceEntry>& entries = table.entries();
    // The test runs before the decrement, so three entries are visited as 2, 1, 0. A condition of
    // i >= 0 would never fail, as size_t has no negative values.
    for (size_t i = entries.size(); i-- > 0;) {
      // Leaving here also skips the summary lines of this security.
      if (!run.printer.print(price_entry_line(entries[i], table.figures()), 1)) return;
    }
    run.printer.print(price_summary(book, table.figures()), 3);
  });
  table.clear();
  run.printer.finish();
  return true;
}

bool BROKER_REP(ReportRun& run) {
  Book& book = run.book;
  // One pass over the securities in symbol order, grouped by the broker they name.
  std::unordered_map<std::string, std::vector<SecRec>> held;
  RecordFile<SecRec>& sec = book.data().sec;
  const Rc sec_rc = sec.scan([&](const SecRec& s, int64_t) {
    // No test for open shares here, unlike the portfolio report: securities that are sold out are
    // listed too.
    held[s.BROKER.str()].push_back(s);
    return true;
  });
  if (sec_rc == Rc::kError) {
    PROGRAM_STOP(book, kSecurityStop, sec.error());
    return true;
  }

  // While set, each new page repeats the broker's block under the title. It is null while the
  // block itself is being printed, as the block would otherwise appear twice on a page that starts
  // there.
  const BrkRec* listing = nullptr;  // the broker whose securities are being listed, after its first
  run.printer.set_header([&](int page) {
    PrintLine title;
    title.put(26, "Broker/Investment Company Report").put(78, fmt_page(page));
    std::vector<std::string> header{title.str()};
    if (listing) {
      const std::vector<std::string> block = broker_block(book, *listing);
      header.insert(header.end(), block.begin(), block.end());
    }
    return header;
  });
  run.printer.new_page();
  RecordFile<BrkRec>& brk = book.data().brk;
  const Rc brk_rc = brk.scan([&](const BrkRec& b, int64_t) {
    if (!run.printer.print(broker_block(book, b), 7)) return false;
    const auto found = held.find(b.NAME.str());
    if (found != held.end()) {
      for (const SecRec& s : found->second) {
        // Breaks instead of returning, so that `listing` is still reset below; the print at the
        // end then decides whether the scan goes on.
        if (!run.printer.print({account_line(s)}, 1)) break;
        listing = &b;
      }
      // Points at the record of the current callback, so it must not outlast it; a later page
      // would otherwise repeat this broker.
      listing = nullptr;
    }
    return run.printer.print({SET_LINE(book, 2)}, 1);
  });
  if (brk_rc == Rc::kError) {
    PROGRAM_STOP(book, kBrokerStop, brk.error());
    return true;
  }
  run.printer.finish();
  return true;
}

}  // namespace quorix
