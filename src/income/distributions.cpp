/*
 * Finds a symbol's latest dividend by stepping back through its distribution records from a given
 * date and passing over the other types.
 */
#include "income/distributions.h"

#include "shell/checks.h"

namespace quorix {

void GET_DIV(App& app, const Str<5>& symbol, Date& div_date, Price& per_share, Date as_of) {
  div_date = 0;
  per_share = Price{};
  const DisRec saved = app.DIS;
  RecordFile<DisRec>& dis = app.data().dis;
  app.DIS.SYMBOL = symbol;
  // With -1 or today's date the search starts from MAX_DATE, so dividends dated after today count
  // too.
  app.DIS.DATE = as_of == -1 || as_of == app.today() ? MAX_DATE() : as_of;
  dis.set();
  for (;;) {
    const Rc rc = dis.previous();
    if (rc == Rc::kError) PROGRAM_STOP(app, "DISTR: ", dis.error());
    if (rc != Rc::kOk || app.DIS.SYMBOL != symbol) break;
    if (app.DIS.TYPE == Str<4>(kDividendType)) {
      div_date = app.DIS.DATE;
      per_share = app.DIS.PER_SHARE;
      break;
    }
  }
  // The search reads into app.DIS, so the caller's record is put back.
  app.DIS = saved;
}

Price GET_LAST_DIV(App& app, const Str<5>& symbol) {
  Date date = 0;
  Price per_share;
  GET_DIV(app, symbol, date, per_share, -1);
  return per_share;
}

}  // namespace quorix
