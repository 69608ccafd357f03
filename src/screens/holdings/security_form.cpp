#include <string>

#include "book/state/sell_methods.h"
#include "book/state/transactions.h"
#include "book/trades/categories.h"
#include "screens/holdings/cascade_view.h"
#include "screens/holdings/category_progress.h"
#include "screens/holdings/security.h"
#include "screens/holdings/sell_method_list.h"
#include "screens/income/brokers.h"
#include "screens/income/type_lists.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

namespace {

constexpr const char* kDeleteQuestion = "Confirm Delete (will also delete logs)";

// Field numbers, in the order the cursor visits them.
enum FieldNo {
  kStart,
  kSymbol,
  kName,
  kBroker,
  kAcctNo,
  kType,
  kDivs,
  kMethod,
  kIra,
  kPriceDate,
  kPrice,
  kEnd,
  kPause
};

constexpr int kTypeDescCol = 26;
constexpr int kMethodDescCol = 26;

class SecurityForm {
 public:
  SecurityForm(App& app, FormAction action)
      : app_(app),
        action_(action),
        window_(app.ui.screen(), WindowShape{.rows = 18, .cols = 57},
                app.ui.colours(WinKind::kForms, Subject::kSecurity)),
        form_(app.ui, window_, "SECURITY") {}

  int run() {
    draw_texts();
    TX_LOG(app_);
    if (!open_record()) {
      ROLLBACK_TX(app_);
      return action_;
    }
    show_type_desc();
    show_method_desc();
    add_fields();
    if (form_.run() != Outcome::kAccepted || !confirmed()) {
      ROLLBACK_TX(app_);
      return action_;
    }
    bool left_out = false;
    if (!write(left_out)) {
      ROLLBACK_TX(app_);
      return action_;
    }
    COMMIT_TX(app_);
    // Told once the security is safely written.
    if (left_out) {
      SHOW_ERROR(app_, price_left_out_text(app_.settings.history_interval));
    }
    if (is_method(app_.SEC.SELL_METHOD, SellMethodKind::kDcat)) app_.dcat_in_use = true;
    return 0;
  }

 private:
  void draw_texts() {
    static constexpr const char* kTitles[] = {"Add Security", "Change Security", "Delete Security"};
    window_.double_separator(3);
    window_.single_separator(14);
    window_.put_centred(2, 15, 30, kTitles[action_ - kAdd]);
    window_.put_text(5, 4, "Symbol          :");
    window_.put_text(6, 4, "Name            :");
    window_.put_text(7, 4, "Broker/Inv Co   :");
    window_.put_text(8, 4, "Account Number  :");
    window_.put_text(9, 4, "Type            :");
    window_.put_text(10, 4, "Dividends/Year  :");
    window_.put_text(10, 27, "(# of times per year)");
    window_.put_text(11, 4, "Sell Method     :");
    window_.put_text(12, 4, "Tax Exempt (IRA):");
    window_.put_text(15, 4, "Price as of");
    window_.put_text(15, 25, ":");
    window_.put_text(15, 40, "(Optional)");
    window_.put_text(17, 3, "CNTL-ENTER:Form Accept           CNTL-ESC:Form Reject");
  }

  // The record the form works on. A change or delete finds the caller's security by its symbol, the key
  // that names one record, and keeps its position: the record is written back there.
  bool open_record() {
    if (action_ == kAdd) {
      app_.SEC = SecRec{};
      app_.PRC = PrcRec{};
      app_.codes.sec_type = SecType{};
      app_.codes.sell_method = SellMethod{};
      return true;
    }
    old_symbol_ = app_.SEC.SYMBOL;
    type_ = app_.SEC.TYPE;
    method_ = app_.SEC.SELL_METHOD;
    opened_type_ = app_.SEC.TYPE;
    GET_SEC_TYPE(app_, type_);
    GET_SEL_METH(app_, method_);
    const Found<SecRec> filed = sec().find(app_.SEC);
    if (!filed) {
      PROGRAM_STOP(app_, kSecurityStop, sec().error());
      return false;
    }
    position_ = filed.pos;
    return true;
  }

  void add_fields() {
    SecRec& s = app_.SEC;
    const int year = to_ymd(app_.today()).year;
    form_.set_reporter([this](const std::string& m) { SHOW_ERROR(app_, m); });
    form_.add(start_field().with_check(
        [this](Form&) { return action_ == kDelete ? Next::go(kPause) : Next::next(); }));
    form_.add(text_field(5, 21, s.SYMBOL, true).with_check([this](Form&) { return check_symbol(); }));
    form_.add(text_field(6, 21, s.NAME).with_check([this](Form&) {
      return check_security_name(app_.SEC.NAME) ? Next::refuse() : Next::next();
    }));
    form_.add(text_field(7, 21, s.BROKER).with_check([this](Form&) { return check_broker(); }));
    form_.add(text_field(8, 21, s.ACCT_NO));
    form_.add(text_field(9, 21, type_, true).with_check([this](Form&) { return check_type(); }));
    form_.add(whole_field(10, 21, s.DIV_PER_YEAR, 3));
    form_.add(text_field(11, 21, method_, true).with_check([this](Form&) { return check_method(); }));
    form_.add(choice_field(12, {{"N", 23}, {"Y", 25}}, s.IRA).with_check([this](Form&) {
      return check_security_ira(app_.SEC.IRA) ? Next::refuse() : Next::next();
    }));
    form_.add(date_field(15, 16, price_date_, year).with_check([this](Form&) {
      return price_date_ == 0 ? Next::go(kEnd) : Next::next();
    }));
    form_.add(number_field(15, 26, price_, 11).with_check([this](Form&) { return check_price(); }));
    form_.add(end_field());
    form_.add(pause_field());
  }

  // Another security filed under the symbol typed.
  Next check_symbol() {
    const Verdict refused = check_security_symbol(app_, app_.SEC.SYMBOL, position_);
    return refused ? Next::refuse(refused->message) : Next::next();
  }

  // A broker not filed under the name typed is chosen in the broker look-up.
  Next check_broker() {
    Found<BrkRec> filed;
    const Verdict refused = check_security_broker(app_, app_.SEC.BROKER, filed);
    if (!refused) {
      app_.BRK = filed.record;
      return Next::next();
    }
    if (refused->field.empty()) return Next::stay();  // the read failed and stopped
    app_.BRK = BrkRec{};
    app_.BRK.NAME = app_.SEC.BROKER;
    int mode = kLookupMode;  // opens at the name typed
    if (BRKLOOK_TAB(app_, mode) != 0) return Next::stay();
    app_.SEC.BROKER = app_.BRK.NAME;
    return Next::next();
  }

  // A type not in the table is chosen in the type look-up.
  Next check_type() {
    if (check_security_type(app_, type_) && !CHK_SEC_TYPE(app_, type_)) return Next::refuse();
    type_ = app_.codes.sec_type.code;
    show_type_desc();
    if (type_ != app_.SEC.TYPE) {
      app_.SEC.TYPE = type_;
      method_ = Str<4>();  // the method is chosen again for the new type
      show_method_desc();
    }
    return Next::next();
  }

  Next check_method() {
    if (check_method_code(app_, method_)) {
      int mode = kLookupMode;
      if (SELMETH_TAB(app_, mode) != 0) return Next::refuse();
      method_ = app_.codes.sell_method.code;
    }
    show_method_desc();
    SecRec& s = app_.SEC;
    const bool changed = method_ != s.SELL_METHOD;
    // A method kept through a change of type must still suit the new type.
    if (!changed && s.TYPE == opened_type_) return Next::next();
    if (action_ == kChange) {
      if (const Verdict v = check_method_change(s, method_)) return keep_method(v->message);
    }
    if (const Verdict v = check_method_for_type(app_, s.TYPE, method_)) return keep_method(v->message);
    if (!changed) return Next::next();
    if (CAT_METHOD(method_)) CLR_SOLD(s);
    s.SELL_METHOD = method_;
    if (action_ == kChange && is_method(s.SELL_METHOD, SellMethodKind::kDcat)) migrate_now();
    return Next::next();
  }

  Next keep_method(const std::string& message) {
    method_ = app_.SEC.SELL_METHOD;
    show_method_desc();
    return Next::refuse(message);
  }

  // The categories of the new "DCAT" method, as of today. The record as filed is migrated - its lots are
  // found under the symbol it is filed under, and nothing else typed reaches the file before the form is
  // accepted - and the categories it gets are taken into the edited record.
  void migrate_now() {
    Found<SecRec> filed = sec().find_at(position_);
    if (!filed) {
      PROGRAM_STOP(app_, kSecurityStop, sec().error());
      return;
    }
    SecRec& typed = app_.SEC;
    // Under another method the short-term totals were not kept: the categories start again from every
    // open share.
    if (!is_method(filed.record.SELL_METHOD, SellMethodKind::kDcat)) filed.record.MIG_DATE = 0;
    filed.record.SELL_METHOD = typed.SELL_METHOD;
    filed.record.DCAT_SEL_FLG = typed.DCAT_SEL_FLG;
    DCAT_MIG(app_, filed, app_.today());
    const SecRec& migrated = filed.record;
    typed.ST_OPN_SHARE = migrated.ST_OPN_SHARE;
    typed.ST_OPN_AMT = migrated.ST_OPN_AMT;
    typed.ST_OPN_COMM = migrated.ST_OPN_COMM;
    typed.MIG_DATE = migrated.MIG_DATE;
    typed.DCAT_SEL_FLG = migrated.DCAT_SEL_FLG;
  }

  Next check_price() {
    if (price_date_ == 0) return Next::next();
    if (price_.units() == 0) return Next::refuse();
    app_.work_date = price_date_;
    return Next::next();
  }

  void show_type_desc() { window_.put_text(9, kTypeDescCol, GET_STY_DESC(app_, type_).padded()); }
  void show_method_desc() { window_.put_text(11, kMethodDescCol, GET_SMT_DESC(app_, method_).padded()); }

  bool confirmed() {
    return action_ == kDelete ? GET_CONFIRM(app_, -1, kDeleteQuestion) : GET_CONFIRM(app_, action_);
  }

  Written write(bool& price_left_out) {
    CascadeView cascade(app_.ui);
    const SecurityEdit edit{action_, position_, old_symbol_, price_date_, price_};
    return write_security(app_, edit, cascade.progress(), &price_left_out);
  }

  RecordFile<SecRec>& sec() { return app_.data().sec; }

  App& app_;
  FormAction action_;
  Window window_;
  Form form_;
  int64_t position_ = 0;  // of the record edited; 0 when adding
  Str<5> old_symbol_;
  Str<4> opened_type_;
  Str<4> type_;  // the working type and sell method: the checks write them into SEC
  Str<4> method_;
  Date price_date_ = 0;
  Price price_;
};

}  // namespace

int SECURITY_FOR(App& app, FormAction action) {
  SecurityForm form(app, action);
  return form.run();
}

}  // namespace quorix
