// The sale form: shares sold, or a closed lot changed or deleted. The matching and the writes are the book's
// (book/sales.h); the form gathers the values and keeps one transaction per entry.
#include "screens/holdings/sell_form.h"

#include <optional>
#include <string>
#include <utility>

#include "book/prices/prices.h"
#include "book/state/sell_methods.h"
#include "book/trades/categories.h"
#include "book/trades/purchases.h"
#include "book/trades/splits.h"
#include "data/display_format.h"
#include "screens/holdings/buy_form.h"
#include "screens/holdings/category_progress.h"
#include "screens/holdings/form_security.h"
#include "screens/holdings/sale_questions.h"
#include "screens/holdings/security.h"
#include "screens/holdings/sell_method_list.h"
#include "screens/holdings/trade_entry.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

namespace {

constexpr const char* kMethodFixed = "Can't change sell method.";
constexpr const char* kSharesFixed = "Can't change number of shares. Delete record then resell.";

enum FieldNo { kStart, kSymbol, kDate, kMethod, kShares, kPrice, kAmount, kComm, kNotes, kEnd, kPause };

// The form's fields under the book's names for the fields of a sale. The lots of "ID" are picked from the
// Sell Method field.
constexpr std::pair<FieldNo, SaleField> kSaleFields[] = {
    {kSymbol, SaleField::kSymbol}, {kDate, SaleField::kDate},     {kMethod, SaleField::kMethod},
    {kMethod, SaleField::kLots},   {kShares, SaleField::kShares}, {kPrice, SaleField::kPrice},
    {kAmount, SaleField::kAmount},
};

FieldNo field_of(const std::string& sale_field) {
  for (const auto& [no, field] : kSaleFields) {
    if (sale_field == sale_field_name(field)) return no;
  }
  return kStart;
}

constexpr WindowShape kShape{.rows = 16, .cols = 50};

const char* title(FormAction action) {
  switch (action) {
    case kChange:
      return "Change Closed Shares";
    case kDelete:
      return "Delete Closed Shares";
    default:
      return "Sell Shares";
  }
}

class SellForm {
 public:
  SellForm(App& app, Str<5>& symbol, FormAction action, Date& date)
      : app_(app),
        symbol_(symbol),
        date_(date),
        action_(action),
        fractions_(action == kDelete ? std::nullopt : std::make_optional<FractionsWindow>(app.ui, kShape)),
        window_(app.ui.screen(), kShape, app.ui.colours(WinKind::kForms, Subject::kSell)),
        form_(app.ui, window_, "SELL") {}

  int run() {
    draw_texts();
    open_record();
    add_fields();
    return entry_.run(
        [this] {
          if (!adds()) return GET_CONFIRM(app_, action_) && write();
          Sale made = sale();
          const bool written = SELL_SHARES(app_, made);
          if (written) method_ = made.method;  // the preview may have chosen another
          return written;
        },
        [this] {
          if (is_method(app_.SEC.SELL_METHOD, SellMethodKind::kDcat)) app_.dcat_in_use = true;
        });
  }

 private:
  bool adds() const { return action_ == kAdd || action_ == kAddMany; }

  void draw_texts() {
    window_.double_separator(3);
    window_.put_centred(2, 11, 30, title(action_));
    window_.put_text(5, 4, "Symbol      :");
    window_.put_text(6, 4, "Date        :");
    window_.put_text(7, 4, "Sell Method :");
    window_.put_text(8, 4, "Shares      :");
    window_.put_text(9, 4, "Price       :");
    window_.put_text(10, 4, "Amount      :");
    window_.put_text(11, 4, "Commission  :");
    window_.put_text(12, 4, "Notes       :");
    window_.put_text(15, 3, "CNTL-ENTER:Form Accept    CNTL-ESC:Form Reject");
  }

  void show_method_desc() { window_.put_text(7, 22, GET_SMT_DESC(app_, method_).padded()); }

  void reread_security() { security_.reread(); }

  void open_record() {
    if (!adds()) {
      as_read_ = app_.CLS;
      cls_pos_ = app_.data().cls.position();
      symbol_ = as_read_.SYMBOL;
    }
    entry_.open();
    take_method();
    if (adds()) {
      shares_ = app_.SEC.OPN_SHARES;
      return;
    }
    date_ = as_read_.DATE;
    shares_ = as_read_.SHARES;
    price_ = as_read_.PRICE;
    amount_ = as_read_.AMT;
    comm_ = as_read_.COMM;
    notes_ = as_read_.NOTES;
  }

  void add_fields() {
    const int year = to_ymd(app_.today()).year;
    form_.set_reporter([this](const std::string& m) { SHOW_ERROR(app_, m); });
    form_.add(start_field().with_check([this](Form&) { return entry_.start([this] { propose_price(); }); }));
    form_.add(text_field(5, 17, symbol_, true).with_check([this](Form&) {
      return entry_.symbol([this] { propose_sale(); });
    }));
    form_.add(
        date_field(6, 17, date_, year)
            .with_check([this](Form&) {
              if (adds()) return sale_check(SaleField::kDate);
              if (date_ == 0) return Next::refuse();
              if (action_ != kChange) return Next::next();
              if (const Verdict refused = check_sale_date(as_read_, date_))
                return Next::refuse(refused->message);
              // The method and shares of a closed lot are not edited.
              return Next::go(kPrice);
            })
            .with_escape([this](Form&) { return action_ == kAddMany ? Next::previous() : Next::cancel(); }));
    form_.add(text_field(7, 17, method_, true).with_check([this](Form&) { return check_method(); }));
    form_.add(number_field(8, 17, shares_, 12).with_check([this](Form&) { return check_shares(); }));
    form_.add(number_field(9, 17, price_, 11).with_check([this](Form&) { return check_price(); }));
    form_.add(number_field(10, 17, amount_, 13).with_check([this](Form&) {
      if (adds()) return sale_check(SaleField::kAmount);
      return amount_.is_zero() ? Next::refuse() : Next::next();
    }));
    form_.add(number_field(11, 17, comm_, 11));
    form_.add(text_field(12, 17, notes_));
    form_.add(end_field());
    form_.add(pause_field());
  }

  // The security's latest price and the amount of its shares at it.
  void propose_price() {
    price_ = GET_PRICE(app_, symbol_, -1, kOnOrBefore);
    if (const Verdict v = propose_trade_amount(shares_, price_, amount_)) SHOW_ERROR(app_, v->message);
  }

  // The working method is the security's, until another is accepted.
  void take_method() {
    method_ = app_.SEC.SELL_METHOD;
    accepted_method_ = method_;
    show_method_desc();
  }

  // A sale of the security now in SEC (kAddMany): its method, all its open shares at the latest price, the
  // lots and the category asked again.
  void propose_sale() {
    take_method();
    picks_.clear();
    short_term_first_ = false;
    shares_ = app_.SEC.OPN_SHARES;
    propose_price();
  }

  Next check_method() {
    if (GET_SEL_METH(app_, method_) < 0) {
      int mode = kLookupMode;
      if (SELMETH_TAB(app_, mode) != 0) return Next::refuse();
      method_ = app_.codes.sell_method.code;
    }
    if (action_ == kChange) {
      if (method_ != app_.SEC.SELL_METHOD) return keep_method(kMethodFixed);
      show_method_desc();
      return Next::next();
    }
    if (const Verdict v = check_sale(app_, sale(), BackDatedDcat::kTold, SaleField::kMethod)) {
      method_ = accepted_method_;
      show_method_desc();
      return refused(*v);
    }
    if (const std::string warning = method_change_warning(app_.SEC, method_); !warning.empty())
      SHOW_ERROR(app_, warning);
    accepted_method_ = method_;
    show_method_desc();
    if (!is_method(method_, SellMethodKind::kId)) return Next::next();
    PICK_OPEN(app_, picks_, date_);
    reread_security();
    if (const Verdict v = check_sale(app_, sale(), BackDatedDcat::kTold, SaleField::kLots))
      return refused(*v);
    shares_ = Shares{};
    for (const Pick& p : picks_) shares_ += p.shares;
    return Next::go(kPrice);
  }

  // A refused code goes back to the method accepted last in this entry (the security's, until another was).
  Next keep_method(const std::string& message) {
    method_ = accepted_method_;
    show_method_desc();
    return message.empty() ? Next::stay() : Next::refuse(message);
  }

  // The sale's check up to the field being checked: the fields before it passed already, so a refusal is
  // this field's (a field held at 0 beeps).
  Next sale_check(SaleField through) {
    if (const Verdict v = check_sale(app_, sale(), BackDatedDcat::kTold, through)) return refused(*v);
    return Next::next();
  }
  Next refused(const Refusal& r) {
    const FieldNo at = field_of(r.field);
    if (at == kShares && !r.message.empty()) shares_ = shares_open_on(app_, sale()).value_or(Shares{});
    return Next::refuse(r.message);
  }

  Next check_shares() {
    if (action_ == kChange) {
      if (shares_.is_zero()) return Next::refuse();
      if (shares_ == as_read_.SHARES) return Next::next();
      shares_ = as_read_.SHARES;
      return Next::refuse(kSharesFixed);
    }
    // No more than the shares held on the sale date ("ID": than were picked from them).
    if (const Verdict v = check_sale(app_, sale(), BackDatedDcat::kTold, SaleField::kShares))
      return refused(*v);
    if (is_method(method_, SellMethodKind::kDcat)) {
      bool st_first = false;
      // A sale dated before the date the categories are current to is told so, not refused.
      const Verdict later = categories_current(app_.SEC, date_);
      if (CLS_DCAT_SH(app_, 1, st_first, later ? later->message : "") != 0) return Next::stay();
      short_term_first_ = st_first;
    }
    return Next::next();
  }

  Next check_price() {
    if (adds()) {
      if (const Verdict v = check_sale(app_, sale(), BackDatedDcat::kTold, SaleField::kPrice))
        return refused(*v);
    } else if (price_.is_zero()) {
      return Next::refuse();
    }
    const bool recompute =
        adds() || (action_ == kChange && (shares_ != as_read_.SHARES || price_ != as_read_.PRICE));
    if (!recompute) return Next::next();
    if (const Verdict v = propose_trade_amount(shares_, price_, amount_)) return refused(*v);
    return Next::next();
  }

  Sale sale() const {
    Sale s;
    s.method = method_;
    s.symbol = symbol_;
    s.date = date_;
    s.shares = shares_;
    s.price = price_;
    s.amount = amount_;
    s.commission = Money(comm_);
    s.notes = notes_;
    s.short_term_first = short_term_first_;
    if (is_method(method_, SellMethodKind::kId)) s.picks = picks_;
    return s;
  }

  bool write() {
    if (action_ == kDelete) {
      const bool add_back = UNSELL_FOR(app_);
      if (add_back) {
        const std::optional<AddedBack> back = added_back_lot(app_, as_read_);
        if (!back) return false;
        if (const std::string notice = added_back_notice(*back); !notice.empty()) SHOW_ERROR(app_, notice);
      }
      return delete_closed_lot(app_, as_read_, cls_pos_, add_back);
    }
    ClsRec changed = as_read_;
    changed.DATE = date_;
    changed.PRICE = price_;
    changed.AMT = amount_;
    changed.COMM = comm_;
    changed.NOTES = notes_;
    return change_closed_lot(app_, as_read_, cls_pos_, changed);
  }

  App& app_;
  Str<5>& symbol_;
  Date& date_;
  FormAction action_;
  std::optional<FractionsWindow> fractions_;
  Window window_;
  Form form_;
  FormSecurity security_{app_};
  TradeEntry entry_{app_,
                    window_,
                    form_,
                    security_,
                    action_,
                    symbol_,
                    app_.sell_count,
                    {.date_field = kDate,
                     .pause_field = kPause,
                     .symbol_field = kSymbol,
                     .name_col = 23,
                     .counter_col = 48}};
  ClsRec as_read_;  // the closed lot as read (kChange, kDelete)
  int64_t cls_pos_ = 0;
  Str<4> method_;
  Str<4> accepted_method_;  // the method field's value when it was last completed, or the security's
  Shares shares_;
  Price price_;
  Money amount_;
  Comm comm_;  // the closed lot's field: a commission it cannot hold is refused as typed
  Str<20> notes_;
  bool short_term_first_ = false;
  std::vector<Pick> picks_;
};

}  // namespace

int SELL_FOR(App& app, Str<5>& symbol, FormAction action, Date& date) {
  SellForm form(app, symbol, action, date);
  return form.run();
}

}  // namespace quorix
