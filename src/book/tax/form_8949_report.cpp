// The Form 8949 report: the year's rows in Part I and Part II, box by box, each box with its totals. The
// report date of the job is the tax year (2025), as for the schedules.
#include <string>
#include <vector>

#include "book/reports/report_jobs.h"
#include "book/tax/form_8949.h"
#include "data/display_format.h"

namespace quorix {

namespace {

std::string at(int col, std::string_view text) {
  return PrintLine().put(col, text).str();
}

std::string amount(Money v, int width, SignStyle sign = SignStyle::kNone) {
  return format_number(v.units(), Money::kScale, width, 2, {.sign = sign});
}

const char* box_text(char box) {
  // The boxes pair up, A with D, B with E and C with F, since the part already tells short from
  // long term; C and F take the default.
  switch (box) {
    case 'A':
    case 'D':
      return "reported on Form 1099-B, basis reported to the IRS";
    case 'B':
    case 'E':
      return "reported on Form 1099-B, basis not reported to the IRS";
    default:
      return "not reported to you on Form 1099-B";
  }
}

std::vector<std::string> part_heading(const std::string& sep, bool short_term) {
  return {sep,
          short_term ? "Part I   Short-Term: capital assets held one year or less"
                     : "Part II  Long-Term: capital assets held more than one year",
          sep,
          PrintLine()
              .put(1, "(a)Description")
              .put(18, "(b)Date")
              .put(27, "(c)Date")
              .put(35, "(d)Proceeds")
              .put(50, "(e)Cost")
              .put(58, "(f)")
              .put(62, "(g)Adj.")
              .put(74, "(h)Gain")
              .str(),
          PrintLine()
              .put(18, "acquired")
              .put(27, "sold")
              .put(49, "or basis")
              .put(58, "Code")
              .put(63, "amount")
              .put(72, "or (loss)")
              .str(),
          sep};
}

struct BoxTotals {
  Money proceeds, cost, adjustment, gain;
  void add(const TaxRow& r) {
    proceeds += r.proceeds;
    cost += r.cost;
    adjustment += r.disallowed;
    gain += r.gain();
  }
};

// The line comes in by value, so the text a caller put on it is kept and the caller's own copy
// isn't changed. The fields adjoin: proceeds start at 35 with width 11, cost follows at 46, the
// code stands at 58, the adjustment takes 10 from 59 and the gain 12 from 69.
std::string figures(PrintLine l, Money proceeds, Money cost, const char* code, Money adjustment, Money gain) {
  l.put(35, amount(proceeds, 11)).put(46, amount(cost, 11)).put(58, code);
  l.put(59, amount(adjustment, 10)).put(69, amount(gain, 12, SignStyle::kParens));
  return l.str();
}

std::string detail_line(const Form8949Row& row) {
  const TaxRow& r = row.tax;
  PrintLine l;
  // The description is cut to 16 characters so that it ends before the date at column 18.
  l.put(1, row.description.substr(0, 16)).put(18, fmt_date(r.acquired)).put(27, fmt_date(r.sold));
  // A row that is no wash sale leaves code and adjustment blank instead of printing a zero.
  if (!r.wash) {
    l.put(35, amount(r.proceeds, 11)).put(46, amount(r.cost, 11));
    return l.put(69, amount(r.gain(), 12, SignStyle::kParens)).str();
  }
  return figures(l, r.proceeds, r.cost, "W", r.disallowed, r.gain());
}

}  // namespace

bool FORM_8949_REP(ReportRun& run) {
  Book& book = run.book;
  const int year = run.job.date;
  const std::string sep = SET_LINE(book, 2);
  // The header callback holds this by reference, so its value at the moment a page starts decides
  // what that page repeats.
  int part = 0;  // 1 or 2 inside a part: a new page repeats its heading
  run.printer.set_header([&](int) {
    PrintLine l1;
    l1.put(11, fmt_year(year)).put(16, "Form 8949: Sales and Dispositions of Capital Assets");
    l1.put(73, fmt_date(book.today()));
    std::vector<std::string> out = {
        l1.str(), at(7, "(Wash sales found in the closed lots and adjusted: code W, column (g))"), sep};
    if (part != 0) {
      const std::vector<std::string> h = part_heading(sep, part == 1);
      out.insert(out.end(), h.begin(), h.end());
    }
    return out;
  });
  if (run.progress) run.progress(kClosedRecordsProgress, Str<5>());
  const std::optional<Form8949> form = form_8949(book, year, run.job.no_1099b);
  // form_8949 has already stopped on the read failure, and no page has been started here yet.
  if (!form) return true;

  run.printer.new_page();
  size_t i = 0;
  for (const bool short_term : {true, false}) {
    run.printer.print(part_heading(sep, short_term), 6);
    // Set only after the heading is printed, so a page break brought on by the heading doesn't
    // print it twice.
    part = short_term ? 1 : 2;
    bool any = false;
    while (i < form->rows.size() && form->rows[i].tax.short_term == short_term) {
      const char box = form->rows[i].box;
      std::string line = "(";
      line += box;
      line += ") ";
      line += box_text(box);
      if (!run.printer.print({line}, 2)) return true;
      BoxTotals t;
      // The row that gave box matches it, so i moves forward at least once for each box and the
      // outer loop ends.
      for (; i < form->rows.size() && form->rows[i].box == box; ++i) {
        t.add(form->rows[i].tax);
        if (!run.printer.print_line(detail_line(form->rows[i]))) return true;
      }
      std::string label = "Totals, box ";
      label += box;
      const std::string dashes = PrintLine()
                                     .put(36, "----------")
                                     .put(47, "----------")
                                     .put(60, "---------")
                                     .put(70, "----------")
                                     .str();
      run.printer.print(
          {dashes, figures(PrintLine().put(1, label), t.proceeds, t.cost, "", t.adjustment, t.gain), ""}, 3);
      any = true;
    }
    if (!any) run.printer.print_line("No sales in this part");
    // A page started between the parts, or for the closing note, carries no part heading.
    part = 0;
  }
  if (form->pooled_wash) {
    run.printer.print({sep, "W on an SCAT or DCAT fund: the loss is disallowed but not added to the cost of",
                       "the fund's shares, which are one pool with one cost."});
  }
  run.printer.finish();
  return true;
}

}  // namespace quorix
