/*
 * Asks whether a distribution is to be reinvested and at what price. True comes back only when the
 * form is accepted with the answer Y; with the reinvest setting off, nothing is asked and the
 * result is false.
 */
#include <string>

#include "book/trades/distributions.h"
#include "screens/holdings/buy_form.h"
#include "screens/income/distr_form.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

namespace {

enum FieldNo { kStart, kAnswer, kPrice, kEnd };

}  // namespace

bool REINVEST_FOR(App& app, Price& price) {
  if (!app.settings.reinvest) return false;
  constexpr WindowShape kShape{.rows = 4, .cols = 35};
  const FractionsWindow fractions(app.ui, kShape);
  Window window(app.ui.screen(), kShape, app.ui.colours(WinKind::kForms, Subject::kDistr));
  window.put_text(2, 3, "Reinvest Distribution");
  window.put_text(2, 25, "?");
  window.put_text(3, 3, "Price :");
  char answer = 'Y';
  Form form(app.ui, window, "DISTR");
  form.add(start_field());
  form.add(choice_field(2, {{"Y", 30}, {"N", 32}}, answer).with_check([&answer](Form&) {
    // N jumps over the price, whose check would otherwise refuse a zero.
    return answer == 'N' ? Next::go(kEnd) : Next::next();
  }));
  form.set_reporter([&app](const std::string& m) { SHOW_ERROR(app, m); });
  form.add(number_field(3, 11, price, 11).with_check([&app, &price](Form&) {
    // A zero price is refused without a message; other prices are checked against the distribution
    // in DIS, which must be set before the call.
    if (price.is_zero()) return Next::refuse();
    if (const Verdict v = check_reinvestment(app.DIS, price)) return Next::refuse(v->message);
    return Next::next();
  }));
  form.add(end_field());
  return form.run() == Outcome::kAccepted && answer == 'Y';
}

}  // namespace quorix
