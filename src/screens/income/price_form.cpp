// The price entry form: one price added, changed or deleted, or today's prices of every security one after
// another. What it records is the book's (enter_price); the form keeps one transaction per form, none when
// walking the securities.
#include <optional>
#include <string>

#include "book/prices/price_entry.h"
#include "book/prices/prices.h"
#include "book/state/transactions.h"
#include "book/trades/securities.h"
#include "screens/holdings/buy_form.h"
#include "screens/income/prices.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/window.h"

namespace quorix {
namespace {

// The numbers are positions in the form, so add_fields must add its fields in this order; run and
// the jumps use them to place the cursor.
enum FieldNo { kStart, kDate, kPrice, kEnd, kPause };

constexpr WindowShape kShape{.rows = 12, .cols = 46};

const char* title(int action) {
  switch (action) {
    case kChange:
      return "Update Price History";
    case kDelete:
      return "Delete Price History";
    default:
      return "Enter Price";
  }
}

// A single add and the walk through the securities both record a price; the walk is a matter of
// this form alone.
int history_action(int action) {
  return action == kChange ? kChangePrice : action == kDelete ? kDeletePrice : kRecordPrice;
}

class PriceForm {
 public:
  PriceForm(App& app, int action)
      : app_(app),
        action_(action),
        fractions_(action == kDelete ? std::nullopt : std::make_optional<FractionsWindow>(app.ui, kShape)),
        window_(app.ui.screen(), kShape, app.ui.colours(WinKind::kForms, Subject::kSecurity)),
        form_(app.ui, window_, "PRICES") {}

  // Runs the form until one entry is settled, or, for kAddMany, security after security. The
  // caller must have read PRC for a change or delete, and SEC for whatever is not a walk, since
  // the name shown comes from it.
  int run(int64_t& position, PriceEntered* out) {
    draw_texts();
    add_fields();
    if (action_ == kAddMany) {
      // The result is used unchecked: PRICE_UPD has already made sure that there is at least one
      // security.
      app_.SEC = *neighbour(SecRec{}, true);
    }
    if (action_ == kChange || action_ == kDelete) {
      date_ = app_.PRC.PRICE_DATE;
      price_ = app_.PRC.PRICE;
      symbol_ = app_.PRC.SYMBOL;
    } else {
      date_ = app_.today();
    }
    // Begun once, before the loop, so an entry that is refused and typed again stays in the same
    // transaction.
    if (action_ != kAddMany) TX_LOG(app_);
    bool stored_any = false;
    int start = kStart;
    for (;;) {
      show_security();
      // Reset before each run, because a step left from the last security would make a plain ESC
      // look like F2 or F3.
      step_ = 0;
      const Outcome outcome = form_.run(start);
      std::optional<PriceEntered> entered;
      // Declining the confirmation leaves entered empty, which below means rollback and the action
      // as result.
      if (outcome == Outcome::kAccepted && (action_ == kAddMany || GET_CONFIRM(app_, action_))) {
        entered.emplace();
        const Written written = write_price(app_, entry(), *entered);
        // Only a refusal that names a field returns to the form, with the cursor on that field;
        // other outcomes are carried on in entered->result.
        if (!written && !written.refused->field.empty()) {
          SHOW_ERROR(app_, written.refused->message);
          start = field_of(*written.refused);
          continue;
        }
        if (entered->left_out) SHOW_ERROR(app_, price_left_out_text(app_.settings.history_interval));
        position = entered->reported;
        if (out) *out = *entered;
        stored_any = stored_any || entered->result == kPriceDone;
      }
      if (action_ != kAddMany) {
        const bool kept = entered && entered->result != kPriceWriteFailed;
        kept ? COMMIT_TX(app_) : ROLLBACK_TX(app_);
        return entered ? entered->result : action_;
      }
      // Walking the securities: on after a price or F2, back after F3 or ESC on the first field.
      if (outcome == Outcome::kRejected || (outcome == Outcome::kCancelled && step_ == 0)) break;
      // An accepted price leaves step_ at 0 and so moves forward like F2; only F3 or ESC on the
      // start field gives -1. Past the last security there is no neighbour and the walk ends.
      const std::optional<SecRec> to = neighbour(app_.SEC, step_ >= 0);
      if (!to) break;
      app_.SEC = *to;
      start = kDate;
    }
    // One stored price is enough for kPriceDone, even if later securities were skipped or the walk
    // was cancelled.
    return stored_any ? kPriceDone : action_;
  }

 private:
  void draw_texts() {
    window_.double_separator(3);
    window_.put_centred(2, 14, 20, title(action_));
    window_.put_text(5, 3, "Symbol :");
    window_.put_text(6, 3, "Date   :");
    window_.put_text(7, 3, "Price  :");
    window_.put_text(10, 2, "CNTL-ENTER:Form Accept  CNTL-ESC:Form Reject");
    if (action_ == kAddMany) window_.put_text(11, 2, "F2:Skip Forward             F3:Skip Backward");
  }

  // The security in SEC, with its latest price proposed for a new one.
  void show_security() {
    if (action_ == kAdd || action_ == kAddMany) {
      symbol_ = app_.SEC.SYMBOL;
      price_ = GET_PRICE(app_, symbol_, -1, kOnOrBefore);
    }
    window_.put_text(5, 12, symbol_.padded());
    window_.put_text(5, 19, app_.SEC.NAME.padded());
    form_.redisplay();
  }

  // The security after (or before) `from` in symbol order; from a blank symbol forward, the first.
  std::optional<SecRec> neighbour(const SecRec& from, bool forward) {
    std::optional<SecRec> found;
    RecordFile<SecRec>& sec = app_.data().sec;
    const Rc rc = sec.walk(from, forward, [&](const SecRec& r, int64_t) {
      // Returning true continues the walk, so the starting security is passed over: from AAA
      // forward, with AAA and BBB on file, BBB is found. A blank start passes over nothing.
      if (r.SYMBOL == from.SYMBOL && !from.SYMBOL.str().empty()) return true;
      found = r;
      return false;
    });
    if (rc == Rc::kError) PROGRAM_STOP(app_, "SECURITY: ", sec.error());
    return found;
  }

  void add_fields() {
    const int year = to_ymd(app_.today()).year;
    form_.set_reporter([this](const std::string& m) { SHOW_ERROR(app_, m); });
    form_.add(start_field()
                  .with_check([this](Form&) { return action_ == kDelete ? Next::go(kPause) : Next::next(); })
                  .with_escape([this](Form&) {
                    // ESC here steps back one security; at the first one step_ stays 0, which ends
                    // the walk.
                    if (action_ == kAddMany && neighbour(app_.SEC, false)) step_ = -1;
                    return Next::cancel();
                  }));
    form_.add(date_field(6, 12, date_, year).with_check([this](Form&) {
      if (check_price(entry(), PriceField::kDate)) return Next::refuse();
      // The working date follows as soon as the date is valid, even if the form is cancelled
      // afterwards.
      app_.work_date = date_;
      return Next::next();
    }));
    form_.add(number_field(7, 12, price_, 11).with_check([this](Form&) {
      return check_price(entry()) ? Next::refuse() : Next::next();
    }));
    form_.add(end_field());
    form_.add(pause_field());
    if (action_ == kAddMany) {
      form_.alert({Key::function(2), Key::function(3)}, [this](Form&, const Key& k) {
        // F3 is refused at the first security, so the form stays open. F2 is not tested here: at
        // the last security it ends the walk.
        if (k.is_fn(3) && !neighbour(app_.SEC, false)) return Next::refuse();
        step_ = k.is_fn(2) ? 1 : -1;
        return Next::cancel();
      });
    }
  }

  // The fields as the book's price entry.
  PriceTyped entry() const { return PriceTyped{history_action(action_), symbol_, date_, price_}; }

  // A refusal for any field but the price puts the cursor on the date.
  static int field_of(const Refusal& r) {
    return r.field == price_field_name(PriceField::kPrice) ? kPrice : kDate;
  }

  App& app_;
  int action_;
  // Declared before window_, so it is opened before the form's window and closed after it; a
  // delete types no price and has none.
  std::optional<FractionsWindow> fractions_;
  Window window_;
  Form form_;
  Str<5> symbol_;
  Date date_ = 0;
  Price price_;
  int step_ = 0;  // kAddMany: +1 on to the next security, -1 back, 0 leave
};

// The scan stops at the first record, so the cost does not grow with the file.
bool any_security(App& app) {
  bool any = false;
  const Rc rc = app.data().sec.scan([&](const SecRec&, int64_t) {
    any = true;
    return false;
  });
  if (rc == Rc::kError) PROGRAM_STOP(app, "SECURITY: ", app.data().sec.error());
  return any;
}

}  // namespace

// The position is cleared first, so the caller gets 0 when no price was entered; without
// securities the form is not opened and the action is returned, as for a cancel.
int PRICE_UPD(App& app, int action, int64_t& position, PriceEntered* entered) {
  position = 0;
  if (!any_security(app)) return action;
  PriceForm form(app, action);
  return form.run(position, entered);
}

}  // namespace quorix
