// The one engine that runs every entry form of the program.
//
// A form is a list of fields in the order the cursor visits them, each bound to a variable of the caller,
// plus a check per field that says what happens next. The caller opens the window and writes its texts;
// run() shows every field from its variable and owns the loop until the form ends, and says how it ended.
// The form never writes records: what an accepted form saves is the caller's step after run().
//
// Fields: an invisible start field (reached backwards, it leaves the form: so ESC on the first visible field
// leaves), entries (text, number, date; see entry_field.h for the typing), choices (items at columns of a
// row), an invisible end field (reaching it accepts), and for deleting forms a pause field that holds the
// cursor without showing anything. Invisible start and end fields are passed through at once, running their
// check going forwards and their escape hook going backwards.
//
// Keys:
//   ENTER, TAB, DOWN   complete the field: the typed text goes into the variable (a value the field cannot
//                      hold is refused with its message and the cursor stays), then the field's check runs.
//   ESC                drops what was typed in the field and runs its escape hook (default: the previous
//                      field). SHIFT-TAB and UP do the same but never leave the form: where ESC would leave,
//                      they beep.
//   CTRL-ESC           "Form Reject": ends the form from any field.
//   CTRL-ENTER         "Form Accept": takes the field being typed, then runs the check of every field from
//                      the current one to the last, in order, as ENTER would; a check that sends the cursor
//                      forward skips the fields in between; the first one that stays (or sends the cursor
//                      back) ends the run there, with its beep or message.
//   alerted keys       go to the form's key handler with the current field (form.current()). When the
//                      handler stays, the typing goes on; when it moves, what was typed is dropped.
//   others             edit the current entry or choice; a key that cannot act there beeps.
// On the pause field only ENTER and CTRL-ENTER run its check (default: accept), ESC runs its escape hook
// (default: leave the form, as nothing before it is edited), CTRL-ESC and alerted keys act as anywhere else;
// every other key beeps.
//
// Choices: LEFT and RIGHT (round the ends), HOME, END and an item's first character move among the items;
// the item under the cursor is shown in reversed colours; ENTER picks it. With nothing chosen yet the cursor
// stands on the first item, which ENTER picks and the arrows move from (CTRL-ENTER leaves the choice blank).
//
// A check that keeps the cursor on its field starts the field again from its variable, which already holds
// what was typed. A value the field cannot hold ("Invalid date") stays in view with the cursor on its first
// column; either way the first character typed replaces the value. After every check and every key handler,
// the fields whose variables changed are shown again (the field being typed starts again from its new value),
// so checks and handlers only set variables.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "data/date.h"
#include "data/decimal.h"
#include "data/display_format.h"
#include "data/fixed_string.h"
#include "ui/entry_field.h"
#include "ui/key.h"
#include "ui/ui.h"
#include "ui/window.h"

namespace quorix {

class Form;

// What a check or a key handler tells the form to do next.
struct Next {
  enum class Kind : uint8_t {
    kStay,      // the cursor stays on the field, without a sound
    kRefuse,    // the cursor stays on the field, with a beep or, when there is one, the message
    kNext,      // on to the following field
    kPrevious,  // back to the field before
    kGo,        // to field number `field`
    kAccept,    // the form ends accepted
    kCancel,    // the form ends cancelled
  };
  Kind kind = Kind::kNext;
  int field = 0;
  std::string message{};

  static Next stay() { return {Kind::kStay}; }
  static Next refuse(std::string message = {}) { return {Kind::kRefuse, 0, std::move(message)}; }
  static Next next() { return {Kind::kNext}; }
  static Next previous() { return {Kind::kPrevious}; }
  static Next go(int field) { return {Kind::kGo, field}; }
  static Next accept() { return {Kind::kAccept}; }
  static Next cancel() { return {Kind::kCancel}; }
};

enum class Outcome : uint8_t {
  kAccepted,   // the end field was reached, or a check or handler accepted
  kRejected,   // CTRL-ESC
  kCancelled,  // ESC out of the form, or a check or handler cancelled
};

enum class FieldKind : uint8_t { kStart, kEntry, kChoice, kEnd, kPause };

struct ChoiceItem {
  std::string text{};
  int col = 0;  // window column
};

using FieldHook = std::function<Next(Form&)>;

struct Field {
  FieldKind kind = FieldKind::kStart;
  int row = 0;  // window row of an entry or the items of a choice
  int col = 0;  // window column of an entry
  EntryPicture picture{};
  std::vector<ChoiceItem> items{};

  // Entries: the variable's value as it is edited ("12.5000"), as it is shown (exactly picture.width
  // characters), and storing a typed text (returns the message when the text is refused, else "").
  std::function<std::string()> text{};
  std::function<std::string()> shown{};
  std::function<std::string(const std::string&)> take{};
  // Choices: the index of the chosen item (-1 for none), and storing an index.
  std::function<int()> chosen{};
  std::function<void(int)> choose{};

  FieldHook check{};   // when completed forwards; none: next (end and pause fields: accept)
  FieldHook escape{};  // on ESC; none: previous (start and pause fields: cancel)

  Field with_check(FieldHook hook) && {
    check = std::move(hook);
    return std::move(*this);
  }
  Field with_escape(FieldHook hook) && {
    escape = std::move(hook);
    return std::move(*this);
  }
};

// Field builders. The variables are bound by reference and must outlive the form; an entry stores into its
// variable only when it completes with a changed text. A blank number is 0; a blank date is no date (0).
Field start_field();
Field end_field();
Field pause_field();

inline EntryPicture number_picture(int width, int decimals, bool is_signed) {
  return {.kind = EntryKind::kNumber, .width = width, .decimals = decimals, .is_signed = is_signed};
}

// Parses a typed number for a field of `width` columns whose variable holds `precision` digits with `scale`
// decimals; the integer digits are limited by both. "" on success, else the message.
std::string take_number(const std::string& text, int width, int precision, int scale, bool is_signed,
                        int64_t& units);

template <size_t N>
Field text_field(int row, int col, Str<N>& target, bool upper = false) {
  Field f{.kind = FieldKind::kEntry,
          .row = row,
          .col = col,
          .picture = {.kind = EntryKind::kText, .width = static_cast<int>(N), .upper = upper}};
  f.text = [&target] { return target.str(); };
  f.shown = [&target] { return target.padded(); };
  f.take = [&target](const std::string& t) {
    target = Str<N>(t);
    return std::string();
  };
  return f;
}

// Decimals: as many as the variable holds.
template <int P, int S>
Field number_field(int row, int col, Dec<P, S>& target, int width, bool is_signed = false) {
  Field f{.kind = FieldKind::kEntry, .row = row, .col = col, .picture = number_picture(width, S, is_signed)};
  f.text = [&target] { return target.to_string(); };
  f.shown = [&target, width, is_signed] { return format_picture(target, {width, S, is_signed}); };
  f.take = [&target, width, is_signed](const std::string& t) {
    int64_t units = 0;
    std::string error = take_number(t, width, P, S, is_signed, units);
    if (error.empty()) target = Dec<P, S>::from_units(units);
    return error;
  };
  return f;
}

template <std::signed_integral T>
Field whole_field(int row, int col, T& target, int width, bool is_signed = false) {
  Field f{.kind = FieldKind::kEntry, .row = row, .col = col, .picture = number_picture(width, 0, is_signed)};
  f.text = [&target] { return std::to_string(target); };
  f.shown = [&target, width, is_signed] { return format_picture(target, 0, {width, 0, is_signed}); };
  f.take = [&target, width, is_signed](const std::string& t) {
    int64_t units = 0;
    std::string error = take_number(t, width, std::numeric_limits<T>::digits10 + 1, 0, is_signed, units);
    if (error.empty() && (units > std::numeric_limits<T>::max() || units < std::numeric_limits<T>::min())) {
      error = dec_error_text(DecError::kTooLarge);
    }
    if (error.empty()) target = static_cast<T>(units);
    return error;
  };
  return f;
}

// mm/dd/yy in 8 columns; a two-digit year is taken in the window around `today_year`.
Field date_field(int row, int col, Date& target, int today_year);

// The index of the chosen item; or the item's first character ("Y", "N"), blank for none; or its text.
Field choice_field(int row, std::vector<ChoiceItem> items, int& target);
Field choice_field(int row, std::vector<ChoiceItem> items, char& target);
template <size_t N>
Field choice_field(int row, std::vector<ChoiceItem> items, Str<N>& target) {
  std::vector<std::string> texts;
  for (const ChoiceItem& item : items) texts.push_back(item.text);
  Field f{.kind = FieldKind::kChoice, .row = row, .items = std::move(items)};
  f.chosen = [&target, texts] {
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == target.str()) return static_cast<int>(i);
    }
    return -1;
  };
  f.choose = [&target, texts](int i) { target = i < 0 ? Str<N>() : Str<N>(texts[static_cast<size_t>(i)]); };
  return f;
}

class Form {
 public:
  using KeyHandler = std::function<Next(Form&, const Key&)>;
  using Reporter = std::function<void(const std::string& message)>;

  // The fields are drawn into `window`, whose frame and texts are the caller's; `help_topic` is the help
  // topic while the form runs.
  Form(Ui& ui, Window& window, std::string help_topic);
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Adds the next field and returns its number (0 for the first), the number checks go to.
  int add(Field field);
  Field& field(int k) { return fields_[static_cast<size_t>(k)]; }
  int size() const { return static_cast<int>(fields_.size()); }

  // The keys that interrupt the editing and go to `handler`.
  void alert(std::vector<Key> keys, KeyHandler handler);
  // Where the messages of checks and refused values go (the error window); without one the form beeps.
  void set_reporter(Reporter report) { report_ = std::move(report); }

  // Shows every field, enters field `start` going forwards, and runs until the form ends.
  Outcome run(int start = 0);

  // The field the cursor is on (during a CTRL-ENTER run: the field whose check is running).
  int current() const { return current_; }
  // What is typed in the current entry so far (its value's text when nothing has been typed).
  std::string typed_text() const;
  // Shows field k, or every field, from its variable again (needed only when a variable changed outside the
  // form's checks and handlers).
  void redisplay(int k);
  void redisplay();

  Ui& ui() { return ui_; }
  Window& window() { return window_; }

 private:
  std::optional<Outcome> step();
  std::optional<Outcome> arrive(int k, bool backwards);
  std::optional<Outcome> settle(const Next& n);
  std::optional<Outcome> complete();
  std::optional<Outcome> go_back(bool inside);
  std::optional<Outcome> accept_run();
  std::optional<Outcome> on_alert(const Key& k);
  Next call(const FieldHook& hook, Next fallback);
  std::string take();
  bool edit(const Key& k);
  bool choice_key(const Key& k);
  void refuse_typed(const std::string& message);
  bool leaves(const Next& n) const;
  void refuse(const std::string& message);
  void begin_edit();
  void end_edit();
  void refresh();
  void draw(int k);
  std::string snapshot(int k) const;
  void place_cursor();

  Ui& ui_;
  Window& window_;
  std::string help_topic_;
  std::vector<Field> fields_;
  std::vector<std::string> shown_;  // each field's variable as last drawn, to see what changed
  std::vector<Key> alerted_;
  KeyHandler handler_;
  Reporter report_;
  int current_ = 0;
  bool editing_ = false;    // the current entry or choice shows the editor's text or choice
  LineEditor editor_;       // the current entry
  int choice_ = -1;         // the current choice's item under the cursor
  bool overwrite_ = false;  // INS state, kept from field to field
};

}  // namespace quorix
