/*
 * Reads one security's prices and lots from the book and turns them into chart input and lines of
 * text. price_chart_data does all the reading; the other functions work from the PriceChartData it
 * returns and never go back to the files. The chart's points are a copy of its prices in the same
 * order, so column_text can use a column's point number as an index into those prices. It must
 * therefore be given the same data that the chart was drawn from.
 */
#include "book/charts/price_chart.h"

#include <algorithm>

#include "book/figures/security_figures.h"
#include "book/prices/price_table.h"
#include "data/display_format.h"

namespace quorix {

std::optional<PriceChartData> price_chart_data(Book& book, const SecRec& sec, Date from, Date to) {
  PriceChartData data;
  data.from = from;
  // A `from` of 0 asks for everything, so `to` is dropped here and ignored in the walk below.
  data.to = from == 0 ? 0 : to;
  DataFiles& files = book.data();

  // The walk starts at the symbol's first price on or after `from` and ends at the first record of
  // another symbol or past `to`, so only the wanted stretch is read.
  PrcRec first_price;
  first_price.SYMBOL = sec.SYMBOL;
  first_price.PRICE_DATE = from;
  const Rc prices = files.prc.walk(first_price, true, [&](const PrcRec& r, int64_t) {
    if (r.SYMBOL != sec.SYMBOL || (from != 0 && r.PRICE_DATE > to)) return false;
    data.prices.push_back(ChartPoint{r.PRICE_DATE, r.PRICE.units()});
    return true;
  });
  if (prices == Rc::kError) {
    PROGRAM_STOP(book, kPriceTablePrefix, files.prc.error());
    return std::nullopt;
  }

  // Lots are collected whatever their dates: the range limits the prices only.
  OpnRec first_open;
  first_open.SYMBOL = sec.SYMBOL;
  const Rc open = files.opn.walk(first_open, true, [&](const OpnRec& r, int64_t) {
    if (r.SYMBOL != sec.SYMBOL) return false;
    data.lots.push_back(ChartLot{r.DATE, false, r.SHARES, r.PRICE});
    return true;
  });
  if (open == Rc::kError) {
    PROGRAM_STOP(book, "Open : ", files.opn.error());
    return std::nullopt;
  }
  // A closed lot gives two entries, its purchase at the opening date and price and its sale at the
  // closing ones, both with the same shares.
  ClsRec first_closed;
  first_closed.SYMBOL = sec.SYMBOL;
  const Rc closed = files.cls.walk(first_closed, true, [&](const ClsRec& r, int64_t) {
    if (r.SYMBOL != sec.SYMBOL) return false;
    data.lots.push_back(ChartLot{r.OPN_DATE, false, r.SHARES, r.OPN_PRICE});
    data.lots.push_back(ChartLot{r.DATE, true, r.SHARES, r.PRICE});
    return true;
  });
  if (closed == Rc::kError) {
    PROGRAM_STOP(book, "Close : ", files.cls.error());
    return std::nullopt;
  }
  // The lots arrive file by file, so they are put in date order here. On one day a purchase comes
  // before a sale; entries equal in both keep the order they were read in, open lots first.
  std::stable_sort(data.lots.begin(), data.lots.end(), [](const ChartLot& a, const ChartLot& b) {
    return a.date != b.date ? a.date < b.date : !a.sale && b.sale;
  });
  // An amount of 1025.00 over 100 open shares gives 10.2500. Without open shares avg_cost stays
  // unset, which leaves out the chart's level and the text about it.
  if (sec.OPN_SHARES > Shares{}) {
    data.avg_cost = round4(safe_div(sec.OPN_AMT.to_double(), sec.OPN_SHARES.to_double()));
  }
  return data;
}

ChartInput price_chart_input(const PriceChartData& data) {
  ChartInput in;
  in.points = data.prices;
  for (const ChartLot& lot : data.lots) in.trades.push_back(ChartTrade{lot.date, lot.sale});
  if (data.avg_cost) in.level = data.avg_cost->units();
  in.scale = Price::kScale;
  in.mark_high_low = true;
  in.from = data.from;
  in.to = data.to;
  in.empty_text = "No prices in these dates";
  return in;
}

std::vector<ChartLot> lots_between(const PriceChartData& data, Date first, Date last) {
  std::vector<ChartLot> out;
  for (const ChartLot& lot : data.lots) {
    if (lot.date >= first && lot.date <= last) out.push_back(lot);
  }
  return out;
}

namespace {

std::string trimmed(const std::string& s) {
  const size_t at = s.find_first_not_of(' ');
  return at == std::string::npos ? "" : s.substr(at);
}

}  // namespace

std::string price_summary(const PriceChartData& data) {
  if (data.prices.empty()) return "";
  const ChartPoint* high = &data.prices.front();
  const ChartPoint* low = high;
  for (const ChartPoint& p : data.prices) {
    // Equality also moves the pointer, so with prices 10, 12, 12 in date order the high is the
    // second 12.
    if (p.units >= high->units) high = &p;
    if (p.units <= low->units) low = &p;
  }
  std::string s = "High " + trimmed(fmt_price(Price::from_units(high->units))) + " on " +
                  fmt_date(high->date) + "  Low " + trimmed(fmt_price(Price::from_units(low->units))) +
                  " on " + fmt_date(low->date);
  if (data.avg_cost) s += "  Average cost " + trimmed(fmt_price(*data.avg_cost));
  return s;
}

std::string column_text(const PriceChartData& data, const ChartColumn& column, size_t width) {
  const bool one_day = column.first == column.last;
  std::string s = fmt_date(column.first) + (one_day ? "" : "-" + fmt_date(column.last));
  // A negative point number means that no price falls in the column; its lots are still listed.
  if (column.point >= 0) {
    const ChartPoint& p = data.prices[static_cast<size_t>(column.point)];
    s += "  Price " + trimmed(fmt_price(Price::from_units(p.units)));
    if (!one_day) s += " on " + fmt_date(p.date);
  } else {
    s += "  No price";
  }
  const std::vector<ChartLot> lots = lots_between(data, column.first, column.last);
  std::string each;
  int bought = 0, sold = 0;
  Shares bought_shares, sold_shares;
  for (const ChartLot& lot : lots) {
    each += std::string("  ") + (lot.sale ? "Sold " : "Bought ") + trimmed(fmt_shares(lot.shares)) + " at " +
            trimmed(fmt_price(lot.price));
    (lot.sale ? sold : bought) += 1;
    (lot.sale ? sold_shares : bought_shares) += lot.shares;
  }
  // Each lot is spelled out only if the whole line fits in `width`; otherwise purchases and sales
  // are each reduced to a count and a sum of shares.
  if (s.size() + each.size() <= width) return s + each;
  if (bought > 0)
    s += "  Bought " + std::to_string(bought) + " lots, " + trimmed(fmt_shares(bought_shares)) + " sh";
  if (sold > 0) s += "  Sold " + std::to_string(sold) + " lots, " + trimmed(fmt_shares(sold_shares)) + " sh";
  return s;
}

std::string price_legend(bool blocks) {
  return std::string("H high  L low  B bought  S sold  X both  ") + (blocks ? "\u2500" : "=") +
         " average cost";
}

}  // namespace quorix
