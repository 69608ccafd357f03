#include <optional>
#include <string>

#include "book/prices/prices.h"
#include "book/state/transactions.h"
#include "book/trades/distributions.h"
#include "data/display_format.h"
#include "screens/holdings/buy_form.h"
#include "screens/holdings/form_security.h"
#include "screens/income/distr_form.h"
#include "screens/income/type_lists.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

namespace {

// Field numbers, in the order the cursor visits them.
enum FieldNo { kStart, kSymbol, kDate, kType, kAmount, kPerShare, kNotes, kEnd, kPause };

constexpr int kNameCol = 21;
constexpr int kTypeDescCol = 20;

class DistrForm {
 public:
  DistrForm(App& app, Str<5>& symbol, FormAction action, Date& date)
      : app_(app),
        action_(action),
        symbol_(symbol),
        date_(date),
        window_(app.ui.screen(), WindowShape{.rows = 14, .cols = 50},
                app.ui.colours(WinKind::kForms, Subject::kDistr)),
        form_(app.ui, window_, "DISTR") {}

  int run() {
    draw_texts();
    open_record();
    add_fields();
    for (int start = kStart;; start = kSymbol) {
      TX_LOG(app_);
      if (form_.run(start) != Outcome::kAccepted) {
        ROLLBACK_TX(app_);
        return action_;
      }
      const bool written = write();
      if (counts()) offer_reinvestment();
      if (action_ != kAddMany) return written ? 0 : action_;
    }
  }

 private:
  bool counts() const { return action_ == kAdd || action_ == kAddMany; }

  void draw_texts() {
    const char* title = action_ == kChange   ? "Change Distribution"
                        : action_ == kDelete ? "Delete Distribution"
                                             : "Record Distribution";
    window_.double_separator(3);
    window_.put_centred(2, 11, 30, title);
    show_count();
    window_.put_text(5, 4, "Symbol    :");
    window_.put_text(6, 4, "Date      :");
    window_.put_text(7, 4, "Type      :");
    window_.put_text(8, 4, "Amount    :");
    window_.put_text(9, 4, "Per share :");
    window_.put_text(10, 4, "Notes     :");
    window_.put_text(13, 3, "CNTL-ENTER:Form Accept    CNTL-ESC:Form Reject");
  }

  void open_record() {
    security_.find(symbol_);
    show_name();
    if (counts()) {
      type_ = kDividendType;
      amount_ = Money{};
      per_share_ = Price{};
      notes_ = Str<20>();
    } else {
      // The caller read the distribution: it is written back (or deleted) where it was read.
      dis_read_ = app_.DIS;
      dis_pos_ = app_.data().dis.position();
      date_ = dis_read_.DATE;
      type_ = dis_read_.TYPE;
      amount_ = dis_read_.AMT;
      per_share_ = dis_read_.PER_SHARE;
      notes_ = dis_read_.NOTES;
    }
    show_type_desc();
  }

  void add_fields() {
    form_.set_reporter([this](const std::string& m) { SHOW_ERROR(app_, m); });
    form_.add(start_field().with_check([this](Form&) { return check_start(); }));
    form_.add(text_field(5, 15, symbol_, true).with_check([this](Form&) { return check_symbol(); }));
    form_.add(
        date_field(6, 15, date_, to_ymd(app_.today()).year)
            .with_check([this](Form&) { return distribution_check(DistributionField::kDate); })
            .with_escape([this](Form&) { return action_ == kAddMany ? Next::previous() : Next::cancel(); }));
    form_.add(text_field(7, 15, type_, true).with_check([this](Form&) { return check_type(); }));
    form_.add(number_field(8, 15, amount_, 11).with_check([this](Form&) { return check_amount(); }));
    form_.add(number_field(9, 15, per_share_, 11).with_check([this](Form&) {
      return distribution_check(DistributionField::kPerShare);
    }));
    form_.add(text_field(10, 15, notes_));
    form_.add(end_field());
    // Nothing is typed when deleting: ENTER or CTRL-ENTER deletes, CTRL-ESC leaves.
    form_.add(pause_field().with_escape([](Form&) { return Next::refuse(); }));
  }

  // The security of a given distribution cannot change: it is read again where it was found, and one not
  // found stops the form.
  Next check_start() {
    if (action_ == kAddMany) return Next::next();
    if (!security_.reread(true)) return Next::cancel();
    return Next::go(action_ == kDelete ? kPause : kDate);
  }

  // The security of the symbol typed, or the look-up's choice; without a choice the cursor stays.
  Next check_symbol() {
    if (!security_.find(symbol_)) {
      show_name();  // none: the name is blanked beside the look-up
      if (!security_.choose(symbol_)) return Next::stay();
    }
    show_name();
    return Next::next();
  }

  void show_name() { window_.put_text(5, kNameCol, app_.SEC.NAME.padded()); }

  // A type not in the table is chosen in the type look-up.
  Next check_type() {
    const Verdict v =
        check_distribution(app_, Distribution{action_, typed(), dis_pos_}, DistributionField::kType);
    if (v && !CHK_DIS_TYPE(app_, type_)) {
      type_ = Str<4>();
      show_type_desc();
      return Next::refuse();
    }
    type_ = app_.codes.dis_type.code;
    show_type_desc();
    return Next::next();
  }

  // The distribution's check up to the field; the form's fields are the distribution's, under their names.
  Next distribution_check(DistributionField through) {
    if (const Verdict v = check_distribution(app_, Distribution{action_, typed(), dis_pos_}, through))
      return Next::refuse(v->message);
    return Next::next();
  }

  Next check_amount() {
    if (const Next refused = distribution_check(DistributionField::kAmount);
        refused.kind != Next::Kind::kNext)
      return refused;
    if (type_ == Str<4>(kFeeType)) {
      per_share_ = Price{};
      return Next::go(kNotes);  // a fee has no per-share amount to type
    }
    if (!counts()) return Next::next();  // a changed amount keeps the per-share amount as recorded
    const std::optional<Price> per_share = per_share_amount(type_, amount_, app_.SEC.OPN_SHARES);
    if (!per_share) return Next::refuse(kPerShareTooLarge);
    per_share_ = *per_share;
    return Next::next();
  }

  DisRec typed() const {
    DisRec d;
    d.SYMBOL = symbol_;
    d.DATE = date_;
    d.TYPE = type_;
    d.AMT = amount_;
    d.PER_SHARE = per_share_;
    d.NOTES = notes_;
    return d;
  }

  bool write() {
    if (!GET_CONFIRM(app_, action_)) {
      ROLLBACK_TX(app_);
      return false;
    }
    const Distribution d{action_, action_ == kDelete ? dis_read_ : typed(), dis_pos_};
    if (!write_distribution(app_, d)) {
      ROLLBACK_TX(app_);
      return false;
    }
    COMMIT_TX(app_);
    if (counts()) {
      ++app_.distr_count;
      show_count();
    }
    return true;
  }

  // Offered whether or not the distribution was written.
  void offer_reinvestment() {
    if (!reinvestable(type_)) return;
    Price price = GET_PRICE(app_, app_.SEC.SYMBOL, -1, kOnOrBefore);
    app_.DIS = typed();
    if (!REINVEST_FOR(app_, price)) return;
    BUY_FOR(app_, symbol_, kReinvest, price, date_);
  }

  void show_count() {
    if (counts()) window_.put_text(2, 48, format_picture(app_.distr_count, 0, {2, 0, false}));
  }
  void show_type_desc() { window_.put_text(7, kTypeDescCol, GET_DTY_DESC(app_, type_).padded()); }

  App& app_;
  FormAction action_;
  Str<5>& symbol_;
  Date& date_;
  Window window_;
  Form form_;
  FormSecurity security_{app_};
  DisRec dis_read_;  // kChange, kDelete: the distribution as the caller read it
  int64_t dis_pos_ = 0;
  Str<4> type_;
  Money amount_;
  Price per_share_;
  Str<20> notes_;
};

}  // namespace

int DISTR_FOR(App& app, Str<5>& symbol, FormAction action, Date& date) {
  DistrForm form(app, symbol, action, date);
  return form.run();
}

}  // namespace quorix
