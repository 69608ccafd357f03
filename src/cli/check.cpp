#include "cli/check.h"

#include <map>

#include "book/maintenance.h"
#include "book/sell_methods.h"
#include "cli/values.h"

namespace quorix::cli {

namespace {

template <class R>
int64_t count_records(RecordFile<R>& file, const char* name, CheckReport& report) {
  int64_t n = 0;
  const Rc rc = file.scan([&n](const R&, int64_t) {
    ++n;
    return true;
  });
  std::string line = name;
  if (rc == Rc::kError) {
    line += ": cannot be read: ";
    line += file.error();
    report.problems.push_back(line);
  } else {
    line += ": ";
    line += std::to_string(n);
    line += n == 1 ? " record" : " records";
  }
  report.lines.push_back(line);
  return n;
}

void compare(CheckReport& report, const SecRec& filed, const char* what, const std::string& as_filed,
             const std::string& summed) {
  if (as_filed == summed) return;
  std::string p = filed.SYMBOL.str();
  p += ": ";
  p += what;
  p += " is ";
  p += as_filed;
  p += ", the open lots add up to ";
  p += summed;
  report.problems.push_back(p);
}

}  // namespace

CheckReport check_book(Book& book) {
  CheckReport report;
  DataFiles& d = book.data();
  count_records(d.sec, "SECURITY", report);
  count_records(d.prc, "PRC_HST", report);
  count_records(d.opn, "OPEN", report);
  count_records(d.cls, "CLOSE", report);
  count_records(d.dis, "DISTR", report);
  count_records(d.brk, "BROKER", report);
  count_records(d.spl, "SPLIT", report);
  if (!report.problems.empty()) return report;

  std::map<Str<5>, SecRec> secs;
  d.sec.scan([&secs](const SecRec& s, int64_t) {
    secs.emplace(s.SYMBOL, s);
    return true;
  });
  std::map<Str<5>, int> lots;
  d.opn.scan([&](const OpnRec& l, int64_t) {
    ++lots[l.SYMBOL];
    if (!secs.contains(l.SYMBOL)) {
      report.problems.push_back("an open lot of " + l.SYMBOL.str() + " bought on " + iso_date(l.DATE) +
                                " has no security");
    }
    return true;
  });
  d.cls.scan([&](const ClsRec& c, int64_t) {
    if (!secs.contains(c.SYMBOL)) {
      report.problems.push_back("a closed lot of " + c.SYMBOL.str() + " sold on " + iso_date(c.DATE) +
                                " has no security");
    }
    return true;
  });
  d.spl.scan([&](const SplRec& s, int64_t) {
    if (!secs.contains(s.SYMBOL)) {
      report.problems.push_back("a split of " + s.SYMBOL.str() + " dated " + iso_date(s.DATE) +
                                " has no security");
    }
    return true;
  });
  for (const auto& [symbol, filed] : secs) {
    SecRec summed = filed;
    book.last_stop.clear();
    if (!fix_totals(book, summed)) {
      report.problems.push_back(symbol.str() + ": its open lots cannot be read: " + book.last_stop);
      continue;
    }
    compare(report, filed, "the open shares", filed.OPN_SHARES.to_string(), summed.OPN_SHARES.to_string());
    compare(report, filed, "the open commission", filed.OPN_COMM.to_string(), summed.OPN_COMM.to_string());
    // Under an average-cost method each lot's cost is rounded to the cent on its own, so their sum may stand
    // a cent per lot from the running total.
    const int64_t slack = CAT_METHOD(filed.SELL_METHOD) ? lots[symbol] : 0;
    const int64_t off = filed.OPN_AMT.units() - summed.OPN_AMT.units();
    if (off > slack || -off > slack) {
      compare(report, filed, "the open amount", filed.OPN_AMT.to_string(), summed.OPN_AMT.to_string());
    }
  }
  std::string totals = "totals of ";
  totals += std::to_string(secs.size());
  totals += secs.size() == 1 ? " security" : " securities";
  totals += " against their open lots";
  report.lines.push_back(totals);
  return report;
}

}  // namespace quorix::cli
