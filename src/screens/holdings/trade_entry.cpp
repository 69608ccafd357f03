/*
 * Runs the entries of a trade form, each in its own transaction, and keeps SEC in step with the
 * symbol. The owning form calls open before run; its field checks then call start and symbol while
 * form_.run is under way.
 */
#include "screens/holdings/trade_entry.h"

#include "book/state/transactions.h"
#include "data/display_format.h"

namespace quorix {

TradeEntry::TradeEntry(App& app, Window& window, Form& form, FormSecurity& security, FormAction action,
                       Str<5>& symbol, int& counter, Layout layout)
    : app_(app),
      window_(window),
      form_(form),
      security_(security),
      action_(action),
      symbol_(symbol),
      counter_(counter),
      layout_(layout) {}

void TradeEntry::open() {
  security_.find(symbol_);
  show_name();
}

int TradeEntry::run(const std::function<bool()>& accept, const std::function<void()>& committed) {
  int result = action_;
  // Only kAddMany comes round again, and it ends when the form is not accepted. The result is then
  // that of the last accepted entry: 0 if it was written, the action if it was not.
  for (int start = 0;; start = layout_.symbol_field) {
    if (adds()) window_.put_text(2, layout_.counter_col, format_picture(counter_, 0, {2, 0}));
    TX_LOG(app_);
    if (form_.run(start) != Outcome::kAccepted) {
      ROLLBACK_TX(app_);
      return result;
    }
    const bool written = accept();
    if (written) {
      COMMIT_TX(app_);
      if (committed) committed();
      if (adds()) ++counter_;
    } else {
      ROLLBACK_TX(app_);
    }
    result = written ? 0 : action_;
    if (action_ != kAddMany) return result;
  }
}

Next TradeEntry::start(const std::function<void()>& propose) {
  switch (action_) {
    case kDelete:
      security_.reread();
      return Next::go(layout_.pause_field);
    case kAddMany:
      return Next::next();
    case kAdd:
      // Proposing comes first, so that the reread below leaves SEC fresh for the Date field.
      propose();
      [[fallthrough]];
    default:
      security_.reread();
      return Next::go(layout_.date_field);
  }
}

Next TradeEntry::symbol(const std::function<void()>& taken) {
  if (security_.pick(symbol_) == FormSecurity::Pick::kNone) return Next::stay();
  show_name();
  taken();
  return Next::next();
}

void TradeEntry::show_name() {
  window_.put_text(5, layout_.name_col, app_.SEC.NAME.padded());
}

}  // namespace quorix
