#include "cli/check.h"

#include <map>

#include "book/maintenance.h"
#include "book/purchases.h"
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
  if (!report.problems.empty()) return report;

  std::map<Str<5>, SecRec> secs;
  d.sec.scan([&secs](const SecRec& s, int64_t) {
    secs.emplace(s.SYMBOL, s);
    return true;
  });
  d.opn.scan([&](const OpnRec& l, int64_t) {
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
  for (const auto& [symbol, filed] : secs) {
    SecRec summed = filed;
    book.last_stop.clear();
    if (!fix_totals(book, summed)) {
      report.problems.push_back(symbol.str() + ": its open lots cannot be read: " + book.last_stop);
      continue;
    }
    compare(report, filed, "the open shares", filed.OPN_SHARES.to_string(), summed.OPN_SHARES.to_string());
    compare(report, filed, "the open commission", filed.OPN_COMM.to_string(), summed.OPN_COMM.to_string());
    // After an average-cost fund's first sale its pool no longer holds the lots' own amounts; nothing in
    // the records tells what it should hold.
    if (lots_tell_open_amount(filed)) {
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
