// The purchase form: one lot recorded, changed or deleted, or a distribution reinvested. What it writes is
// the book's (write_purchase); the form gathers the values and keeps one transaction per entry.
#include "screens/holdings/buy_form.h"

#include <algorithm>
#include <optional>
#include <string>

#include "book/prices/prices.h"
#include "book/tax/wash_notices.h"
#include "book/trades/distributions.h"
#include "book/trades/purchases.h"
#include "data/display_format.h"
#include "screens/holdings/form_security.h"
#include "screens/holdings/security.h"
#include "screens/holdings/trade_entry.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

namespace {

// Keep this in the order of the add calls in add_fields: entry_ is told its date, symbol and pause
// fields by these numbers.
enum FieldNo { kStart, kSymbol, kDate, kShares, kPrice, kAmount, kComm, kNotes, kEnd, kPause };

// FractionsWindow gets this size too, to leave room for the form beside it.
constexpr WindowShape kShape{.rows = 15, .cols = 51};

// kAdd and kAddMany share the default title.
const char* title(FormAction action) {
  switch (action) {
    case kChange:
      return "Change Open Shares";
    case kDelete:
      return "Delete Open Shares";
    case kReinvest:
      return "Reinvest Distribution";
    default:
      return "Buy Shares";
  }
}

// One run of the form for one action. The fields edit the members directly, the checks and the
// write both build a Purchase from those members, and entry_ drives the form and calls back for
// the write. symbol_ and date_ are references to the caller's variables.
class BuyForm {
 public:
  BuyForm(App& app, Str<5>& symbol, FormAction action, Price price, Date& date)
      : app_(app),
        symbol_(symbol),
        date_(date),
        action_(action),
        given_price_(price),
        fractions_(action == kDelete ? std::nullopt : std::make_optional<FractionsWindow>(app.ui, kShape)),
        window_(app.ui.screen(), kShape, app.ui.colours(WinKind::kForms, Subject::kBuy)),
        form_(app.ui, window_, "BUY") {}

  // open_record comes before add_fields so that the fields start with the values of the lot or the
  // distribution.
  int run() {
    draw_texts();
    open_record();
    add_fields();
    // A declined question skips the write, and entry_ gets false for that just as for a failed
    // write.
    return entry_.run([this] { return GET_CONFIRM(app_, action_) && write(); });
  }

 private:
  void draw_texts() {
    window_.double_separator(3);
    window_.put_centred(2, 12, 30, title(action_));
    window_.put_text(5, 4, "Symbol     :");
    window_.put_text(6, 4, "Date       :");
    window_.put_text(7, 4, "Shares     :");
    window_.put_text(8, 4, "Price      :");
    window_.put_text(9, 4, "Amount     :");
    window_.put_text(10, 4, "Commission :");
    window_.put_text(11, 4, "Notes      :");
    window_.put_text(14, 3, "CNTL-ENTER:Form Accept     CNTL-ESC:Form Reject");
  }

  // For a change or a delete the caller must have the lot in app.OPN and the open file positioned
  // on it, because both are kept here for the write. A new purchase loads nothing; its price is
  // proposed later.
  void open_record() {
    entry_.open();
    if (action_ == kChange || action_ == kDelete) {
      as_read_ = app_.OPN;
      lot_pos_ = app_.data().opn.position();
      date_ = as_read_.DATE;
      shares_ = as_read_.SHARES;
      price_ = as_read_.PRICE;
      amount_ = as_read_.AMT;
      comm_ = as_read_.COMM;
      notes_ = as_read_.NOTES;
    } else if (action_ == kReinvest) {
      // When no lot comes back the shares start at zero, while the amount is still the
      // distribution's.
      const std::optional<OpnRec> lot = reinvestment_lot(app_.DIS, given_price_);
      shares_ = lot ? lot->SHARES : Shares{};
      price_ = given_price_;
      amount_ = app_.DIS.AMT;
      notes_ = Str<20>("REINVEST " + app_.DIS.TYPE.str());
    }
  }

  // Replaces price_ with one looked up for symbol_, so it is handed to entry_ by both the start
  // check and the symbol check.
  void propose_latest_price() { price_ = GET_PRICE(app_, symbol_, -1, kOnOrBefore); }

  void add_fields() {
    const int year = to_ymd(app_.today()).year;
    form_.set_reporter([this](const std::string& m) { SHOW_ERROR(app_, m); });
    form_.add(
        start_field().with_check([this](Form&) { return entry_.start([this] { propose_latest_price(); }); }));
    form_.add(text_field(5, 16, symbol_, true).with_check([this](Form&) {
      return entry_.symbol([this] { propose_latest_price(); });
    }));
    // Escape on the date goes back one field, to the symbol, when many lots are being added; for
    // the other actions it cancels the form.
    form_.add(
        date_field(6, 16, date_, year)
            .with_check([this](Form&) { return purchase_check(PurchaseField::kDate); })
            .with_escape([this](Form&) { return action_ == kAddMany ? Next::previous() : Next::cancel(); }));
    form_.add(number_field(7, 16, shares_, 12).with_check([this](Form&) {
      return purchase_check(PurchaseField::kShares);
    }));
    form_.add(number_field(8, 16, price_, 11).with_check([this](Form&) { return check_price(); }));
    form_.add(number_field(9, 16, amount_, 11).with_check([this](Form&) {
      return purchase_check(PurchaseField::kAmount);
    }));
    form_.add(number_field(10, 16, comm_, 9));
    form_.add(text_field(11, 16, notes_));
    form_.add(end_field());
    form_.add(pause_field());
  }

  // The purchase's check up to the field; the fields of the form are the purchase's, under their names.
  Next purchase_check(PurchaseField through) {
    // The purchase is built afresh from the fields on each call, so the check sees what has just
    // been typed. A verdict with a value is a refusal and carries the message; an empty one lets
    // the user go on.
    if (const Verdict v = check_purchase(app_, purchase(), BackDatedDcat::kTold, through))
      return Next::refuse(v->message);
    return Next::next();
  }

  Next check_price() {
    if (const Next refused = purchase_check(PurchaseField::kPrice); refused.kind != Next::Kind::kNext)
      return refused;
    // A lot whose shares and price are untouched keeps its recorded amount. If 100 shares at 10.00
    // were recorded with 1000.50, passing this field leaves 1000.50, but changing the shares to
    // 200 has an amount proposed again. A reinvestment keeps the distribution's amount.
    const bool recompute = action_ == kAdd || action_ == kAddMany ||
                           (action_ == kChange && (shares_ != as_read_.SHARES || price_ != as_read_.PRICE));
    if (!recompute) return Next::next();
    if (const Verdict v = propose_trade_amount(shares_, price_, amount_)) return Next::refuse(v->message);
    return Next::next();
  }

  Purchase purchase() const {
    Purchase p;
    p.action = action_;
    p.as_read = as_read_;
    p.lot_pos = lot_pos_;
    // A delete passes the lot exactly as it was read, whatever the fields hold.
    if (action_ == kDelete) {
      p.lot = as_read_;
    } else {
      p.lot.SYMBOL = symbol_;
      p.lot.DATE = date_;
      p.lot.SHARES = shares_;
      p.lot.PRICE = price_;
      p.lot.AMT = amount_;
      p.lot.COMM = comm_;
      p.lot.NOTES = notes_;
    }
    return p;
  }

  bool write() {
    const Purchase p = purchase();
    if (!write_purchase(app_, p)) return false;
    // Only entries that add a lot look for a wash notice, and only after the write has succeeded;
    // the notice does not change the result.
    if (action_ == kAdd || action_ == kAddMany || action_ == kReinvest) {
      const std::optional<std::string> wash = purchase_wash_notice(app_, p.lot);
      if (wash && !wash->empty()) SHOW_ERROR(app_, *wash);
    }
    return true;
  }

  App& app_;
  Str<5>& symbol_;
  Date& date_;
  FormAction action_;
  // Read only for a reinvestment; the other actions take the price from the lot or from the
  // proposal.
  Price given_price_;
  // Must stay declared before window_: members are built in this order, and this window's
  // constructor sets the screen area that the form is then placed beside. A delete has no
  // fractions window.
  std::optional<FractionsWindow> fractions_;
  Window window_;
  Form form_;
  FormSecurity security_{app_};
  // Declared after window_, form_ and security_ because it is built from them.
  TradeEntry entry_{app_,
                    window_,
                    form_,
                    security_,
                    action_,
                    symbol_,
                    app_.buy_count,
                    {.date_field = kDate,
                     .pause_field = kPause,
                     .symbol_field = kSymbol,
                     .name_col = 22,
                     .counter_col = 49}};
  OpnRec as_read_;  // the lot as read (kChange, kDelete)
  // The lot's position in the open file, taken when the form opens; 0 when a lot is being added.
  int64_t lot_pos_ = 0;
  Shares shares_;
  Price price_;
  Money amount_;
  Comm comm_;
  Str<20> notes_;
};

}  // namespace

namespace {

constexpr WindowShape kFractions{.rows = 17, .cols = 13};

// The form opens on the row after the window's top row and from the column after its right edge (the area
// the window leaves as last written): the window stands where that leaves the whole form on the screen.
WindowShape fractions_beside(const Screen& screen, const WindowShape& form) {
  const Position p = place_window(kFractions, screen.area_last_written());
  WindowShape shape = kFractions;
  // On a screen of 25 rows, a form of 15 rows allows a top of at most 10, since the form then
  // fills rows 11 to 25.
  shape.top = std::max(1, std::min(p.top, kScreenRows - form.rows));
  // On 80 columns, a form of 51 allows a left edge of at most 17: this window takes columns 17 to
  // 29 and the form 30 to 80.
  shape.left = std::max(1, std::min(p.left, kScreenCols - kFractions.cols - form.cols + 1));
  return shape;
}

}  // namespace

FractionsWindow::FractionsWindow(Ui& ui, const WindowShape& form)
    : window_(ui.screen(), fractions_beside(ui.screen(), form),
              ui.colours(WinKind::kOther, Subject::kOther)) {
  static constexpr const char* kSixteenths[] = {
      "1/16=.0625",  "1/8 =.1250", "3/16=.1875",  "1/4 =.2500", "5/16=.3125",
      "3/8 =.3750",  "7/16=.4375", "1/2 =.5000",  "9/16=.5625", "5/8 =.6250",
      "11/16=.6875", "3/4 =.7500", "13/16=.8125", "7/8 =.8750", "15/16=.9375",
  };
  // The fifteen lines take rows 2 to 16, and the longest, at 11 characters, columns 2 to 12, so
  // the border cells of the 17 by 13 window stay free.
  int row = 2;
  for (const char* line : kSixteenths) window_.put_text(row++, 2, line);
  // The form opens beside the whole window, frame and all, not beside its last line of text.
  ui.screen().set_area_last_written(
      Area{window_.screen_row(1), window_.screen_col(1), window_.screen_col(13)});
}

// The caller's date becomes the lot's date as soon as a change or a delete opens, even if the user
// then leaves the form.
int BUY_FOR(App& app, Str<5>& symbol, FormAction action, Price price, Date& date) {
  BuyForm form(app, symbol, action, price, date);
  return form.run();
}

}  // namespace quorix
