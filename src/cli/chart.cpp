/*
 * Prints a price chart or a portfolio value chart as text, with the options checked before the
 * book is opened. The book's figures become a chart input, draw_chart turns that into rows of
 * characters with inks, and print_chart writes the rows plain or with terminal colours. Whatever
 * goes wrong on the way is thrown as a Refused and caught in chart_command, which prints its text
 * and returns its status.
 */
#include "cli/chart.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "book/charts/portfolio_value.h"
#include "book/charts/price_chart.h"
#include "book/trades/securities.h"
#include "cli/values.h"
#include "data/display_format.h"
#include "data/utf8.h"
#include "data/visible_text.h"

namespace quorix::cli {
namespace {

constexpr int kDefaultWidth = 80;
constexpr int kDefaultHeight = 15;

// Not derived from std::exception, so a handler for standard exceptions does not take it; the one
// in chart_command does.
class Refused {
 public:
  Refused(int status, std::string text) : status(status), text(std::move(text)) {}
  int status;
  std::string text;
};

// Text that is not one to four digits counts as 0, which is refused because both callers ask for a
// lower bound above 0. The limit of four digits also keeps std::stoi within range: "080" gives 80,
// "-5" and "99999" are refused.
int int_option(const CommandLine& cl, const char* option, int fallback, int low, int high) {
  if (!cl.has(option)) return fallback;
  const std::string& text = cl.options.at(option);
  const bool digits =
      !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
  const int n = digits ? std::stoi(text) : 0;
  if (n < low || n > high) {
    throw Refused(kExitBadCommand, std::string(option) + ": a number from " + std::to_string(low) + " to " +
                                       std::to_string(high));
  }
  return n;
}

// The option must be present, since at() throws for a missing key; chart_command tests that first.
Date date_option(const CommandLine& cl, const char* option) {
  const DateValue v = parse_cli_date(cl.options.at(option));
  if (!v.error.empty()) throw Refused(kExitBadData, std::string(option) + ": " + v.error);
  return v.date;
}

// Whether the locale the command runs in takes UTF-8 (the first of LC_ALL, LC_CTYPE and LANG that is set).
bool utf8_locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset, but the first one with a value decides: LC_ALL=C gives
    // false even when LANG names UTF-8.
    if (!v || !*v) continue;
    std::string s(v);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
  }
  return false;
}

// The colour of each ink, as a terminal's SGR parameters; "" for the terminal's own.
const char* sgr(ChartInk ink) {
  switch (ink) {
    case ChartInk::kLine:
      return "32";
    case ChartInk::kLevel:
    case ChartInk::kSecond:
      return "33";
    case ChartInk::kBuy:
      return "36";
    case ChartInk::kSell:
      return "35";
    case ChartInk::kHigh:
      return "1;32";
    case ChartInk::kLow:
      return "1;31";
    default:
      return "";
  }
}

void print_chart(const Chart& chart, std::ostream& out, bool colour) {
  if (!colour) {
    out << chart_text(chart);
    return;
  }
  for (const ChartRow& row : chart.rows) {
    // Trailing blanks are cut off, as a blank shows no ink and would only lengthen the line.
    size_t end = row.size();
    while (end > 0 && row[end - 1].ch == U' ') --end;
    std::string line;
    const char* open = "";
    for (size_t i = 0; i < end; ++i) {
      const char* want = sgr(row[i].ink);
      if (row[i].ch == U' ') want = open;  // a blank keeps the colour on
      // Compared by content, so neighbouring inks that share a colour, such as kLevel and kSecond,
      // run on without a new sequence.
      if (std::string_view(want) != open) {
        // The old colour is reset before the new one starts; otherwise the bold of "1;32" would
        // carry over into a following "32".
        line += *open ? "\x1b[0m" : "";
        if (*want) line += std::string("\x1b[") + want + "m";
        open = want;
      }
      line += to_utf8(std::u32string_view(&row[i].ch, 1));
    }
    // Each line closes the colour it opened, so none runs into the next line or the text after the
    // chart.
    if (*open) line += "\x1b[0m";
    out << line << "\n";
  }
}

// Testing one end is enough: chart_command takes both dates or neither, and 0 stands for neither.
std::string range_text(Date from, Date to) {
  return from == 0 ? "all dates" : fmt_date(from) + " to " + fmt_date(to);
}

void price_chart(Book& book, const std::string& symbol, Date from, Date to, const ChartStyle& style,
                 std::ostream& out, bool colour) {
  SecRec key;
  key.SYMBOL = symbol;
  Found<SecRec> sec = book.data().sec.find(key);
  // The symbol is tried as typed first, so one filed in lower case can be reached, and then in
  // capitals. A failed read is not tried again; its error is reported below.
  if (!sec && sec.rc != Rc::kError) {
    std::string upper = symbol;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    key.SYMBOL = upper;
    sec = book.data().sec.find(key);
  }
  if (sec.rc == Rc::kError) throw Refused(kExitBadData, book.data().sec.error());
  if (!sec) throw Refused(kExitBadData, no_security_text(std::string_view(quoted_input(symbol))));
  const std::optional<PriceChartData> data = price_chart_data(book, sec.record, from, to);
  if (!data) throw Refused(kExitBadData, book.last_stop);
  out << visible_text(sec.record.SYMBOL.str()) << "  " << visible_text(sec.record.NAME.str()) << "  "
      << range_text(from, to) << "\n\n";
  print_chart(draw_chart(price_chart_input(*data), style), out, colour);
  // Without prices in the range the heading and the chart still appear, but there is nothing to
  // sum up.
  if (!data->prices.empty())
    out << "\n" << price_summary(*data) << "\n" << price_legend(style.blocks) << "\n";
}

void portfolio_chart(Book& book, Date from, Date to, const ChartStyle& style, std::ostream& out,
                     bool colour) {
  const auto months = portfolio_values(book, from, to);
  if (!months) throw Refused(kExitBadData, book.last_stop);
  out << "Portfolio value by month  " << range_text(from, to) << "\n\n";
  print_chart(draw_chart(portfolio_chart_input(*months), style), out, colour);
  // The test also guards back(), which must not be called on an empty list.
  if (!months->empty())
    out << "\n" << month_summary(months->back()) << "\n" << portfolio_legend(style.blocks) << "\n";
}

}  // namespace

int chart_command(const CommandLine& cl, std::ostream& out, std::ostream& err, const Clock& clock,
                  bool out_is_terminal) {
  try {
    if (cl.has("--from") != cl.has("--to")) throw Refused(kExitBadCommand, "--from and --to go together");
    Date from = 0, to = 0;
    if (cl.has("--from")) {
      from = date_option(cl, "--from");
      to = date_option(cl, "--to");
      // Dates given the wrong way round are put in order, not refused.
      if (to < from) std::swap(from, to);
    }
    ChartStyle style;
    style.fit = int_option(cl, "--width", kDefaultWidth, 20, 1000);
    style.width = style.fit;
    style.height = int_option(cl, "--height", kDefaultHeight, 2, 100);
    OpenedBook opened(cl, false, err, clock);
    if (!opened.book()) return kExitBadData;
    // The reference is used while `opened` is still in scope, as the book belongs to it.
    Book& book = *opened.book();
    style.blocks = book.settings.line_draw && utf8_locale();
    const std::string& what = cl.positional.at(0);
    // A symbol holds at most 5 characters, so this word of 9 cannot hide a security.
    if (what == "portfolio") {
      portfolio_chart(book, from, to, style, out, out_is_terminal);
    } else {
      price_chart(book, what, from, to, style, out, out_is_terminal);
    }
  } catch (const Refused& r) {
    err << "quorix chart: " << r.text << "\n";
    return r.status;
  }
  return kExitOk;
}

}  // namespace quorix::cli
