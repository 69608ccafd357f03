#include "book/prices/rebuild_history.h"

#include <string>
#include <vector>

#include "book/prices/prices.h"

namespace quorix {
namespace {

bool stop(Book& book, const char* prefix, const std::string& text) {
  PROGRAM_STOP(book, prefix, text);
  return false;
}

// Every lot's prices through the interval rule: each open lot's purchase, then each closed lot's sale and
// its purchase, in key order.
bool add_lot_prices(Book& book, int interval) {
  DataFiles& files = book.data();
  int64_t position = 0;
  // Each price is the trade's that stored it: it goes with the trade as one stored when the trade was made.
  auto record = [&](PriceSource by, const Str<5>& symbol, Date date, Price price) {
    return PRICE_HIST(book, kRecordPrice, symbol, date, price, interval, position, by) != kPriceWriteFailed;
  };
  Rc rc;
  files.opn.set_start();
  while ((rc = files.opn.next()) == Rc::kOk) {
    if (!record(PriceSource::kPurchase, book.OPN.SYMBOL, book.OPN.DATE, book.OPN.PRICE)) return false;
  }
  if (rc != Rc::kEnd) return stop(book, "OPEN: ", files.opn.error());
  files.cls.set_start();
  while ((rc = files.cls.next()) == Rc::kOk) {
    if (!record(PriceSource::kSale, book.CLS.SYMBOL, book.CLS.DATE, book.CLS.PRICE) ||
        !record(PriceSource::kPurchase, book.CLS.SYMBOL, book.CLS.OPN_DATE, book.CLS.OPN_PRICE)) {
      return false;
    }
  }
  if (rc != Rc::kEnd) return stop(book, "CLOSE: ", files.cls.error());
  return true;
}

// Thins each security's prices from its latest to its earliest: of three kept dates in a row that all lie
// closer than the interval, the middle one goes.
bool thin_prices(Book& book, int interval) {
  RecordFile<PrcRec>& prc = book.data().prc;
  const PrcRec& r = book.PRC;
  std::vector<int64_t> marked;
  Str<5> symbol;
  int kept = 0;      // of the current security, up to 2
  Date d2 = 0;       // the later of the two kept dates
  Date d1 = 0;       // the earlier one
  int64_t pos1 = 0;  // the record at d1
  Rc rc;
  prc.set_end();
  while ((rc = prc.previous()) == Rc::kOk) {
    if (kept == 0 || r.SYMBOL != symbol) {
      symbol = r.SYMBOL;
      d2 = r.PRICE_DATE;
      kept = 1;
      continue;
    }
    if (kept == 1) {
      kept = 2;
    } else if (d1 - r.PRICE_DATE < interval && d2 - d1 < interval) {
      marked.push_back(pos1);  // r takes d1's place
    } else {
      d2 = d1;
    }
    d1 = r.PRICE_DATE;
    pos1 = prc.position();
  }
  if (rc != Rc::kEnd) return stop(book, kPricePrefix, prc.error());
  for (int64_t pos : marked) {
    if (prc.erase(pos) != Rc::kOk) return stop(book, kPricePrefix, prc.error());
  }
  return true;
}

}  // namespace

bool rebuild_history(Book& book, int old_interval, int new_interval) {
  if (old_interval == new_interval) return true;
  const bool shorter = old_interval > new_interval;
  return write_group(book, kPricePrefix, [&] {
    return shorter ? add_lot_prices(book, new_interval) : thin_prices(book, new_interval);
  });
}

}  // namespace quorix
