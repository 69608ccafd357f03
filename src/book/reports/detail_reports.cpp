/*
 * Builds the pages of the open-lot, closed-lot and distribution details and of the sell report.
 * The three details walk the tagged securities and, for each, its records within the report range;
 * the first record sets what the page header shows and starts a page, so a security without
 * records gets none. Each record is added to the security's totals and printed as a group of
 * lines, and the totals follow the last one. SELL_REP instead lists the entries of the sale held
 * in run.state. Every print call passes the group's line count without a closing blank line, so
 * the two change together.
 */
#include "book/reports/detail_reports.h"

#include <string>
#include <vector>

#include "book/figures/calc.h"
#include "book/prices/prices.h"
#include "book/reports/report_jobs.h"
#include "book/reports/report_parts.h"
#include "book/state/checks.h"
#include "book/state/types.h"
#include "book/trades/purchases.h"
#include "data/display_format.h"

namespace quorix {

namespace {

// The first header line of the three detail reports; `date_col` is where the range's first date goes.
std::string title_line(const SecRec& sec, const char* title, int date_col, const ReportJob& job, Date today,
                       int page) {
  PrintLine l;
  l.put(2, "Symbol:").put(9, sec.SYMBOL.str()).put(15, sec.NAME.str()).put(42, title);
  // The callers choose date_col to leave one blank after the title: "Open Shares" takes columns 42
  // to 52, so its dates start at 54, while "Closed Shares" ends at 54 and gets 56. The second date
  // of a range then starts at 56 + 12 = 68, ahead of the page number at 78.
  put_range_dates(l, date_col, job, today);
  l.put(78, fmt_page(page));
  return l.str();
}

// The security's records of a log within the report range, in key order, until each() returns false.
template <class R, class Each>
void each_record(ReportRun& run, RecordFile<R>& file, const char* prefix, const Str<5>& symbol, Each&& each) {
  each_in_range(run.book, file, prefix, symbol, run.job.from, run.job.to, each);
}

// The gain and percent lines of a sum, left side at `col` and the short-term side at 52: "Gain" or
// "Loss", ":" 11 further, the money at 12 further, the percent 19 further and "%" 26 further.
void gain_lines(std::vector<std::string>& out, int col, Money gain, double pct, Money st_gain,
                double st_pct) {
  PrintLine g, p;
  g.put(col, total_word(gain)).put(col + 11, ":").put(col + 12, fmt_signed_money14(gain));
  // The same offsets counted from 52: 63, 64, 71 and 78. A change of layout on the left side has
  // to be repeated here.
  g.put(52, total_word(st_gain)).put(63, ":").put(64, fmt_signed_money14(st_gain));
  p.put(col, total_pct_word(gain)).put(col + 11, ":").put(col + 19, fmt_percent(pct)).put(col + 26, "%");
  p.put(52, total_pct_word(st_gain)).put(63, ":").put(71, fmt_percent(st_pct)).put(78, "%");
  out.push_back(g.str());
  out.push_back(p.str());
}

// Amount, commission, open amount, open commission, gain and percent of closed lots (both sides).
void closed_sum_lines(std::vector<std::string>& out, const ClsTot& t) {
  // The right half is the left one moved by 44, the distance between the captions at 8 and 52: an
  // amount at 21 has its short-term part at 65.
  const auto pair = [&out](const char* caption, int col, const std::string& all, const std::string& st) {
    PrintLine l;
    l.put(8, caption).put(col, all).put(52, caption).put(col + 44, st);
    out.push_back(l.str());
  };
  pair("Amount     :", 21, fmt_money13(t.AMT), fmt_money13(t.ST_AMT));
  pair("Commission :", 23, fmt_money11(t.COMM), fmt_money11(t.ST_COMM));
  pair("Open Amt   :", 21, fmt_money13(t.OPN_AMT), fmt_money13(t.ST_OPN_AMT));
  pair("Open Comm  :", 23, fmt_money11(t.OPN_COMM), fmt_money11(t.ST_OPN_COMM));
  // Both gains come from the summed amounts and commissions, not from adding up the gains of the
  // lots. The percent is taken on the purchase amount alone; the commissions count in the gain but
  // not in the base.
  const Money gain = CALC_CGAIN(t.AMT, t.OPN_AMT, t.COMM, t.OPN_COMM);
  const Money st_gain = CALC_CGAIN(t.ST_AMT, t.ST_OPN_AMT, t.ST_COMM, t.ST_OPN_COMM);
  gain_lines(out, 8, gain, percent_of(gain, t.OPN_AMT), st_gain, percent_of(st_gain, t.ST_OPN_AMT));
}

// `col` differs because the captions do: "Total : " puts "Shares" at column 9 and "Total: " puts
// it at 8, in line with the captions printed below it in each report. On the right, the 13
// characters of "Short Term : " from 39 put "Shares" at 52, where the short-term captions start.
std::string shares_line(const char* caption, int col, Shares all, Shares st) {
  PrintLine l;
  l.put(1, caption).put(col, fmt_shares(all)).put(39, "Short Term : Shares     :").put(68, fmt_shares(st));
  return l.str();
}

// ---- open-lot detail

std::vector<std::string> open_lot_group(const OpnRec& lot, Price cost_price, Money cost, Money gain,
                                        bool short_term) {
  // The cost and its price come from the caller instead of lot.AMT or lot.PRICE, so that the line,
  // the gain and the totals rest on one cost. The empty third line separates the lots.
  PrintLine a, b;
  a.put(1, fmt_date(lot.DATE)).put(10, fmt_shares(lot.SHARES)).put(23, fmt_price(cost_price));
  a.put(36, fmt_money11(cost)).put(50, fmt_money9(Money(lot.COMM))).put(60, lot.NOTES.str());
  b.put(5, line_word(gain)).put(10, ":").put(11, fmt_signed_money12(gain));
  b.put(25, fmt_percent(percent_of(gain, cost)))
      .put(32, "%")
      .put(36, short_term ? "Short Term" : "Long Term");
  return {a.str(), b.str(), ""};
}

std::vector<std::string> open_totals_group(const Book& book, const OpnTot& t, Price price) {
  std::vector<std::string> out{SET_LINE(book, 2),
                               shares_line("Total : Shares     :", 25, t.SHARES, t.ST_SHARES)};
  // Captions stand at 9 here, so the right half is moved by 43, which brings the short-term
  // amounts to 22 + 43 = 65, as in the closed-lot report.
  const auto pair = [&out](const char* caption, int col, const std::string& all, const std::string& st) {
    PrintLine l;
    l.put(9, caption).put(col, all).put(52, caption).put(col + 43, st);
    out.push_back(l.str());
  };
  pair("Avg Price  :", 26, fmt_price(average(t.AMT, t.SHARES)), fmt_price(average(t.ST_AMT, t.ST_SHARES)));
  // The value is worked out from the total shares and rounded once, so it can differ by cents from
  // a sum of values rounded lot by lot.
  pair("Value      :", 22, fmt_money13(round2(price.to_double() * t.SHARES.to_double())),
       fmt_money13(round2(price.to_double() * t.ST_SHARES.to_double())));
  pair("Amount     :", 22, fmt_money13(t.AMT), fmt_money13(t.ST_AMT));
  pair("Commission :", 24, fmt_money11(t.COMM), fmt_money11(t.ST_COMM));
  const Money gain = open_gain_at(price, t.SHARES, t.AMT, t.COMM);
  const Money st_gain = open_gain_at(price, t.ST_SHARES, t.ST_AMT, t.ST_COMM);
  gain_lines(out, 9, gain, percent_of(gain, t.AMT), st_gain, percent_of(st_gain, t.ST_AMT));
  return out;
}

// ---- closed-lot detail

std::vector<std::string> closed_lot_group(const ClsRec& c) {
  PrintLine a, b, g;
  a.put(2, fmt_date(c.DATE)).put(11, fmt_shares(c.SHARES)).put(24, fmt_price(c.PRICE));
  a.put(37, fmt_money11(c.AMT)).put(50, fmt_money9(Money(c.COMM))).put(60, c.NOTES.str());
  // The purchase goes in parentheses under the sale's figures. The literal at 10 is 14 characters
  // long and ends at 23, so the price at 24 follows its parenthesis directly; the spaces in it
  // must change with these columns.
  b.put(1, "(").put(2, fmt_date(c.OPN_DATE)).put(10, ")            (").put(24, fmt_price(c.OPN_PRICE));
  b.put(35, ")(").put(37, fmt_money11(c.OPN_AMT)).put(48, ")(").put(50, fmt_money9(Money(c.OPN_COMM)));
  b.put(59, ")");
  const Money gain = CALC_CGAIN(c.AMT, c.OPN_AMT, Money(c.COMM), Money(c.OPN_COMM));
  g.put(3, line_word(gain)).put(8, ":").put(9, fmt_signed_money12(gain));
  g.put(25, fmt_percent(percent_of(gain, c.OPN_AMT))).put(32, "%");
  // The term is the one stored with the closed lot, whereas OPNDET_REP works it out afresh for
  // open lots.
  g.put(35, c.ST_FLAG == Str<1>("Y") ? "Short Term" : "Long Term");
  return {a.str(), b.str(), g.str(), ""};
}

// Same sums as the security's totals but for one day, without the average price line and with a
// blank line at the end.
std::vector<std::string> subtotal_group(Date date, const ClsTot& t) {
  PrintLine head;
  head.put(1, "Subtotal for").put(14, fmt_date(date));
  std::vector<std::string> out{head.str()};
  PrintLine shares;
  shares.put(8, "Shares     :").put(24, fmt_shares(t.SHARES));
  shares.put(39, "Short Term : Shares     :").put(68, fmt_shares(t.ST_SHARES));
  out.push_back(shares.str());
  closed_sum_lines(out, t);
  out.emplace_back();
  return out;
}

std::vector<std::string> closed_totals_group(const Book& book, const ClsTot& t) {
  std::vector<std::string> out{SET_LINE(book, 2),
                               shares_line("Total: Shares     :", 24, t.SHARES, t.ST_SHARES)};
  PrintLine avg;
  avg.put(8, "Avg Price  :").put(25, fmt_price(average(t.AMT, t.SHARES)));
  avg.put(52, "Avg Price  :").put(69, fmt_price(average(t.ST_AMT, t.ST_SHARES)));
  out.push_back(avg.str());
  closed_sum_lines(out, t);
  return out;
}

// ---- distribution detail

std::vector<std::string> distr_group(Book& book, const DisRec& d) {
  PrintLine l;
  l.put(1, fmt_date(d.DATE)).put(10, GET_DTY_DESC(book, d.TYPE).str()).put(36, fmt_money11(d.AMT));
  // A fee has no per-share figure, so its column is left out altogether.
  if (d.TYPE != Str<4>("FEE")) l.put(49, fmt_price(d.PER_SHARE, Zero::kBlank));
  l.put(61, d.NOTES.str());
  return {l.str(), ""};
}

std::vector<std::string> distr_totals_group(const Book& book, const DisTot& t) {
  std::vector<std::string> out{SET_LINE(book, 2)};
  PrintLine l2, l3, l4, l5, l6;
  // "Short Term :" heads the right half, which only the capital gains lines below fill; dividends
  // and fees are printed as one total.
  l2.put(1, "Total :  Dividends :").put(21, fmt_money13(t.DIV_AMT)).put(38, "Short Term :");
  l3.put(10, "Div/Share :").put(25, fmt_price(t.DIV_PER_SHARE));
  l4.put(10, "Cap Gains :").put(21, fmt_money13(t.GAIN_DIST_AMT));
  l4.put(51, "Cap Gains :").put(62, fmt_signed_money14(t.ST_GAIN_DIST_AMT));
  l5.put(10, "CG/Share  :").put(25, fmt_price(t.GAIN_DIST_PER_SHARE));
  l5.put(51, "CG/Share  :").put(66, fmt_price(t.ST_GAIN_DIST_PER_SHARE));
  l6.put(10, "Fees      :").put(23, fmt_money11(t.FEE_AMT));
  for (const PrintLine* l : {&l2, &l3, &l4, &l5, &l6}) out.push_back(l->str());
  return out;
}

}  // namespace

bool OPNDET_REP(ReportRun& run) {
  Book& book = run.book;
  SecRec sec;
  Price price;  // the current price, taken when the security's listing starts
  // The header holds references to `sec` and `price` and reads them each time it runs, so both
  // must be set before the page that shows them is started.
  run.printer.set_header([&](int page) {
    PrintLine acct;
    acct.put(3, "Account Number :")
        .put(20, sec.ACCT_NO.str())
        .put(44, "Current Price :")
        .put(59, fmt_price(price));
    return std::vector<std::string>{
        title_line(sec, "Open Shares", 54, run.job, book.today(), page), acct.str(), SET_LINE(book, 1),
        "  Date         Shares      Price       Amount   Commission Notes", SET_LINE(book, 2)};
  });
  run.printer.new_page();
  each_tagged(run, {"Processing Open Records (", 24, 49}, [&](const SecRec& s) {
    OpnTot tot;
    bool any = false;
    each_record(run, book.data().opn, "Open : ", s.SYMBOL, [&](const OpnRec& lot) {
      if (!any) {
        any = true;
        sec = s;
        // The latest price in the history, whatever the report's range. A security without one
        // gets 0, and its Value line is then 0 too.
        price = GET_PRICE(book, s.SYMBOL, MAX_DATE(), kOnOrBefore);
        run.printer.new_page();
      }
      // One cost per lot feeds the totals, the gain and the printed line, which keeps the lines in
      // step with the sums below them.
      const Money cost = GETOPN_AMT(book, s, lot);
      OPN_REC_TOT(book, tot, lot, cost);
      const Money gain = open_gain_at(price, lot.SHARES, cost, Money(lot.COMM));
      // The term is judged as of today, even when the report range ends earlier.
      const bool st = SHORT_TERM(book, lot.DATE, book.today());
      return run.printer.print(open_lot_group(lot, GETOPN_PRICE(book, s, lot), cost, gain, st), 2);
    });
    if (any) run.printer.print(open_totals_group(book, tot, price), 8);
  });
  run.printer.finish();
  return true;
}

bool CLSDET_REP(ReportRun& run) {
  Book& book = run.book;
  SecRec sec;
  run.printer.set_header([&](int page) {
    return std::vector<std::string>{
        title_line(sec, "Closed Shares", 56, run.job, book.today(), page), SET_LINE(book, 1),
        "    Date       Shares     Price      Amount     Commission      Notes",
        "  (Buy Date)           (Buy Price) (Buy Amount) (Buy Commission)", SET_LINE(book, 2)};
  });
  run.printer.new_page();
  each_tagged(run, {"Processing Closed Records (", 23, 50}, [&](const SecRec& s) {
    ClsTot tot;
    ClsTot day;  // the lots sold on `day_date`
    int day_lots = 0;
    Date day_date = 0;
    bool any = false;
    // A sale date of two or more lots ends with its subtotal.
    const auto end_day = [&] {
      // A single sale needs no subtotal, since it would repeat the lot just printed; the sums are
      // cleared either way.
      if (day_lots >= 2) run.printer.print(subtotal_group(day_date, day), 8);
      day = ClsTot();
      day_lots = 0;
    };
    each_record(run, book.data().cls, "Close : ", s.SYMBOL, [&](const ClsRec& lot) {
      if (!any) {
        any = true;
        sec = s;
        run.printer.new_page();
      }
      CLS_REC_TOT(tot, lot);
      // The day must be closed before day_date and `day` take the new lot, because the subtotal
      // prints both. With sales on the 3rd, the 3rd and the 5th, the third lot finds day_lots at
      // 2, prints the subtotal for the 3rd and then counts as the first of the 5th. This relies on
      // a day's lots coming one after another.
      if (day_lots > 0 && lot.DATE != day_date) end_day();
      day_date = lot.DATE;
      CLS_REC_TOT(day, lot);
      ++day_lots;
      return run.printer.print(closed_lot_group(lot), 3);
    });
    if (!any) return;
    // No later lot closes the last day, so it is closed here, ahead of the totals.
    end_day();
    run.printer.print(closed_totals_group(book, tot), 9);
  });
  run.printer.finish();
  return true;
}

bool DISDET_REP(ReportRun& run) {
  Book& book = run.book;
  SecRec sec;
  run.printer.set_header([&](int page) {
    return std::vector<std::string>{
        title_line(sec, "Distributions", 56, run.job, book.today(), page), SET_LINE(book, 1),
        "  Date   Distribution Type             Amount    Per Share  Notes", SET_LINE(book, 2)};
  });
  run.printer.new_page();
  each_tagged(run, {"Processing Distr Records (", 24, 50}, [&](const SecRec& s) {
    DisTot tot;
    bool any = false;
    bool taxable = true;
    each_record(run, book.data().dis, "Distr : ", s.SYMBOL, [&](const DisRec& d) {
      if (!any) {
        any = true;
        sec = s;
        // The type belongs to the security, so this is asked once and holds for all its
        // distributions.
        taxable = TAXABLE(book, s.TYPE);
        run.printer.new_page();
      }
      DIS_REC_TOT(tot, d, taxable);
      return run.printer.print(distr_group(book, d), 1);
    });
    if (any) run.printer.print(distr_totals_group(book, tot), 6);
  });
  run.printer.finish();
  return true;
}

// The selling side comes from the sale itself and the purchase side from the list's totals; no
// entries are added up here. The short-term fields stay as ClsTot starts them, and SELL_REP prints
// none of them.
ClsTot sale_totals(const Sale& sale, const SaleList& list) {
  ClsTot t;
  t.SHARES = sale.shares;
  t.AMT = sale.amount;
  t.COMM = sale.commission;
  t.OPN_AMT = list.totals.cost;
  t.OPN_COMM = list.totals.purchase_comm;
  return t;
}

bool SELL_REP(ReportRun& run) {
  if (!run.state.sale || !run.state.sale_list) return false;  // no sale in progress
  Book& book = run.book;
  const Sale& sale = *run.state.sale;
  const SaleList& list = *run.state.sale_list;
  const Date date = run.job.date;
  const Price price = round4(run.job.price);
  run.printer.set_header([&](int page) {
    PrintLine l1, l3, l4;
    l1.put(16, "Open Information for Shares Sold on").put(52, fmt_date(date)).put(78, fmt_page(page));
    l3.put(1, "Symbol :").put(10, list.security.SYMBOL.str()).put(16, list.security.NAME.str());
    l4.put(1, "Selling Price :").put(19, fmt_price(price));
    return std::vector<std::string>{
        l1.str(),
        SET_LINE(book, 1),
        l3.str(),
        l4.str(),
        "  Date       Shares          Price       Amount   Commission    Gain/Loss",
        SET_LINE(book, 2)};
  });
  run.printer.new_page();
  for (const SaleEntry& e : list.entries) {
    // The stored lot supplies only the purchase date. Shares, cost and commissions come from the
    // entry, which may take just a part of the lot.
    const Found<OpnRec> lot = book.data().opn.find_at(e.lot_pos);
    if (!lot) {
      // A lot that is not found stops with an empty text, a failed read with the file's error. The
      // result is still true, as false means that no sale is in progress.
      PROGRAM_STOP(book, "Open : ", lot.rc == Rc::kError ? book.data().opn.error() : "");
      return true;
    }
    PrintLine l;
    l.put(1, fmt_date(lot.record.DATE)).put(11, fmt_shares(e.shares)).put(25, fmt_price(e.cost_price));
    l.put(40, fmt_money11(e.cost)).put(54, fmt_money9(Money(e.purchase_comm)));
    l.put(64, fmt_signed_money12(CALC_CGAIN(e.amount, e.cost, Money(e.commission), Money(e.purchase_comm))));
    if (!run.printer.print({l.str()}, 1)) return true;
  }
  const ClsTot t = sale_totals(sale, list);
  PrintLine total, gain_line;
  // The average is the purchase cost per share, not the selling price: 100 shares that cost
  // 1500.00 show 15.
  total.put(1, "Total:").put(11, fmt_shares(t.SHARES)).put(25, fmt_price(average(t.OPN_AMT, t.SHARES)));
  total.put(38, fmt_money13(t.OPN_AMT)).put(52, fmt_money11(t.OPN_COMM));
  const Money gain = CALC_CGAIN(t.AMT, t.OPN_AMT, t.COMM, t.OPN_COMM);
  gain_line.put(1, "Total").put(7, gain > Money() ? "Gain:" : "Loss:").put(13, fmt_signed_money14(gain));
  gain_line.put(29, fmt_percent(percent_of(gain, t.OPN_AMT))).put(36, "%");
  run.printer.print({SET_LINE(book, 2), total.str(), gain_line.str()}, 3);
  run.printer.finish();
  return true;
}

}  // namespace quorix
