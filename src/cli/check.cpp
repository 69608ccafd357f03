/*
 * Checks a book in stages and collects the findings in a report: lines tell what was looked at,
 * problems what was found. The files are first read through and counted, then text fields are held
 * against the forms' rule, then lots and splits are matched to securities, and last the filed
 * totals are compared with sums of the open lots. The later stages run only when the count could
 * read the files, and they depend on that.
 */
#include "cli/check.h"

#include <map>
#include <type_traits>

#include "book/state/checks.h"
#include "book/trades/maintenance.h"
#include "book/trades/purchases.h"
#include "cli/values.h"
#include "data/visible_text.h"

namespace quorix::cli {

namespace {

// Counting reads the file from end to end, which makes it the test of whether the file can be
// read. A failure goes into both lists: among the lines in place of the count, and among the
// problems, where it ends the check early.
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

// Tells at compile time which fields are text, so that check_texts can pass over dates and
// numbers, which have no view() or kWidth to ask for.
template <class T>
struct TextField : std::false_type {};
template <size_t N>
struct TextField<Str<N>> : std::true_type {};

// Each text field that a form could not have taken (a control character, bytes that are not UTF-8), as an
// import before the forms' rule applied to it could store it. The record is named by its first key field.
template <class R>
void check_texts(RecordFile<R>& file, const char* name, CheckReport& report) {
  file.scan([&](const R& r, int64_t pos) {
    std::string key;
    R::visit(r, [&](const FieldTag& tag, const auto& value) {
      using V = std::decay_t<decltype(value)>;
      if constexpr (TextField<V>::value) {
        // The first text field visited gives the name by which the record's problems are reported,
        // so it is taken before that field itself is checked.
        if (key.empty()) key = quoted_input(value.view());
        if (const Verdict v = check_entry_text(tag.name, value.view(), V::kWidth)) {
          report.problems.push_back(std::string(name) + " record " + std::to_string(pos) + " (" + key +
                                    "): " + v->field + " " + v->message);
        }
      }
    });
    return true;
  });
}

// The figures are compared as they are printed, so a reported difference is one the reader can see
// in the message.
void compare(CheckReport& report, const SecRec& filed, const char* what, const std::string& as_filed,
             const std::string& summed) {
  if (as_filed == summed) return;
  std::string p = visible_text(filed.SYMBOL.view());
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
  // The scans below ignore their result, so they need files known to be readable. With a security
  // file cut short by an error, sound lots would be reported as having no security.
  if (!report.problems.empty()) return report;
  check_texts(d.sec, "SECURITY", report);
  check_texts(d.prc, "PRC_HST", report);
  check_texts(d.opn, "OPEN", report);
  check_texts(d.cls, "CLOSE", report);
  check_texts(d.dis, "DISTR", report);
  check_texts(d.brk, "BROKER", report);
  report.lines.push_back("the text fields against what the forms take");

  // Ordered by symbol, so the problems with totals come out in that order whatever the order of
  // the scan. Should a symbol occur twice, emplace keeps the first record.
  std::map<Str<5>, SecRec> secs;
  d.sec.scan([&secs](const SecRec& s, int64_t) {
    secs.emplace(s.SYMBOL, s);
    return true;
  });
  d.opn.scan([&](const OpnRec& l, int64_t) {
    // Looked for separately because the comparison of totals starts from the securities and would
    // not meet a lot whose symbol has none.
    if (!secs.contains(l.SYMBOL)) {
      report.problems.push_back("an open lot of " + visible_text(l.SYMBOL.view()) + " bought on " +
                                iso_date(l.DATE) + " has no security");
    }
    return true;
  });
  d.cls.scan([&](const ClsRec& c, int64_t) {
    if (!secs.contains(c.SYMBOL)) {
      report.problems.push_back("a closed lot of " + visible_text(c.SYMBOL.view()) + " sold on " +
                                iso_date(c.DATE) + " has no security");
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
    // fix_totals gets a copy to fill in, so that the record as filed remains for the comparison.
    SecRec summed = filed;
    if (const Written summed_up = fix_totals(book, summed); !summed_up) {
      report.problems.push_back(visible_text(symbol.view()) +
                                ": its open lots cannot be read: " + summed_up.refused->message);
      // One security whose lots cannot be read does not keep the others from being compared.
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
