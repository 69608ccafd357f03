// Schedule B and Schedule D of a tax year: worksheets laid out like the tax schedules, over every security
// that is not held in an IRA. The report date of the job is the tax year itself (2025), not a date.
#include "book/reports/tax_reports.h"

#include <optional>
#include <string>
#include <vector>

#include "book/reports/report_jobs.h"
#include "book/reports/report_parts.h"
#include "book/state/types.h"
#include "book/tax/form_8949.h"
#include "book/trades/securities.h"
#include "data/display_format.h"

namespace quorix {

Money whole_dollars(Money v) {
  const int64_t u = v.units();
  const int64_t magnitude = u < 0 ? -u : u;
  const int64_t whole = (magnitude + 50) / 100 * 100;
  return Money::from_units(u < 0 ? -whole : whole);
}

SchedDLot sched_d_lot(const ClsRec& lot) {
  SchedDLot f;
  f.cost = whole_dollars(lot.OPN_AMT + Money(lot.OPN_COMM) + Money(lot.COMM));
  f.result = lot.AMT - f.cost;
  f.net_sales = whole_dollars(lot.AMT - Money(lot.COMM));
  return f;
}

namespace {

// 1/1 and 12/31 of the tax year; both 0 for a year outside the dates the program keeps.
struct TaxYear {
  int year = 0;
  Date first = 0;
  Date last = 0;
  explicit TaxYear(int y) : year(y), first(make_date(y, 1, 1)), last(make_date(y, 12, 31)) {}
  bool valid() const { return first != 0 && last != 0; }
};

std::string at(int col, std::string_view text) {
  return PrintLine().put(col, text).str();
}

// The securities in symbol order that are not held in an IRA, until the printer is aborted.
template <class Each>
void each_taxed_security(ReportRun& run, Each&& each) {
  RecordFile<SecRec>& sec = run.book.data().sec;
  const Rc rc = sec.scan([&](const SecRec& s, int64_t) {
    if (s.IRA != Str<1>("Y")) each(s);
    return !run.printer.aborted();
  });
  if (rc == Rc::kError) PROGRAM_STOP(run.book, kSecurityStop, sec.error());
}

// A security's records of a log dated within the tax year, in key order, until each() returns false.
template <class R, class Each>
void each_in_year(ReportRun& run, RecordFile<R>& file, const char* prefix, const Str<5>& symbol,
                  const TaxYear& year, Each&& each) {
  if (!year.valid()) return;  // each_in_range would take from 0 as every date
  each_in_range(run.book, file, prefix, symbol, year.first, year.last, each);
}

// The three lines of a page header: the year at `year_col`, the title 5 further, today at 73, the warning.
std::vector<std::string> page_header(const Book& book, int year, int year_col, const char* title,
                                     const char* warning) {
  PrintLine l1;
  l1.put(year_col, fmt_year(year)).put(year_col + 5, title).put(73, fmt_date(book.today()));
  return {l1.str(), at(7, warning), SET_LINE(book, 2)};
}

void append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

// ---- Schedule B

std::vector<std::string> part2_heading(const std::string& sep) {
  const std::string sep71 = at(10, first_chars(sep, 71));
  return {"Part II",
          "Dividend",
          "Income",
          sep71,
          at(14, "Dividend Income                                       Amount"),
          sep71};
}

struct ScheduleB {
  Money line6, line7, line8;
};

std::vector<std::string> schedule_b_totals(const std::string& sep, const ScheduleB& b) {
  const auto line = [](const char* text, int col, Money v) {
    return PrintLine().put(1, text).put(col, fmt_whole9(v)).str();
  };
  return {at(63, first_chars(sep, 18)),
          line("6.       Add the amounts on line 5 .............................", 66, b.line6),
          line("7.       Capital gain distributions .............", 51, b.line7),
          line("8.       Non-taxable distributions ..............", 51, b.line8),
          line("9.       Add the amounts on lines 7 and 8 ......................", 66, b.line7 + b.line8),
          line("10.      Subtract line 9 from line 6. Enter on Form 1040 .......", 66,
               b.line6 - b.line8 - b.line7),
          sep};
}

// ---- Schedule D

enum class Section { kNone, kShort, kLong };

std::vector<std::string> part_heading(const std::string& sep, Section s) {
  const bool st = s == Section::kShort;
  return {sep,
          st ? "Part I  Short-Term Capital Gains and Losses - Assets Held One Year or Less"
             : "Part II Long-Term Capital Gains and Losses - Assets Held More Than One Year",
          sep,
          "(a)Desc                   (b)Date   (c)Date  (d)Sales (e)Cost   (f)LOSS  (g)GAIN",
          at(27, "acquired    sold      price  or basis"),
          sep,
          st ? "2a Stocks, Bonds, Other Securities. Include Form 1099-B and 1099-S Transactions."
             : "9a Stocks, Bonds, Other Securities. Include Form 1099-B and 1099-S Transactions.",
          sep};
}

struct SectionTotals {
  Money sales, loss, gain;
  Money net() const { return gain + loss; }
};

// What the detail line of a sale shows: its security's name (an index into the names kept) and figures.
struct YearLot {
  size_t name = 0;
  Date opened = 0;
  Date sold = 0;
  Money amount;
  SchedDLot f;
};

YearLot year_lot(size_t name, const ClsRec& c) {
  return {name, c.OPN_DATE, c.DATE, c.AMT, sched_d_lot(c)};
}

// One sale's detail line, into the section totals; false once the printer was aborted.
bool list_lot(ReportRun& run, SectionTotals& t, const std::string& name, const YearLot& y) {
  const Money loss = y.f.result < Money() ? y.f.result : Money();
  const Money gain = y.f.result < Money() ? Money() : y.f.result;
  t.sales += y.f.net_sales;
  t.loss += loss;
  t.gain += gain;
  PrintLine l;
  l.put(1, name).put(27, fmt_date(y.opened)).put(37, fmt_date(y.sold));
  l.put(47, fmt_whole7(y.amount)).put(56, fmt_whole7(y.f.cost));
  l.put(65, fmt_whole7(loss, Zero::kBlank)).put(74, fmt_whole7(gain, Zero::kBlank));
  return run.printer.print_line(l.str(), 1);
}

// The sales Part II lists, kept from Part I's reading, with the names of their securities.
struct LongTerm {
  std::vector<std::string> names;
  std::vector<YearLot> lots;
};

// Part I's list: the year's sales whose ST_FLAG is not "N". The year's sales are read once: those Part II
// takes (ST_FLAG not "Y") are kept for it, in the same order, and the securities that sold are noted in
// `sellers` for the wash-sale question.
SectionTotals list_short_term(ReportRun& run, const TaxYear& year, LongTerm& long_term,
                              std::vector<YearSeller>& sellers) {
  SectionTotals t;
  each_taxed_security(run, [&](const SecRec& s) {
    bool named = false;  // the security's name is among long_term.names
    bool sold = false;   // the security is the last of sellers
    each_in_year(run, run.book.data().cls, "Close : ", s.SYMBOL, year, [&](const ClsRec& c) {
      if (!sold) sellers.push_back({s.SYMBOL, false});
      sold = true;
      sellers.back().loss = sellers.back().loss || sold_at_a_loss(c);
      const YearLot y = year_lot(long_term.names.size() - (named ? 1 : 0), c);
      if (c.ST_FLAG != Str<1>("Y")) {
        if (!named) long_term.names.push_back(s.NAME.str());
        named = true;
        long_term.lots.push_back(y);
      }
      return c.ST_FLAG == Str<1>("N") || list_lot(run, t, s.NAME.str(), y);
    });
  });
  return t;
}

SectionTotals list_long_term(ReportRun& run, const LongTerm& long_term) {
  SectionTotals t;
  for (const YearLot& y : long_term.lots) {
    if (!list_lot(run, t, long_term.names[y.name], y)) break;
  }
  return t;
}

// "... (" loss ")" gain: the (f) and (g) sums of line 7 or 16.
std::string sums_line(const char* text, Money loss, Money gain) {
  return PrintLine().put(1, text).put(60, fmt_whole9(loss)).put(69, ")").put(71, fmt_whole9(gain)).str();
}

std::string net_line(int col, const char* text, Money net) {
  return PrintLine().put(col, text).put(70, fmt_whole11(net)).str();
}

std::vector<std::string> part1_totals(const std::string& sep, const SectionTotals& t) {
  return {
      "2b Amounts from Schedule D-1, line 2b ........      0",
      PrintLine().put(1, "2c Total of All Sales Price Amounts.  .....").put(45, fmt_whole9(t.sales)).str(),
      "2d Other Transactions",
      sep,
      sep,
      "3 Short-term gain from sale or exchange of your home from Form 2119 ..        0",
      "4 Short-term gain from installment sales from Form 6252 ..............        0",
      "5 Net short-term gain (loss) from partnerships ...........         0          0",
      "6 Short-term capital loss carryover ......................         0  .........",
      sums_line("7 Add lines 2a,2b,2d, and 3 through 6, (f) and (g) .......(", t.loss, t.gain),
      net_line(1, "8 Net short-term gain or loss. .....................................", t.net())};
}

std::vector<std::string> part2_totals(const std::string& sep, const SectionTotals& t, Money distributions) {
  return {
      "9b Amounts from Schedule D-1, line 9b .....         0",
      PrintLine().put(1, "9c Total of All Sales Price Amounts   .....").put(45, fmt_whole9(t.sales)).str(),
      "9d Other Transactions",
      sep,
      "10 Long-term gain from sale or exchange of your home from Form 2119 .         0",
      "11 Long-term gain from installment sales from Form 6252 .............         0",
      "12 Net long-term gain (loss) from partnerships .............       0          0",
      PrintLine()
          .put(1, "13 Capital gains distributions (from Schedule B, line 7) ............")
          .put(71, fmt_whole9(distributions))
          .str(),
      "14 Gain from form 4797 ..............................................         0",
      "15 Long-term capital loss carryover ........................       0 ..........",
      sums_line("16 Add lines 9a,9b,9d, and 10 through 15, (f) and (g) ... (", t.loss,
                t.gain + distributions),
      net_line(1, "17 Net long-term gain or loss  .....................................",
               t.net() + distributions)};
}

std::vector<std::string> part3(const std::string& sep, Money combined) {
  return {sep,
          "Part III Summary of Parts I and II",
          sep,
          "18 Combine lines 8 and 17. If the result is a gain, stop here and enter the",
          net_line(4, "gain on Form 1040 ..............................................", combined),
          "19 If line 18 is a loss, enter here and on Form 1040 the smaller of:",
          at(4, "a The loss on line 18; or"),
          at(4, "b ($3000) or, if married, filing separately, ($1500) ...........  (         )")};
}

}  // namespace

bool SCHED_B_REP(ReportRun& run) {
  Book& book = run.book;
  const TaxYear year(run.job.date);
  const std::string sep = SET_LINE(book, 2);
  const std::vector<std::string> heading = part2_heading(sep);
  bool listing = false;  // while the securities are listed, a new page repeats the Part II heading
  run.printer.set_header([&](int) {
    std::vector<std::string> out =
        page_header(book, year.year, 19, "Schedule B, Part II: Dividend Income",
                    "(DO NOT SUBMIT! This form only approximates Schedule B from 1990)");
    if (listing) append(out, heading);
    return out;
  });
  if (run.progress) run.progress({"Processing Distribution Records", 26, 0}, Str<5>());

  ScheduleB b;
  run.printer.new_page();
  run.printer.print(heading, 6);
  listing = true;
  each_taxed_security(run, [&](const SecRec& s) {
    Money total, cap_gains, non_taxable;
    std::optional<bool> taxable;  // the security type's flag, looked up once
    const auto is_taxable = [&] {
      if (!taxable) taxable = TAXABLE(book, s.TYPE);
      return *taxable;
    };
    each_in_year(run, book.data().dis, "Distr : ", s.SYMBOL, year, [&](const DisRec& d) {
      if (d.TYPE == Str<4>("DIV")) {
        total += d.AMT;
        if (!is_taxable()) non_taxable += d.AMT;
      } else if (d.TYPE == Str<4>("STCG") || d.TYPE == Str<4>("LTCG")) {
        total += d.AMT;
        cap_gains += d.AMT;
      }
      return true;
    });
    if (total <= Money()) return;
    PrintLine l;
    l.put(1, "5.").put(10, s.NAME.str());
    if (!is_taxable()) l.put(37, "(Non-Taxable)");
    l.put(66, fmt_whole9(whole_dollars(total)));
    if (!run.printer.print({l.str()}, 6)) return;
    b.line6 += whole_dollars(total);
    b.line7 += whole_dollars(cap_gains);
    b.line8 += whole_dollars(non_taxable);
  });
  listing = false;
  run.printer.print(schedule_b_totals(sep, b), 7);
  // Schedule D prints what was counted, also after an ESC: never a figure left from an earlier run.
  run.state.cap_gain_dist = b.line7;
  run.printer.finish();
  return true;
}

bool SCHED_D_REP(ReportRun& run) {
  Book& book = run.book;
  const TaxYear year(run.job.date);
  const Money distributions = run.state.cap_gain_dist;
  const std::string sep = SET_LINE(book, 2);
  Section section = Section::kNone;  // inside a part, a new page repeats the part's heading
  run.printer.set_header([&](int) {
    std::vector<std::string> out =
        page_header(book, year.year, 11, "Schedule D, Parts I,II,&III: Capital Gains and Losses",
                    "(DO NOT SUBMIT! This form only approximates Schedule D from 1990)");
    if (section != Section::kNone) append(out, part_heading(sep, section));
    return out;
  });
  if (run.progress) run.progress(kClosedRecordsProgress, Str<5>());

  run.printer.new_page();
  run.printer.print({"1 Enter the total sales of stocks, bonds, other securities, and real estate",
                     at(3, "transactions reported to you on forms 1099-B and 1099-S. If this total is"),
                     at(3, "not the same as the total of lines 2c and 9c, column (d), attach a"),
                     at(3, "statement explaining the difference .............................."), sep},
                    5);
  run.printer.print(part_heading(sep, Section::kShort), 8);
  section = Section::kShort;
  LongTerm long_term;
  std::vector<YearSeller> sellers;
  const SectionTotals st = list_short_term(run, year, long_term, sellers);
  run.printer.print(part1_totals(sep, st), 11);
  section = Section::kNone;

  run.printer.print(part_heading(sep, Section::kLong), 8);
  section = Section::kLong;
  const SectionTotals lt = list_long_term(run, long_term);
  run.printer.print(part2_totals(sep, lt, distributions), 12);
  section = Section::kNone;

  run.printer.print(part3(sep, st.net() + lt.net() + distributions), 8);
  // The worksheet is not adjusted for wash sales; Form 8949 is.
  if (!run.printer.aborted() && year_has_wash_sales(book, year.year, sellers).value_or(false)) {
    run.printer.print({sep, "Some sales of the year are wash sales: Form 8949 carries the adjusted figures,",
                       "which are the ones to file."});
  }
  run.printer.finish();
  return true;
}

}  // namespace quorix
