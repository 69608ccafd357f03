/*
 * Takes a split ratio on a form and carries the split out in one transaction. SPLIT_FOR reads the
 * symbol from app.SEC, refuses a zero on either side of the ratio and hands both numbers to
 * STOCK_SPLIT. That asks for confirmation before it opens the transaction, then commits or rolls
 * back on what split_security returns.
 */
#include "book/transactions.h"
#include "holdings/cascade_view.h"
#include "holdings/security.h"
#include "income/splits.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

namespace {

enum FieldNo { kStart, kNew, kOld, kEnd };

// A ratio number of 0 beeps: the conversions divide by both.
Next not_zero(const SplitRatio& n) {
  return n.is_zero() ? Next::refuse() : Next::next();
}

}  // namespace

bool STOCK_SPLIT(App& app, const Str<5>& symbol, SplitRatio old_shares, SplitRatio new_shares) {
  if (GET_CONFIRM(app, 0, "Confirm Split") != 1) return false;
  TX_LOG(app);
  bool done = false;
  {
    // The inner block closes this window before the transaction ends.
    CascadeView view(app.ui, 25, 50);
    done = split_security(app, symbol, old_shares, new_shares, view.progress());
  }
  done ? COMMIT_TX(app) : ROLLBACK_TX(app);
  return done;
}

void SPLIT_FOR(App& app, int& result) {
  Window w(app.ui.screen(), WindowShape{.rows = 11, .cols = 50},
           app.ui.colours(WinKind::kForms, Subject::kSecurity));
  const Str<5> symbol = app.SEC.SYMBOL;
  w.put_text(2, 21, "Stock Split");
  w.double_separator(3);
  w.put_text(4, 3, "Symbol :");
  w.put_text(4, 11, symbol.str());
  w.put_text(4, 17, GET_SEC_NM(app));
  w.single_separator(5);
  w.put_text(7, 3, "Split Ratio :");
  w.put_text(7, 22, "For");
  w.double_separator(9);
  w.put_text(10, 3, "CNTL-ENTER:Form Accept    CNTL-ESC:Form Reject");

  SplitRatio new_shares, old_shares;
  Form form(app.ui, w, "SPLIT");
  form.add(start_field());
  // The ratio reads new For old: "2 For 1" puts 2 here and 1 in old_shares, though STOCK_SPLIT
  // takes the old number first.
  form.add(number_field(7, 16, new_shares, 5).with_check([&](Form&) { return not_zero(new_shares); }));
  form.add(number_field(7, 26, old_shares, 5).with_check([&](Form&) { return not_zero(old_shares); }));
  form.add(end_field());
  if (form.run(kStart) != Outcome::kAccepted) return;
  STOCK_SPLIT(app, symbol, old_shares, new_shares);
  result = 0;
}

}  // namespace quorix
