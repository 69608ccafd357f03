#include "bench/purchase_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/generate.h"
#include "bench/timing.h"
#include "book/state/open_files.h"
#include "book/trades/purchases.h"
#include "screens/holdings/buy_form.h"
#include "shell/app.h"
#include "ui/virtual_terminal.h"

namespace quorix::bench {

namespace {

// After the data set's prices, so that a purchase's price meets only the bench's own.
Date purchase_date(int i) {
  return make_date(2030, 6, 1) + i;
}

// Takes the purchase out again: the security as it was, the lot and its price gone.
void undo(App& app, const SecRec& before, int64_t sec_pos, Date date) {
  Bulk bulk(app.data().db());
  app.data().sec.put(sec_pos, before);
  OpnRec lot;
  lot.SYMBOL = before.SYMBOL;
  lot.DATE = date;
  if (const Found<OpnRec> f = app.data().opn.find(lot)) app.data().opn.erase(f.pos);
  PrcRec price;
  price.SYMBOL = before.SYMBOL;
  price.PRICE_DATE = date;
  if (const Found<PrcRec> f = app.data().prc.find(price)) app.data().prc.erase(f.pos);
  bulk.commit();
}

}  // namespace

void bench_purchases(const std::filesystem::path& data, int runs) {
  VirtualTerminal term;
  App app(data, term);
  app.stop = [&app](const std::string& m) { app.last_stop = m; };
  open_data(app);
  app.settings.log_tx = true;
  SecRec key;
  key.SYMBOL = kChosenSymbol;
  const Found<SecRec> sec = app.data().sec.find(key);

  // 6. The form on a security with 1,000 lots: opened, typed into and accepted, in a logged transaction.
  std::vector<double> form_ms;
  for (int i = 0; i < runs; ++i) {
    const Date date = purchase_date(40 * i);  // each price alone in the history
    Str<5> symbol(kChosenSymbol);
    Date working = date;
    // Date, shares, the proposed price, amount, commission, notes.
    const Key enter = Key::of(KeyCode::kEnter);
    term.push(enter);
    term.type("10");
    term.push({enter, enter, enter, enter, enter});
    const auto t0 = Clock::now();
    BUY_FOR(app, symbol, kAdd, Price{}, working);
    form_ms.push_back(ms_since(t0));
    undo(app, sec.record, sec.pos, date);
  }
  std::printf("  %-54s %10.3f ms  (aim < 50 ms: %s)\n", "6. purchase form on 1,000 lots, accepted, logged",
              median(form_ms), median(form_ms) < 50 ? "met" : "MISSED");

  // 7. The accept step alone, 10,000 purchases in one group as an import makes them; undone afterwards.
  constexpr int kPurchases = 10000;
  {
    Bulk group(app.data().db());
    const auto t0 = Clock::now();
    for (int i = 0; i < kPurchases; ++i) {
      Purchase p;
      p.lot.SYMBOL = kChosenSymbol;
      p.lot.DATE = purchase_date(i);
      p.lot.SHARES = Shares::whole(10);
      p.lot.PRICE = Price::whole(25);
      p.lot.AMT = Money::whole(250);
      if (!write_purchase(app, p)) {
        std::printf("  purchase %d failed: %s\n", i, app.last_stop.c_str());
        break;
      }
    }
    std::printf("  %-54s %10.3f ms per purchase\n", "7. 10,000 purchases through the accept step, one group",
                ms_since(t0) / kPurchases);
  }  // rolled back
  CLOSE_FILES(app);
}

}  // namespace quorix::bench
