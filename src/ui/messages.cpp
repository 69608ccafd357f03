#include "ui/messages.h"

#include "ui/form.h"

#include "data/fixed_string.h"
#include "data/utf8.h"

namespace quorix {
namespace {

// The one-line windows on screen rows 23 to 25; their text stands on window row 2.
constexpr WindowShape kBottomLine{.rows = 3, .cols = 80, .top = 23, .left = 1};
constexpr int kLine = 2;

// Hides the cursor for a scope and brings back what it was.
class HiddenCursor {
 public:
  explicit HiddenCursor(Screen& s) : screen_(s), was_visible_(s.cursor_visible()) { s.show_cursor(false); }
  ~HiddenCursor() { screen_.show_cursor(was_visible_); }
  HiddenCursor(const HiddenCursor&) = delete;
  HiddenCursor& operator=(const HiddenCursor&) = delete;

 private:
  Screen& screen_;
  bool was_visible_;
};

// The marked item of a choice: the window's colours the other way round.
Colour highlight(Colour c) {
  return Colour{c.bg, static_cast<uint8_t>(c.fg & 0x07)};
}

// The question right-justified in 40 columns: trailing blanks go, a longer text is cut. The window puts its
// own "?" after it, so a question that ends in one ("Subtotal by Broker/Inv Co?") does not show two.
std::string confirm_text(const std::string& question) {
  constexpr size_t kWidth = 40;
  std::u32string text = from_utf8(trim_right(question));
  if (!text.empty() && text.back() == U'?')
    text = from_utf8(trim_right(to_utf8(text.substr(0, text.size() - 1))));
  text = text.substr(0, kWidth);
  return to_utf8(std::u32string(kWidth - text.size(), U' ') + text);
}

// The text to ask for an action with no question of its own, or "" when the settings say not to ask.
std::string default_question(int action, bool confirm_add, bool confirm_update, bool confirm_delete) {
  switch (action) {
    case 1:
    case 5:
    case 6:
      return confirm_add ? "Confirm Add" : "";
    case 2:
      return confirm_update ? "Confirm Update" : "";
    case 3:
      return confirm_delete ? "Confirm Delete" : "";
    default:
      return "Confirm Action";
  }
}

void draw_yes_no(Window& w, bool yes) {
  Screen& s = w.screen();
  const Colour normal = w.colour();
  s.set_colour(yes ? highlight(normal) : normal);
  w.put_text(kLine, 51, "Y");
  s.set_colour(yes ? normal : highlight(normal));
  w.put_text(kLine, 53, "N");
  s.set_colour(normal);
}

}  // namespace

void show_error(Ui& ui, const std::string& message) {
  HelpTopic topic(ui, "MENU");
  HiddenCursor cursor(ui.screen());
  Window w(ui.screen(), kBottomLine, ui.colours(WinKind::kOther, Subject::kOther));
  w.put_text(kLine, 67, "(Hit Any Key)");
  ui.beep();
  w.put_centred(kLine, 2, 60, message);
  ui.read_key();
}

bool get_confirm(Ui& ui, int action, const std::string& question, bool confirm_add, bool confirm_update,
                 bool confirm_delete, Key* last_key) {
  if (last_key) *last_key = Key{};
  const std::string text =
      question.empty() ? default_question(action, confirm_add, confirm_update, confirm_delete) : question;
  if (text.empty()) return true;

  HelpTopic topic(ui, "SETTINGS");
  HiddenCursor cursor(ui.screen());
  Window w(ui.screen(), kBottomLine, ui.colours(WinKind::kForms, Subject::kOther));
  w.put_text(kLine, 5, confirm_text(text));
  w.put_text(kLine, 46, "?");
  bool yes = true;
  for (;;) {
    draw_yes_no(w, yes);
    const Key k = ui.read_key();
    if (last_key) *last_key = k;
    switch (k.code) {
      case KeyCode::kEnter:
      case KeyCode::kCtrlEnter:
        return yes;
      case KeyCode::kEsc:
      case KeyCode::kCtrlEsc:
        return false;
      case KeyCode::kLeft:
      case KeyCode::kRight:
      case KeyCode::kUp:
      case KeyCode::kDown:
      case KeyCode::kTab:
      case KeyCode::kShiftTab:
        yes = !yes;
        break;
      case KeyCode::kChar:
        if (k.ch == U'y' || k.ch == U'Y') return true;
        if (k.ch == U'n' || k.ch == U'N') return false;
        if (k.ch == U' ') yes = !yes;
        break;
      default:
        break;
    }
  }
}

Key no_recs(Ui& ui, int row, int col, bool insert_allowed) {
  Screen& s = ui.screen();
  for (;;) {
    s.put_text(row, col, "No Records");
    const Key k = ui.read_key();
    s.clear(Rect{row, col, row, col + 9});
    if (k.is(KeyCode::kEsc) || k.is(KeyCode::kCtrlEsc)) return k;
    if (k.is(KeyCode::kIns) && insert_allowed) return k;
    if (k.is(KeyCode::kCtrlEnter) && !insert_allowed) return k;
  }
}

void show_status(Ui& ui, const std::string& text) {
  ui.screen().put_centred(25, 1, 80, std::string(trim_right(text)) + "...");
  ui.screen().flush(ui.terminal());
}

ProgressWindow::ProgressWindow(Ui& ui, Colour colour)
    : ui_(ui), cursor_was_visible_(ui.screen().cursor_visible()), window_(ui.screen(), kBottomLine, colour) {
  ui_.screen().show_cursor(false);
  window_.put_text(kLine, 3, "-->");
  window_.put_text(kLine, 76, "<--");
  ui_.screen().flush(ui_.terminal());
}

ProgressWindow::~ProgressWindow() {
  ui_.screen().show_cursor(cursor_was_visible_);
}

void ProgressWindow::show(std::string_view message) {
  window_.clear(kLine, 6, kLine, 75);
  window_.put_centred(kLine, 7, 68, message);
  ui_.screen().flush(ui_.terminal());
}

void ProgressWindow::put(int col, std::string_view text) {
  window_.put_text(kLine, col, text);
  ui_.screen().flush(ui_.terminal());
}

bool ask_yes_no(Ui& ui, const std::string& question, int width, Colour colour,
                const std::string& help_topic) {
  Window w(ui.screen(), WindowShape{3, width, 23, (80 - width) / 2 + 1}, colour);
  w.put_text(2, 3, question);
  const int col = 3 + static_cast<int>(from_utf8(question).size()) + 2;
  char answer = 'Y';
  Form form(ui, w, help_topic);
  form.add(start_field());
  form.add(choice_field(2, {{"Y", col}, {"N", col + 2}}, answer));
  form.add(end_field());
  // Typing the letter answers at once, as in the confirmation window.
  form.alert({Key::character('Y'), Key::character('y'), Key::character('N'), Key::character('n')},
             [&answer](Form&, const Key& k) {
               answer = (k.ch == 'Y' || k.ch == 'y') ? 'Y' : 'N';
               return Next::accept();
             });
  return form.run(1) == Outcome::kAccepted && answer == 'Y';
}

}  // namespace quorix
