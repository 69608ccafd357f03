/*
 * Times a sale of up to 500 lots of one security in two parts: a preview repeated on the data set
 * itself, then real sales under four methods, written and committed. shares_of_500 works out the
 * number of shares, so that the total falls on a lot boundary in the method's order. A committed
 * sale changes the files, so copy_data_set makes a fresh folder before each run, and the book on
 * it is closed before the next copy deletes it.
 */
#include "bench/sale_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/generate.h"
#include "bench/timing.h"
#include "book/state/open_files.h"
#include "book/state/sell_methods.h"
#include "book/state/transactions.h"
#include "book/state/types.h"
#include "book/trades/purchases.h"
#include "book/trades/sale_preview.h"
#include "book/trades/sales.h"

namespace quorix::bench {

namespace {

namespace fs = std::filesystem;
// The sale writes for good, so each run works on a copy of the six files.
bool copy_data_set(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // The old folder goes first because copy_file without options refuses an existing target. Errors
  // of these two calls are not tested here: a folder that could not be made shows up as a failed
  // copy below.
  fs::remove_all(to, ec);
  fs::create_directories(to, ec);
  for (const char* name :
       {"SECURITY.DAT", "PRC_HST.DAT", "OPEN.DAT", "CLOSE.DAT", "DISTR.DAT", "BROKER.DAT"}) {
    fs::copy_file(from / name, to / name, ec);
    if (ec) return false;
  }
  return true;
}

// The shares of the first 500 lots in the method's order.
Shares shares_of_500(Book& book, const SecRec& sec, const char* method) {
  std::vector<OpnRec> lots;
  OpnRec from;
  from.SYMBOL = sec.SYMBOL;
  // The walk starts from a key with only the symbol set and stops at the first lot of another
  // security, so it relies on a security's lots lying together.
  book.data().opn.walk(from, true, [&](const OpnRec& l, int64_t) {
    if (l.SYMBOL != sec.SYMBOL) return false;
    lots.push_back(l);
    return true;
  });
  const std::string m = method;
  if (m == "MAX" || m == "MIN") {
    SecRec s = sec;
    // The price is asked for with the method being timed, not with the one stored in the
    // security's record.
    s.SELL_METHOD = method;
    std::stable_sort(lots.begin(), lots.end(), [&](const OpnRec& a, const OpnRec& b) {
      return GETOPN_PRICE(book, s, a) < GETOPN_PRICE(book, s, b);
    });
  }
  // LIFO takes the walk's order backwards, MIN the rising prices backwards. Lots priced 10, 30 and
  // 20 are taken as 10, 20, 30 under MAX and as 30, 20, 10 under MIN.
  if (m == "LIFO" || m == "MIN") std::reverse(lots.begin(), lots.end());
  Shares total;
  for (size_t i = 0; i < 500 && i < lots.size(); ++i) total += lots[i].SHARES;
  return total;
}

}  // namespace

void bench_sales(const fs::path& data, int runs) {
  {
    // 8. The preview: the same sale under every method, read-only, on the data set itself.
    Book book(data);
    open_data(book);
    BLD_SEC_TYPE(book);
    BLD_SEL_METH(book);
    SecRec key;
    key.SYMBOL = kChosenSymbol;
    const SecRec sec = book.data().sec.find(key).record;
    Sale sale;
    sale.method = "FIFO";
    sale.symbol = kChosenSymbol;
    sale.date = make_date(2025, 1, 2);
    sale.shares = shares_of_500(book, sec, "FIFO");
    sale.price = Price::whole(30);
    sale.amount = round2(sale.shares.to_double() * 30);
    std::vector<double> ms;
    size_t rows = 0;
    for (int run = 0; run < runs; ++run) {
      std::string refusal;
      const auto t0 = Clock::now();
      rows = preview_sale(book, sale, refusal).size();
      ms.push_back(ms_since(t0));
    }
    const std::string what = "8. sale preview on 1,000 lots, " + std::to_string(rows) + " methods";
    std::printf("  %-54s %10.3f ms  (aim < 100 ms: %s)\n", what.c_str(), median(ms),
                median(ms) < 100 ? "met" : "MISSED");
    CLOSE_FILES(book);
  }
  const fs::path scratch = data.string() + "-scratch";
  for (const char* method : {"FIFO", "LIFO", "MAX", "MIN"}) {
    std::vector<double> match_ms, sale_ms, commit_ms;
    size_t lots_closed = 0;
    for (int run = 0; run < runs; ++run) {
      if (!copy_data_set(data, scratch)) {
        std::printf("  cannot copy the data set to %s\n", scratch.c_str());
        return;
      }
      Book book(scratch);
      open_data(book);
      book.settings.log_tx = true;
      SecRec key;
      key.SYMBOL = kChosenSymbol;
      const SecRec sec = book.data().sec.find(key).record;
      Sale sale;
      sale.method = method;
      sale.symbol = kChosenSymbol;
      sale.date = make_date(2025, 1, 2);
      sale.shares = shares_of_500(book, sec, method);
      sale.price = Price::whole(30);
      sale.amount = round2(sale.shares.to_double() * 30);
      sale.commission = Money::whole(10);
      // From the accept key: the transaction, the matching, the writing, the commit.
      const auto t0 = Clock::now();
      TX_LOG(book);
      const std::optional<SaleList> list = match_sale(book, sale);
      // This figure includes TX_LOG, since t0 is read before it. The sale figure runs from the
      // same t0 to the end of the commit, so the matching and commit times are parts of it.
      match_ms.push_back(ms_since(t0));
      if (!list || !write_sale(book, sale, *list)) {
        std::printf("  the %s sale failed: %s\n", method, book.last_stop.c_str());
        return;
      }
      const auto t1 = Clock::now();
      COMMIT_TX(book);
      commit_ms.push_back(ms_since(t1));
      sale_ms.push_back(ms_since(t0));
      lots_closed = list->entries.size();
      CLOSE_FILES(book);
    }
    const std::string what = std::string("9. sale of ") + std::to_string(lots_closed) + " lots, " + method;
    std::printf("  %-54s %10.3f ms  matched in %.3f ms, commit %.3f ms  (aim < 50 ms: %s)\n", what.c_str(),
                median(sale_ms), median(match_ms), median(commit_ms),
                median(sale_ms) < 50 ? "met" : "MISSED");
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

}  // namespace quorix::bench
