/*
 * Works out one security's summary figures and prints two reports from the book: a listing of open
 * holdings and a summary with a page per security. PORT_REP sends the securities with open shares
 * through list_all or list_by_broker, which print a group for each and sum into a Holdings that
 * becomes the total line. SUMMARY_REP walks the tagged securities, turns their totals into figures
 * with summary_figures, adds both to a GrandTotals and prints a page, closing with the sums when
 * more than one page came out. Text is placed by column in a PrintLine and handed to run.printer.
 */
#include "book/reports/holdings_reports.h"

#include <map>
#include <string>
#include <vector>

#include "book/figures/calc.h"
#include "book/figures/portfolio.h"
#include "book/prices/prices.h"
#include "book/reports/report_jobs.h"
#include "book/reports/report_parts.h"
#include "book/state/checks.h"
#include "book/state/types.h"
#include "book/trades/brokers.h"
#include "book/trades/distributions.h"
#include "book/trades/securities.h"
#include "data/display_format.h"

namespace quorix {

// The price is found first because the values and open gains are worked out from it. The total and
// short-term sides go through the same formulas with their own members of `tot`, so a change to
// one side has to be made on the other too.
SummaryFigures summary_figures(Book& book, const SecRec& sec, const SecTot& tot) {
  const OpnTot& o = tot.opn;
  const ClsTot& c = tot.cls;
  SummaryFigures f;
  // MAX_DATE with kOnOrBefore asks for the newest price on file, whatever date range `tot` was
  // summed over.
  f.price = GET_PRICE(book, sec.SYMBOL, MAX_DATE(), kOnOrBefore);
  f.yield = CALC_YIELD(f.price.to_double(), sec.DIV_PER_YEAR, GET_LAST_DIV(book, sec.SYMBOL).to_double());
  // The averages divide the amount alone; commission is kept apart in its own member.
  f.open_avg = average(o.AMT, o.SHARES);
  f.st_open_avg = average(o.ST_AMT, o.ST_SHARES);
  // Rounded here, so that later sums add up the amounts as printed: 3 shares at 12.346 make
  // 37.038, kept as 37.04.
  f.value = round2(f.price.to_double() * o.SHARES.to_double());
  f.st_value = round2(f.price.to_double() * o.ST_SHARES.to_double());
  // CALC_OGAIN at the price just found.
  f.open_gain = open_gain_at(f.price, o.SHARES, o.AMT, o.COMM);
  f.st_open_gain = open_gain_at(f.price, o.ST_SHARES, o.ST_AMT, o.ST_COMM);
  f.open_pct = percent_of(f.open_gain, o.AMT);
  f.st_open_pct = percent_of(f.st_open_gain, o.ST_AMT);
  f.sold_avg = average(c.AMT, c.SHARES);
  f.st_sold_avg = average(c.ST_AMT, c.ST_SHARES);
  f.sold_gain = CALC_CGAIN(c.AMT, c.OPN_AMT, c.COMM, c.OPN_COMM);
  f.st_sold_gain = CALC_CGAIN(c.ST_AMT, c.ST_OPN_AMT, c.ST_COMM, c.ST_OPN_COMM);
  f.sold_pct = percent_of(f.sold_gain, c.OPN_AMT);
  f.st_sold_pct = percent_of(f.st_sold_gain, c.ST_OPN_AMT);
  // Has to be set before CALC_TOT_RET reads it below: 0.50 of gain distributions and 1.20 of
  // dividends a share give 1.70.
  f.distr_per_share = tot.dis.GAIN_DIST_PER_SHARE + tot.dis.DIV_PER_SHARE;
  f.total_return =
      CALC_TOT_RET(tot.begin_price.to_double(), tot.end_price.to_double(), f.distr_per_share.to_double());
  return f;
}

namespace {

// ---- portfolio

// The value, cost and commission of the securities listed so far.
struct Holdings {
  Money value, amount, comm;

  // The value comes from the figures just worked out, the cost and commission from the security
  // record itself.
  void add(const SecRec& s, const SecFigures& f) {
    value += f.value;
    amount += s.OPN_AMT;
    comm += s.OPN_COMM;
  }
  // Folds a broker's finished subtotal into the total, so its securities need not be added a
  // second time.
  void add(const Holdings& h) {
    value += h.value;
    amount += h.amount;
    comm += h.comm;
  }
  // Commission counts as cost: a value of 1200 against an amount of 1000 and a commission of 15
  // leaves 185. sum_line sets that against the amount alone, which gives 18.5 percent.
  Money gain() const { return value - amount - comm; }
};

// "Gain:" only above 0.
std::string gain_label(Money gain) {
  std::string label = line_word(gain);
  label += ':';
  return label;
}

// Four lines of text and a blank one that parts the groups; list_security passes 4 as the count,
// leaving the blank out.
std::vector<std::string> security_group(const SecRec& s, const SecFigures& f) {
  PrintLine l1, l2, l3, l4;
  l1.put(3, "Symbol:").put(10, s.SYMBOL.str()).put(16, GET_SEC_NM(s));
  l1.put(48, "Price:").put(54, fmt_price(f.price)).put(66, "on").put(69, fmt_date(f.price_date));
  l2.put(5, "Account Number:").put(20, s.ACCT_NO.str());
  l3.put(5, "Shares:").put(12, fmt_shares(s.OPN_SHARES)).put(32, "Yield:").put(38, fmt_percent6(f.yield));
  l3.put(44, "%         Avg Price:").put(64, fmt_price(f.avg_price));
  l4.put(5, "Value :").put(12, fmt_money13(f.value)).put(32, gain_label(f.gain));
  l4.put(37, fmt_signed_money14(f.gain)).put(54, fmt_percent(f.gain_pct)).put(61, "%");
  return {l1.str(), l2.str(), l3.str(), l4.str(), ""};
}

// Where a sum line puts its pieces: the caption at column 1, then the value, the second caption, the gain
// label, the gain, the percent and its "%".
struct SumColumns {
  const char* caption;
  int value;
  const char* second;
  int second_col, label, gain, pct, sign;
};
// sum_line serves both layouts. The longer subtotal caption pushes the pieces to the right, so its
// value starts at 17 instead of 13; lengthening a caption means moving the columns after it.
constexpr SumColumns kSubtotal{"Subtotal Value:", 17, "Subtotal", 39, 48, 53, 68, 75};
constexpr SumColumns kTotal{"Total Value:", 13, "Total", 37, 43, 48, 64, 71};

std::string sum_line(const SumColumns& c, const Holdings& h) {
  const Money gain = h.gain();
  PrintLine l;
  l.put(1, c.caption).put(c.value, fmt_money13(h.value)).put(c.second_col, c.second);
  l.put(c.label, gain_label(gain)).put(c.gain, fmt_signed_money14(gain));
  l.put(c.pct, fmt_percent(percent_of(gain, h.amount))).put(c.sign, "%");
  return l.str();
}

// The group of a security with open shares, added to `sum`; false once aborted.
bool list_security(ReportRun& run, const SecRec& s, Holdings& sum) {
  // Counted before it is printed, so the sum already holds this security when print answers false.
  const SecFigures f = security_figures(run.book, s);
  sum.add(s, f);
  return run.printer.print(security_group(s, f), 4);
}

// Strictly above zero: a security whose shares are all sold stays out of both listings.
bool holds_shares(const SecRec& s) {
  return s.OPN_SHARES > Shares();
}

// Acts on kError alone; any other result of a scan, such as one ended early by its callback,
// passes without a message.
void stop_on_error(Book& book, Rc rc, const char* prefix, const std::string& error) {
  if (rc == Rc::kError) PROGRAM_STOP(book, prefix, error);
}

// Every security with open shares in symbol order.
void list_all(ReportRun& run, Holdings& total) {
  // A security without open shares answers true, which skips it and keeps the scan going; only a
  // false from list_security ends it.
  RecordFile<SecRec>& sec = run.book.data().sec;
  const Rc rc =
      sec.scan([&](const SecRec& s, int64_t) { return !holds_shares(s) || list_security(run, s, total); });
  stop_on_error(run.book, rc, kSecurityStop, sec.error());
}

// The brokers in name order, each with its securities (one pass over the securities, kept by broker name)
// and a subtotal when they are worth something. Securities of a broker that is not filed are left out.
void list_by_broker(ReportRun& run, Holdings& total) {
  Book& book = run.book;
  // The map is only looked up by name, so the order of the brokers comes from the broker scan
  // below, while each vector keeps its securities in the order they were scanned. The records are
  // copied because they are used after this scan is over.
  std::map<Str<30>, std::vector<SecRec>> held;
  RecordFile<SecRec>& sec = book.data().sec;
  const Rc sec_rc = sec.scan([&](const SecRec& s, int64_t) {
    if (holds_shares(s)) held[s.BROKER].push_back(s);
    return true;
  });
  stop_on_error(book, sec_rc, kSecurityStop, sec.error());
  // Going on would list a partly filled map as if it were complete.
  if (sec_rc == Rc::kError) return;

  RecordFile<BrkRec>& brk = book.data().brk;
  const Rc brk_rc = brk.scan([&](const BrkRec& b, int64_t) {
    // A broker without open holdings is passed over before its heading is built.
    const auto it = held.find(b.NAME);
    if (it == held.end()) return true;
    PrintLine head;
    head.put(1, "Broker/Investment Company:").put(27, b.NAME.str());
    // The count of 6 is the two lines given here plus the four text lines of the first security's
    // group.
    if (!run.printer.print({SET_LINE(book, 2), head.str()}, 6)) return false;
    Holdings sub;
    for (const SecRec& s : it->second) {
      if (!list_security(run, s, sub)) return false;
    }
    // Reached only when the broker's whole list went through; a false from list_security leaves
    // before this point.
    total.add(sub);
    // A subtotal worth nothing is left out, and the true from the first test lets the scan go on
    // to the next broker.
    return sub.value.units() == 0 || run.printer.print({"", sum_line(kSubtotal, sub)}, 2);
  });
  stop_on_error(book, brk_rc, kBrokerStop, brk.error());
}

// ---- summary

constexpr int kShortSide = 37;  // the short-term column lies this far right of the total column

// A line of the summary pages: the total side at a column and the short-term side kShortSide further.
class Sides {
 public:
  // both(22, ...) writes at columns 22 and 59. Callers give only the left column, which keeps the
  // two sides aligned.
  Sides& both(int col, const std::string& all, const std::string& st) {
    line_.put(col, all).put(col + kShortSide, st);
    return *this;
  }
  // For lines whose sides differ or that have no short-term figure; the column is absolute, so the
  // right side's column 3 is written as 40.
  Sides& at(int col, const std::string& text) {
    line_.put(col, text);
    return *this;
  }
  std::string str() const { return line_.str(); }

 private:
  PrintLine line_;
};

// The 34 strokes fill columns 3 to 36 and 40 to 73, leaving a gap of three between the sides.
std::string separators(const Book& book) {
  const std::string one = book.settings.line_draw ? "\u2500" : "-";
  std::string s;
  for (int i = 0; i < 34; ++i) s += one;
  return Sides().both(3, s, s).str();
}

// Each side picks its word from its own gain, as the total can be a gain while the short-term part
// is a loss. The colon has a fixed column, so the length of the word does not shift it.
std::string gain_row(Money gain, Money st_gain) {
  return Sides()
      .both(10, total_word(gain), total_word(st_gain))
      .both(20, ":", ":")
      .both(21, fmt_signed_money14(gain), fmt_signed_money14(st_gain))
      .str();
}

// `st_zero` governs the short-term percentage only; the total side keeps the default treatment of
// zero. The open block of the grand totals passes kBlank.
std::string pct_row(Money gain, double pct, Money st_gain, double st_pct, Zero st_zero = Zero::kShown) {
  return Sides()
      .both(10, total_pct_word(gain), total_pct_word(st_gain))
      .both(20, ":", ":")
      .both(28, fmt_percent(pct), fmt_percent(st_pct, st_zero))
      .both(35, "%", "%")
      .str();
}

// A caption on both sides and a pair of figures at `col`.
std::string figure_row(const char* caption, int col, const std::string& all, const std::string& st) {
  return Sides().both(10, caption, caption).both(col, all, st).str();
}

// Builds the page as 31 lines whose order in the returned list is their order on paper. l30 and
// l31 are filled early but come out as the thirtieth and thirty-first.
std::vector<std::string> security_page(ReportRun& run, const SecRec& s, const SecTot& t,
                                       const SummaryFigures& f, int page) {
  Book& book = run.book;
  const OpnTot& o = t.opn;
  const ClsTot& c = t.cls;
  const DisTot& d = t.dis;
  PrintLine l1, l2, l3, l30, l31;
  // The page feeds the paper itself, since SUMMARY_REP sets no printer header. The first page goes
  // without, and the text begins at column 2 because column 1 belongs to the form feed.
  if (page > 1) l1.put(1, "\f");
  l1.put(2, "Symbol :").put(11, s.SYMBOL.str()).put(17, s.NAME.str()).put(45, "For");
  put_range_dates(l1, 49, run.job, book.today());
  l1.put(78, fmt_page(page));
  l2.put(3, "Type :").put(10, GET_STY_DESC(book, s.TYPE).str()).put(41, "Account Number :");
  l2.put(58, s.ACCT_NO.str());
  l3.put(3, "Current Price :").put(18, fmt_price(f.price)).put(41, "Current Yield :");
  l3.put(56, fmt_percent6(f.yield)).put(62, "%");
  l30.put(1, "Price : Begin Price :").put(22, fmt_price(t.begin_price)).put(37, "End Price    :");
  l30.put(51, fmt_price(t.end_price));
  l31.put(9, "Distr/Share :").put(22, fmt_price(f.distr_per_share)).put(37, "Total Return :");
  l31.put(51, fmt_percent(f.total_return)).put(58, "%");
  const std::string sep = separators(book);
  return {
      l1.str(),
      l2.str(),
      l3.str(),
      SET_LINE(book, 1),
      Sides().both(3, "Total", "Short Term").str(),
      sep,
      Sides()
          .both(3, "Open : Shares    :", "Open : Shares    :")
          .both(25, fmt_shares(o.SHARES), fmt_shares(o.ST_SHARES))
          .str(),
      figure_row("Avg Price :", 26, fmt_price(f.open_avg), fmt_price(f.st_open_avg)),
      figure_row("Amount    :", 22, fmt_money13(o.AMT), fmt_money13(o.ST_AMT)),
      figure_row("Commission:", 24, fmt_money11(o.COMM), fmt_money11(o.ST_COMM)),
      figure_row("Value     :", 22, fmt_money13(f.value), fmt_money13(f.st_value)),
      gain_row(f.open_gain, f.st_open_gain),
      pct_row(f.open_gain, f.open_pct, f.st_open_gain, f.st_open_pct),
      sep,
      Sides()
          .both(3, "Sold : Shares    :", "Sold : Shares    :")
          .both(25, fmt_shares(c.SHARES), fmt_shares(c.ST_SHARES))
          .str(),
      figure_row("Avg Price :", 26, fmt_price(f.sold_avg), fmt_price(f.st_sold_avg)),
      figure_row("Amount    :", 22, fmt_money13(c.AMT), fmt_money13(c.ST_AMT)),
      figure_row("Commission:", 24, fmt_money11(c.COMM), fmt_money11(c.ST_COMM)),
      figure_row("Open Amt  :", 22, fmt_money13(c.OPN_AMT), fmt_money13(c.ST_OPN_AMT)),
      figure_row("Open Comm :", 24, fmt_money11(c.OPN_COMM), fmt_money11(c.ST_OPN_COMM)),
      gain_row(f.sold_gain, f.st_sold_gain),
      pct_row(f.sold_gain, f.sold_pct, f.st_sold_gain, f.st_sold_pct),
      sep,
      Sides().at(3, "Distr: Dividends :").at(22, fmt_money13(d.DIV_AMT)).at(40, "Distr:").str(),
      Sides().at(10, "Div/Share :").at(26, fmt_price(d.DIV_PER_SHARE)).str(),
      figure_row("Cap Gains :", 22, fmt_money13(d.GAIN_DIST_AMT), fmt_money14(d.ST_GAIN_DIST_AMT)),
      figure_row("CG/Share  :", 26, fmt_price(d.GAIN_DIST_PER_SHARE), fmt_price(d.ST_GAIN_DIST_PER_SHARE)),
      Sides().at(10, "Fees      :").at(24, fmt_money11(d.FEE_AMT)).str(),
      SET_LINE(book, 1),
      l30.str(),
      l31.str(),
  };
}

// The sums of the grand-totals page over the securities printed.
struct GrandTotals {
  // Shares of different securities do not add up to anything meaningful, so only money is summed.
  OpnTot opn;  // SHARES and ST_SHARES unused
  Money value, st_value;
  ClsTot cls;  // SHARES and ST_SHARES unused
  DisTot dis;  // the amounts only

  // Open and sold amounts come from the totals, the values from the figures, where they are
  // already rounded to the cent. Per-share figures and percentages are not summed;
  // grand_totals_page works its percentages out afresh.
  void add(const SecTot& t, const SummaryFigures& f) {
    opn.AMT += t.opn.AMT;
    opn.COMM += t.opn.COMM;
    opn.ST_AMT += t.opn.ST_AMT;
    opn.ST_COMM += t.opn.ST_COMM;
    value += f.value;
    st_value += f.st_value;
    cls.AMT += t.cls.AMT;
    cls.COMM += t.cls.COMM;
    cls.OPN_AMT += t.cls.OPN_AMT;
    cls.OPN_COMM += t.cls.OPN_COMM;
    cls.ST_AMT += t.cls.ST_AMT;
    cls.ST_COMM += t.cls.ST_COMM;
    cls.ST_OPN_AMT += t.cls.ST_OPN_AMT;
    cls.ST_OPN_COMM += t.cls.ST_OPN_COMM;
    dis.DIV_AMT += t.dis.DIV_AMT;
    dis.GAIN_DIST_AMT += t.dis.GAIN_DIST_AMT;
    dis.ST_GAIN_DIST_AMT += t.dis.ST_GAIN_DIST_AMT;
    dis.FEE_AMT += t.dis.FEE_AMT;
  }
};

// Percentages are taken from the sums, not averaged over the securities: 10 percent on 100 and 20
// percent on 900 make 190 on 1000, which is 19 percent and not 15.
std::vector<std::string> grand_totals_page(ReportRun& run, const GrandTotals& g, int page) {
  Book& book = run.book;
  const OpnTot& o = g.opn;
  const ClsTot& c = g.cls;
  PrintLine l1;
  // The form feed needs no test here, because this page is printed only after at least two others.
  l1.put(1, "\f").put(37, "Grand Totals   For");
  put_range_dates(l1, 56, run.job, book.today());
  l1.put(78, fmt_page(page));  // within the 80 columns, as on every other page
  // Values of 5000 against amounts of 4500 and commissions of 50 give 450, shown below as 10
  // percent of the 4500.
  const Money open_gain = g.value - o.AMT - o.COMM;
  const Money st_open_gain = g.st_value - o.ST_AMT - o.ST_COMM;
  // The sold gain's percentage is of the sale amount here, not of the purchase amount.
  const Money sold_gain = CALC_CGAIN(c.AMT, c.OPN_AMT, c.COMM, c.OPN_COMM);
  const Money st_sold_gain = CALC_CGAIN(c.ST_AMT, c.ST_OPN_AMT, c.ST_COMM, c.ST_OPN_COMM);
  const std::string sep = separators(book);
  return {
      l1.str(),
      SET_LINE(book, 1),
      Sides().both(3, "Total", "Short Term").str(),
      sep,
      Sides()
          .both(3, "Open : Amount    :", "Open : Amount    :")
          .both(22, fmt_money13(o.AMT), fmt_money13(o.ST_AMT))
          .str(),
      figure_row("Commission:", 24, fmt_money11(o.COMM), fmt_money11(o.ST_COMM)),
      figure_row("Value     :", 22, fmt_money13(g.value), fmt_money13(g.st_value)),
      gain_row(open_gain, st_open_gain),
      pct_row(open_gain, percent_of(open_gain, o.AMT), st_open_gain, percent_of(st_open_gain, o.ST_AMT),
              Zero::kBlank),
      sep,
      Sides()
          .both(3, "Sold : Amount    :", "Sold : Amount    :")
          .both(22, fmt_money13(c.AMT), fmt_money13(c.ST_AMT))
          .str(),
      figure_row("Commission:", 24, fmt_money11(c.COMM), fmt_money11(c.ST_COMM)),
      figure_row("Open Amt  :", 22, fmt_money13(c.OPN_AMT), fmt_money13(c.ST_OPN_AMT)),
      figure_row("Open Comm :", 24, fmt_money11(c.OPN_COMM), fmt_money11(c.ST_OPN_COMM)),
      gain_row(sold_gain, st_sold_gain),
      pct_row(sold_gain, percent_of(sold_gain, c.AMT), st_sold_gain, percent_of(st_sold_gain, c.ST_AMT)),
      sep,
      Sides().at(3, "Distr: Dividends :").at(22, fmt_money13(g.dis.DIV_AMT)).at(40, "Distr:").str(),
      figure_row("Cap Gains :", 22, fmt_money13(g.dis.GAIN_DIST_AMT), fmt_money13(g.dis.ST_GAIN_DIST_AMT)),
      Sides().at(10, "Fees      :").at(22, fmt_money13(g.dis.FEE_AMT)).str(),
      SET_LINE(book, 1),
  };
}

}  // namespace

// Returns true even when the listing was aborted or a scan failed, because the callers in
// report_jobs.cpp read false as a report that is not available.
bool PORT_REP(ReportRun& run) {
  Book& book = run.book;
  // The report date is the as-of date of the job; the header shows today's.
  run.printer.set_header([&book](int page) {
    PrintLine l;
    l.put(26, "Portfolio Summary for").put(48, fmt_date(book.today())).put(78, fmt_page(page));
    return std::vector<std::string>{l.str(), SET_LINE(book, 1)};
  });
  // The header has to be in place before this opens the first page.
  run.printer.new_page();
  Holdings total;
  if (run.job.subtotal) {
    list_by_broker(run, total);
  } else {
    list_all(run, total);
  }
  // Printed for both kinds of listing, also when no security qualified; the sums are then zero.
  run.printer.print({SET_LINE(book, 2), sum_line(kTotal, total)}, 2);
  run.printer.finish();
  return true;
}

bool SUMMARY_REP(ReportRun& run) {
  Book& book = run.book;
  // Pages have no check and no printer header: each security is one page that marks itself.
  const ReportProgress no_progress;
  // ReportRun holds references, so `quiet` works on the same printer, job and state as `run`, and
  // no_progress has to be a named object that lives as long as it does.
  ReportRun quiet{book, run.printer, run.job, run.state, no_progress};
  // A job whose device was not chosen prints the totals on show, so the paper agrees with the
  // screen. They belong to one security but are used for whichever the walk delivers, so that one
  // must be the only one tagged. Without them the totals are worked out over the job's dates.
  const SecTot* shown = !run.job.device_chosen ? run.state.summary : nullptr;
  GrandTotals grand;
  int page = 1;
  int printed = 0;
  each_tagged(quiet, {"", 0, 0}, [&](const SecRec& s) {
    const SecTot t = shown ? *shown : SEC_TOTALS(book, s.SYMBOL, run.job.from, run.job.to);
    const SummaryFigures f = summary_figures(book, s, t);
    grand.add(t, f);
    if (!run.printer.print_unchecked(security_page(run, s, t, f, page))) return;
    // Moves on only after a page was accepted, so the page numbers have no gaps.
    ++page;
    ++printed;
  });
  // With a single page the sums would merely repeat it. `page` is already the next number: after
  // three securities the grand totals are page 4.
  if (printed > 1) run.printer.print_unchecked(grand_totals_page(run, grand, page));
  run.printer.finish_unchecked();
  return true;
}

}  // namespace quorix
