/*
 * Gathers one security's figures for a date range and shows them side by side, total on the left
 * and short-term on the right. The date question comes first because the totals are taken over
 * app.report_from and app.report_to. The security is then read, its totals summed and the derived
 * figures worked out from them, all before the summary window opens. The window is painted once
 * from those values, and the key loop after it only waits to print or leave. Printing lends the
 * same totals to the report instead of summing them again.
 */
#include "screens/holdings/security_summary.h"

#include <string>

#include "book/figures/totals.h"
#include "book/reports/holdings_reports.h"
#include "book/reports/report_parts.h"
#include "book/state/tags.h"
#include "book/state/types.h"
#include "book/trades/securities.h"
#include "data/display_format.h"
#include "data/utf8.h"
#include "screens/income/dates.h"
#include "screens/reports/reports.h"
#include "ui/glyphs.h"
#include "ui/window.h"

namespace quorix {
namespace {

constexpr int kShortSide = 39;  // the short-term figures lie this far right of the total ones

// A word written downwards from `row`.
void downwards(Window& w, int row, int col, const char* word) {
  // Decoding to code points first gives each character one row, even where UTF-8 takes several
  // bytes for it.
  for (const char32_t c : from_utf8(word)) w.put_text(row++, col, to_utf8(std::u32string(1, c)));
}

// A thin bracket in `col` from `top` to `bottom`.
void bracket(Window& w, int top, int bottom, int col) {
  // Drawn straight on the screen, so window rows and columns are converted first. The top test
  // comes first: were top and bottom equal, only the top corner would appear.
  Screen& s = w.screen();
  for (int r = top; r <= bottom; ++r) {
    const char32_t c = r == top      ? glyph::kSingleTopLeft
                       : r == bottom ? glyph::kSingleBottomLeft
                                     : glyph::kSingleVertical;
    s.draw(w.screen_row(r), w.screen_col(col), c);
  }
}

// The total figure at `col` and the short-term one kShortSide further.
void both(Window& w, int row, int col, const std::string& all, const std::string& st) {
  w.put_text(row, col, all);
  w.put_text(row, col + kShortSide, st);
}
void captions(Window& w, int row, const char* caption) {
  both(w, row, 14, caption, caption);
}

// Fills two rows, the amount and below it the percentage, so the caller must leave row + 1 free:
// called with 9 it ends on row 10, the foot of the open bracket. The amount at 25 and the
// percentage at 32 both stop short of column 39, where the percent sign goes.
void gain_rows(Window& w, int row, Money gain, double pct, Money st_gain, double st_pct) {
  both(w, row, 14, total_word(gain), total_word(st_gain));
  both(w, row, 24, ":", ":");
  both(w, row, 25, fmt_signed_money14(gain), fmt_signed_money14(st_gain));
  both(w, row + 1, 14, total_pct_word(gain), total_pct_word(st_gain));
  both(w, row + 1, 24, ":", ":");
  both(w, row + 1, 32, fmt_percent(pct), fmt_percent(st_pct));
  both(w, row + 1, 39, "%", "%");
}

void draw(App& app, Window& w, const SecRec& sec, const SecTot& t, const SummaryFigures& f) {
  const OpnTot& o = t.opn;
  const ClsTot& c = t.cls;
  const DisTot& d = t.dis;
  w.double_separator(4);
  w.double_separator(23);
  downwards(w, 9, 3, "TOTAL");
  downwards(w, 7, 42, "SHORT");
  downwards(w, 13, 42, "TERM");
  // Column 44 is 5 + kShortSide, as 42 is 3 + kShortSide for the words, so both halves get the
  // same frame. Rows 5 to 10 hold the open figures, 11 to 20 the sold and distribution figures.
  for (int col : {5, 44}) {
    bracket(w, 5, 10, col);
    bracket(w, 11, 20, col);
  }

  w.put_text(2, 3, "Symbol :");
  w.put_text(2, 11, sec.SYMBOL.str());
  w.put_text(2, 17, sec.NAME.str());
  w.put_text(2, 54, "For");
  // A start date of 0 means no range: today's date then stands alone, without "to".
  const bool range = app.report_from != 0;
  w.put_text(2, 58, fmt_date(range ? app.report_from : app.today()));
  if (range) {
    w.put_text(2, 67, "to");
    w.put_text(2, 70, fmt_date(app.report_to));
  }
  // Cut to 25 characters, the description ends at column 27 at the latest and leaves 28 blank
  // before the price caption.
  w.put_text(3, 3, first_chars(GET_STY_DESC(app, sec.TYPE).str(), 25));
  w.put_text(3, 29, "Current Price :");
  w.put_text(3, 44, fmt_price(f.price));
  w.put_text(3, 57, "Current Yield :");
  w.put_text(3, 72, fmt_percent6(f.yield));
  w.put_text(3, 78, "%");

  both(w, 5, 7, "Open : Shares    :", "Open : Shares    :");
  // The start columns differ with the width of the figure so that the totals line up on the right:
  // 26 + 13, 28 + 11 and 25 + 14 all give 39, which makes 38 the last column used.
  both(w, 5, 29, fmt_shares(o.SHARES), fmt_shares(o.ST_SHARES));
  captions(w, 6, "Avg Price :");
  both(w, 6, 30, fmt_price(f.open_avg), fmt_price(f.st_open_avg));
  captions(w, 7, "Commission:");
  both(w, 7, 28, fmt_money11(o.COMM), fmt_money11(o.ST_COMM));
  captions(w, 8, "Value     :");
  both(w, 8, 26, fmt_money13(f.value), fmt_money13(f.st_value));
  gain_rows(w, 9, f.open_gain, f.open_pct, f.st_open_gain, f.st_open_pct);

  both(w, 11, 7, "Sold : Shares    :", "Sold : Shares    :");
  both(w, 11, 29, fmt_shares(c.SHARES), fmt_shares(c.ST_SHARES));
  captions(w, 12, "Avg Price :");
  both(w, 12, 30, fmt_price(f.sold_avg), fmt_price(f.st_sold_avg));
  captions(w, 13, "Amount    :");
  both(w, 13, 26, fmt_money13(c.AMT), fmt_money13(c.ST_AMT));
  captions(w, 14, "Commission:");
  both(w, 14, 28, fmt_money11(c.COMM), fmt_money11(c.ST_COMM));
  gain_rows(w, 15, f.sold_gain, f.sold_pct, f.st_sold_gain, f.st_sold_pct);

  // Of the distributions only the capital gains have a short-term figure, so the other rows are
  // filled on the total side alone.
  w.put_text(17, 7, "Distr: Dividends :");
  w.put_text(17, 26, fmt_money13(d.DIV_AMT));
  w.put_text(17, 46, "Distr:");
  w.put_text(18, 14, "Div/Share :");
  w.put_text(18, 30, fmt_price(d.DIV_PER_SHARE));
  captions(w, 19, "Cap Gains :");
  both(w, 19, 26, fmt_money13(d.GAIN_DIST_AMT), fmt_money14(d.ST_GAIN_DIST_AMT));
  w.put_text(20, 14, "Fees      :");
  w.put_text(20, 28, fmt_money11(d.FEE_AMT));

  w.put_text(21, 3, "Price : Begin Price :");
  w.put_text(21, 24, fmt_price(t.begin_price));
  w.put_text(21, 40, "End Price   :");
  w.put_text(21, 53, fmt_price(t.end_price));
  w.put_text(22, 11, "Distr/Share :");
  w.put_text(22, 24, fmt_price(f.distr_per_share));
  w.put_text(22, 40, "Total Return:");
  w.put_text(22, 53, fmt_percent(f.total_return));
  w.put_text(22, 60, "%");
  w.put_text(24, 3, "ESC,CNTL-ESC,CNTL-ENTER:Quit                                        F2:Print");
}

}  // namespace

void SEC_SUMM(App& app, const Str<5>& symbol) {
  if (FOR_DATES(app, 1) != 0) return;
  // Read as a value: the security list browses through SEC and its cursor.
  SecRec key;
  key.SYMBOL = symbol;
  const Found<SecRec> sec = app.data().sec.find(key);
  // A failed read goes to PROGRAM_STOP, while a symbol that is not found returns quietly with
  // nothing shown.
  if (sec.rc == Rc::kError) PROGRAM_STOP(app, kSecurityStop, app.data().sec.error());
  if (!sec) return;
  const SecTot totals = SEC_TOTALS(app, symbol, app.report_from, app.report_to);
  const SummaryFigures figures = summary_figures(app, sec.record, totals);

  HelpTopic help(app.ui, "SEC_SUMM");
  Window w(app.ui.screen(), WindowShape{25, 80}, app.ui.colours(WinKind::kOther, Subject::kSecurity));
  Screen& screen = app.ui.screen();
  // The cursor may have been on or off, so its state is kept and put back on leaving.
  const bool cursor = screen.cursor_visible();
  screen.show_cursor(false);
  draw(app, w, sec.record, totals, figures);
  for (;;) {
    const Key k = app.ui.read_key();
    if (k.is(KeyCode::kEsc) || k.is(KeyCode::kCtrlEsc) || k.is(KeyCode::kCtrlEnter)) break;
    if (!k.is_fn(2)) continue;
    // The summary report of this security alone, with the figures on screen.
    CLEAR_TAGS(app);
    // The old tags must go before this one is set; the other way round the report would find
    // nothing tagged.
    TAG_IT(app, sec.pos);
    // The report borrows the local totals through this pointer during the call; it is nulled
    // afterwards so that it cannot outlast them.
    app.reports.summary = &totals;
    REPORT_PRT(app, Str<5>(), Str<30>(), false, Report::kSummary, 0, 0, false);
    app.reports.summary = nullptr;
    // Hidden again in case printing turned the cursor on, since the summary stays in view.
    screen.show_cursor(false);
  }
  screen.show_cursor(cursor);
}

}  // namespace quorix
