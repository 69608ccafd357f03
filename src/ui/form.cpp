/*
 * Builds form fields bound to the caller's variables and runs the loop that walks the cursor
 * through them. run() draws the fields and enters one through arrive(), then step() handles keys
 * until an Outcome comes back; an empty optional means the form goes on. Completing a field stores
 * its typing with take(), then runs its check, whose Next settle() turns into a move or an end.
 * While editing_ is set the current field shows the editor or choice_, not its variable, so typing
 * ends before the cursor moves.
 */
#include "ui/form.h"

#include <algorithm>
#include <cctype>

namespace quorix {
namespace {

using Kind = Next::Kind;

Next default_check(FieldKind kind) {
  return kind == FieldKind::kEnd || kind == FieldKind::kPause ? Next::accept() : Next::next();
}

Next default_escape(FieldKind kind) {
  return kind == FieldKind::kStart || kind == FieldKind::kPause ? Next::cancel() : Next::previous();
}

// Fields the cursor passes through at once.
bool passes_through(FieldKind kind) {
  return kind == FieldKind::kStart || kind == FieldKind::kEnd;
}

// Masking with 0x07 drops the bright bit, so the old foreground becomes a background of 0 to 7:
// foreground 14 gives background 6.
Colour reversed(Colour c) {
  return Colour{c.bg, static_cast<uint8_t>(c.fg & 0x07)};
}

}  // namespace

Field start_field() {
  return Field{.kind = FieldKind::kStart};
}
Field end_field() {
  return Field{.kind = FieldKind::kEnd};
}
Field pause_field() {
  return Field{.kind = FieldKind::kPause};
}

// The digits allowed are the smaller of what the variable and the picture can hold. With width 8,
// precision 7, scale 2 and a sign, 8 - 3 - 1 leaves 4 columns, so 4 integer digits are allowed
// although the variable has 5. A blank text succeeds with units at 0.
std::string take_number(const std::string& text, int width, int precision, int scale, bool is_signed,
                        int64_t& units) {
  units = 0;
  if (text.find_first_not_of(' ') == std::string::npos) return {};
  // The integer digits that the field's columns leave room for, beside the point, decimals and sign.
  const int columns = width - (scale > 0 ? scale + 1 : 0) - (is_signed ? 1 : 0);
  const int integer_digits = std::min(precision - scale, columns);
  const ParsedUnits p = parse_units(text, integer_digits + scale, scale, is_signed);
  if (p.error != DecError::kNone) return dec_error_text(p.error);
  units = p.units;
  return {};
}

Field date_field(int row, int col, Date& target, int today_year) {
  Field f{
      .kind = FieldKind::kEntry, .row = row, .col = col, .picture = {.kind = EntryKind::kDate, .width = 8}};
  // A date outside the two-digit window is edited with its four-digit year, so that typing over its day
  // keeps its century.
  f.text = [&target, today_year] {
    std::string t = format_date(target);
    // Reads the short form back to see whether it still means the same date. If 01 is read as
    // 2001, a date in 1901 does not survive the round trip and is edited in its long form.
    return parse_date(t, today_year).date == target ? t : format_date_long(target);
  };
  f.shown = [&target] { return fmt_date(target); };
  f.take = [&target, today_year](const std::string& t) {
    // Parsed into a local first, so a refused text leaves the variable as it was.
    const ParsedDate p = parse_date(t, today_year);
    if (p.error) return std::string(p.error);
    target = p.date;
    return std::string();
  };
  return f;
}

Field choice_field(int row, std::vector<ChoiceItem> items, int& target) {
  Field f{.kind = FieldKind::kChoice, .row = row, .items = std::move(items)};
  f.chosen = [&target] { return target; };
  f.choose = [&target](int i) { target = i; };
  return f;
}

// Stores an item's first character, so the items need different ones: with "Yes" and "Yearly" both
// would store Y and read back as item 0.
Field choice_field(int row, std::vector<ChoiceItem> items, char& target) {
  std::string codes;
  // Must be built before the items are moved into the field below; the lambdas keep their own
  // copy.
  for (const ChoiceItem& item : items) codes += item.text.empty() ? ' ' : item.text[0];
  Field f{.kind = FieldKind::kChoice, .row = row, .items = std::move(items)};
  f.chosen = [&target, codes] {
    // A blank is tested before the search because an item with an empty text has the code ' ' and
    // would otherwise count as chosen.
    const size_t i = target == ' ' ? std::string::npos : codes.find(target);
    return i == std::string::npos ? -1 : static_cast<int>(i);
  };
  f.choose = [&target, codes](int i) { target = i < 0 ? ' ' : codes[static_cast<size_t>(i)]; };
  return f;
}

// Keeps references to `ui` and `window`, which must outlive the form. Until set_reporter() is
// called, a message only beeps and its text is dropped.
Form::Form(Ui& ui, Window& window, std::string help_topic)
    : ui_(ui),
      window_(window),
      help_topic_(std::move(help_topic)),
      report_([&ui](const std::string&) { ui.beep(); }) {}

// shown_ grows together with fields_, as both are indexed by the same field number. Adding may
// move the fields in memory, so a reference from field() does not survive it, and hooks must not
// add fields while the form runs.
int Form::add(Field field) {
  fields_.push_back(std::move(field));
  shown_.emplace_back();
  return size() - 1;
}

void Form::alert(std::vector<Key> keys, KeyHandler handler) {
  alerted_ = std::move(keys);
  handler_ = std::move(handler);
}

Outcome Form::run(int start) {
  HelpTopic topic(ui_, help_topic_);
  Screen& screen = ui_.screen();
  const bool cursor = screen.cursor_visible();
  // These are reset before redisplay() so that a second run draws from the variables instead of
  // restarting an old edit. overwrite_ is not reset and carries over to the next run.
  current_ = 0;
  editing_ = false;
  redisplay();
  std::optional<Outcome> out = arrive(start, false);
  while (!out) out = step();
  editing_ = false;
  screen.show_cursor(cursor);
  return *out;
}

std::optional<Outcome> Form::step() {
  place_cursor();
  const Key k = ui_.read_key();
  // Alerted keys are looked up before the built-in ones, so a form can take over even ENTER or
  // ESC.
  if (handler_ && std::find(alerted_.begin(), alerted_.end(), k) != alerted_.end()) return on_alert(k);
  switch (k.code) {
    case KeyCode::kCtrlEsc:
      return Outcome::kRejected;
    case KeyCode::kCtrlEnter:
      return accept_run();
    case KeyCode::kEnter:
      return complete();
    case KeyCode::kEsc:
      return go_back(false);
    case KeyCode::kNone:
    case KeyCode::kResize:
      return std::nullopt;
    default:
      break;
  }
  if (fields_[current_].kind != FieldKind::kPause) {
    switch (k.code) {
      case KeyCode::kTab:
      case KeyCode::kDown:
        return complete();
      case KeyCode::kShiftTab:
      case KeyCode::kUp:
        return go_back(true);
      default:
        // Both a refused key and one the editor does not know come back as false and reach the
        // beep below.
        if (edit(k)) return std::nullopt;
    }
  }
  ui_.beep();
  return std::nullopt;
}

// Enters field k; start and end fields run their hook and send the cursor on until it rests.
std::optional<Outcome> Form::arrive(int k, bool backwards) {
  for (;;) {
    // Running off either end also ends the form, so a form without start or end fields still
    // works, and one with no fields is accepted at once.
    if (k < 0) return Outcome::kCancelled;
    if (k >= size()) return Outcome::kAccepted;
    // Set before the hook runs, so that the hook sees its own field in current().
    current_ = k;
    const Field& f = fields_[k];
    if (!passes_through(f.kind)) {
      begin_edit();
      return std::nullopt;
    }
    const Next n = backwards ? call(f.escape, default_escape(f.kind)) : call(f.check, default_check(f.kind));
    switch (n.kind) {
      case Kind::kAccept:
        return Outcome::kAccepted;
      case Kind::kCancel:
        return Outcome::kCancelled;
      case Kind::kGo:
        k = n.field;
        // A jump counts as forward travel even to a lower number, so a start or end field it lands
        // on runs its check, not its escape hook.
        backwards = false;
        break;
      case Kind::kNext:
        ++k;
        backwards = false;
        break;
      case Kind::kPrevious:
        --k;
        backwards = true;
        break;
      case Kind::kStay:
      case Kind::kRefuse:  // such a field cannot hold the cursor: on in the same direction
        k += backwards ? -1 : 1;
        break;
    }
  }
}

// Acts on what a check said about the current field, whose typing has ended.
std::optional<Outcome> Form::settle(const Next& n) {
  switch (n.kind) {
    case Kind::kRefuse:
      refuse(n.message);
      [[fallthrough]];
    case Kind::kStay:
      // Restarts the editor from the variable, with the cursor back on the first column.
      begin_edit();
      return std::nullopt;
    case Kind::kNext:
      return arrive(current_ + 1, false);
    case Kind::kPrevious:
      return arrive(current_ - 1, true);
    case Kind::kGo:
      return arrive(n.field, false);
    case Kind::kAccept:
      return Outcome::kAccepted;
    case Kind::kCancel:
      return Outcome::kCancelled;
  }
  return std::nullopt;
}

std::optional<Outcome> Form::complete() {
  // A choice with nothing chosen proposes the item under the cursor, its first.
  if (editing_ && fields_[current_].kind == FieldKind::kChoice && choice_ < 0) choice_ = 0;
  // The value is stored before the check runs, so the check reads the new variable. On a refusal
  // the check is skipped and the typing stays live.
  if (const std::string error = take(); !error.empty()) {
    refuse_typed(error);
    return std::nullopt;
  }
  const Field& f = fields_[current_];
  return settle(call(f.check, default_check(f.kind)));
}

std::optional<Outcome> Form::go_back(bool inside) {
  const Field& f = fields_[current_];
  // The hook runs while the typing is still live, so typed_text() gives it the unfinished text.
  // When the move is then turned down with a beep, that text stays, but what the hook set in
  // variables stays too.
  const Next n = call(f.escape, default_escape(f.kind));
  if (inside && leaves(n)) {
    ui_.beep();
    return std::nullopt;
  }
  end_edit();
  return settle(n);
}

// Whether going back by this result would leave the form.
bool Form::leaves(const Next& n) const {
  if (n.kind == Kind::kCancel) return true;
  // Results other than previous and go count as staying put. From field 1 with a start field at 0,
  // previous gives 0 and so leaves; the start field's own escape hook is not asked.
  const int to = n.kind == Kind::kPrevious ? current_ - 1 : n.kind == Kind::kGo ? n.field : current_;
  return to < 0 || (to < size() && fields_[to].kind == FieldKind::kStart);
}

std::optional<Outcome> Form::accept_run() {
  // Unlike complete(), this does not propose the first item, so a choice with nothing chosen is
  // stored as -1.
  if (const std::string error = take(); !error.empty()) {
    refuse_typed(error);
    return std::nullopt;
  }
  // The number i only grows here, so the run must end: a go from field 2 to 5 skips 3 and 4, while
  // a go to 2 or lower is handed to settle(), which moves the cursor there.
  for (int i = current_;;) {
    if (i >= size()) return Outcome::kAccepted;
    current_ = i;
    const Field& f = fields_[i];
    const Next n = call(f.check, default_check(f.kind));
    if (n.kind == Kind::kNext ||
        ((n.kind == Kind::kStay || n.kind == Kind::kRefuse) && passes_through(f.kind))) {
      ++i;
    } else if (n.kind == Kind::kGo && n.field > i) {
      i = n.field;
    } else {
      return settle(n);
    }
  }
}

std::optional<Outcome> Form::on_alert(const Key& k) {
  const Next n = handler_(*this, k);
  // If the handler changed the current field's variable, this restarts the editor and the typing
  // is lost even when the handler stays.
  refresh();
  switch (n.kind) {
    case Kind::kRefuse:
      refuse(n.message);
      [[fallthrough]];
    case Kind::kStay:
      return std::nullopt;  // the typing goes on where it was
    default:
      // Ends the edit without take(), so the variable keeps its old value.
      end_edit();
      return settle(n);
  }
}

Next Form::call(const FieldHook& hook, Next fallback) {
  Next n = hook ? hook(*this) : std::move(fallback);
  refresh();
  return n;
}

// Stores what the current field shows into its variable; "" or the message of a refused value.
std::string Form::take() {
  if (!editing_) return {};
  const Field& f = fields_[current_];
  // An entry that was not changed is not parsed and stored again; a choice is stored each time,
  // even when it did not move.
  if (f.kind == FieldKind::kEntry && editor_.changed()) {
    if (std::string error = f.take(editor_.text()); !error.empty()) return error;
  } else if (f.kind == FieldKind::kChoice) {
    f.choose(choice_);
  }
  // Reached only on success. After an error editing_ stays set, so refuse_typed() can rewind the
  // same text.
  end_edit();
  return {};
}

bool Form::edit(const Key& k) {
  const Field& f = fields_[current_];
  bool edited = false;
  if (f.kind == FieldKind::kEntry) {
    edited = editor_.key(k, overwrite_) == LineEditor::Result::kEdited;
  } else if (f.kind == FieldKind::kChoice) {
    edited = choice_key(k);
  }
  if (edited) draw(current_);
  return edited;
}

bool Form::choice_key(const Key& k) {
  const int n = static_cast<int>(fields_[current_].items.size());
  // Also keeps the remainder below from dividing by zero.
  if (n == 0) return false;
  // With nothing chosen the arrows move from the item under the cursor, the first.
  const int from = std::max(choice_, 0);
  switch (k.code) {
    case KeyCode::kLeft:
      choice_ = from == 0 ? n - 1 : from - 1;
      return true;
    case KeyCode::kRight:
      choice_ = (from + 1) % n;
      return true;
    case KeyCode::kHome:
      choice_ = 0;
      return true;
    case KeyCode::kEnd:
      choice_ = n - 1;
      return true;
    case KeyCode::kChar:
      // The search starts at item 0 each time, so repeating a letter stays on the first match. The
      // limit of 0x80 keeps the argument within the range std::toupper accepts.
      for (int i = 0; i < n; ++i) {
        const std::string& t = fields_[current_].items[i].text;
        if (!t.empty() && k.ch < 0x80 &&
            std::toupper(static_cast<unsigned char>(t[0])) == std::toupper(static_cast<int>(k.ch))) {
          choice_ = i;
          return true;
        }
      }
      return false;
    default:
      return false;
  }
}

// A typed value the field cannot hold: it stays in view, and typing starts afresh as after any refusal.
void Form::refuse_typed(const std::string& message) {
  report_(message);
  editor_.rewind();
  draw(current_);
}

void Form::refuse(const std::string& message) {
  if (message.empty()) {
    ui_.beep();
  } else {
    report_(message);
  }
}

void Form::begin_edit() {
  const Field& f = fields_[current_];
  // False on a pause field, which therefore has nothing to take or draw.
  editing_ = f.kind == FieldKind::kEntry || f.kind == FieldKind::kChoice;
  if (f.kind == FieldKind::kEntry) editor_.start(f.picture, f.text());
  if (f.kind == FieldKind::kChoice) choice_ = f.chosen();
  draw(current_);
}

void Form::end_edit() {
  editing_ = false;
  draw(current_);
}

// Shows again the fields whose variables a check or handler changed.
void Form::refresh() {
  // Compares what each variable shows now with what was last drawn; draw() records the new text,
  // so a change is handled once.
  for (int k = 0; k < size(); ++k) {
    if (snapshot(k) == shown_[k]) continue;
    if (k == current_ && editing_) {
      begin_edit();
    } else {
      draw(k);
    }
  }
}

void Form::redisplay(int k) {
  if (k == current_ && editing_) {
    begin_edit();
  } else {
    draw(k);
  }
}

void Form::redisplay() {
  for (int k = 0; k < size(); ++k) redisplay(k);
}

std::string Form::typed_text() const {
  if (editing_ && fields_[current_].kind == FieldKind::kEntry) return editor_.text();
  const Field& f = fields_[current_];
  // Fields other than entries have no text function, and calling an empty std::function would
  // throw.
  return f.text ? f.text() : std::string();
}

std::string Form::snapshot(int k) const {
  const Field& f = fields_[k];
  if (f.kind == FieldKind::kEntry) return f.shown();
  if (f.kind == FieldKind::kChoice) return std::to_string(f.chosen());
  // Matches the empty string add() puts in shown_, so invisible fields never look changed.
  return {};
}

void Form::draw(int k) {
  const Field& f = fields_[k];
  // Records the variable's text even while the typing is what is drawn, so unfinished typing is
  // not mistaken for a changed variable.
  shown_[k] = snapshot(k);
  const bool live = k == current_ && editing_;
  Screen& screen = window_.screen();
  const Colour saved = screen.colour();
  screen.set_colour(window_.colour());
  if (f.kind == FieldKind::kEntry) {
    window_.put_text(f.row, f.col, live ? editor_.visible() : shown_[k]);
  } else if (f.kind == FieldKind::kChoice) {
    const int marked = live ? choice_ : f.chosen();
    for (size_t i = 0; i < f.items.size(); ++i) {
      // Compared as int, so that -1 marks no item.
      const bool on = static_cast<int>(i) == marked;
      screen.set_colour(on ? reversed(window_.colour()) : window_.colour());
      window_.put_text(f.row, f.items[i].col, f.items[i].text);
    }
  }
  screen.set_colour(saved);
}

void Form::place_cursor() {
  Screen& screen = ui_.screen();
  const Field& f = fields_[current_];
  const bool typing = editing_ && f.kind == FieldKind::kEntry;
  // A choice shows its value reversed; with nothing chosen yet, the cursor on its first item says where the
  // user is.
  const bool unchosen = editing_ && f.kind == FieldKind::kChoice && choice_ < 0 && !f.items.empty();
  // Hides the cursor on a pause field and on a choice that already has a reversed item.
  screen.show_cursor(typing || unchosen);
  if (typing) window_.move_cursor(f.row, f.col + editor_.cursor_column());
  if (unchosen) window_.move_cursor(f.row, f.items.front().col);
}

}  // namespace quorix
