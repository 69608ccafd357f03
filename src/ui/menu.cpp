/*
 * Draws a framed menu and runs the choosing of its items. choose() makes one group active,
 * redraws, and reads keys until an item or an end key settles the choice; finish() then takes the
 * highlight away. run() wraps choose() in a loop that performs the actions attached to items and
 * end keys. The drawing methods work from shared state: current_ holds the selected item of each
 * group, marks_ the check marks, and active_ the group being chosen, which is empty between
 * choices.
 */
#include "ui/menu.h"

#include <algorithm>
#include <exception>

#include "data/utf8.h"
#include "ui/glyphs.h"

namespace quorix {
namespace {

// Folds ASCII letters only, so any other key character has to match exactly.
char32_t fold(char32_t c) {
  return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}

bool is_move(const Key& k) {
  return k.is(KeyCode::kUp) || k.is(KeyCode::kDown) || k.is(KeyCode::kLeft) || k.is(KeyCode::kRight);
}

// The neighbour of position p among n, wrapping around.
int wrap(int p, int delta, int n) {
  // Adding n keeps the left operand from going negative: from position 0 of 4, a step of -1 gives
  // (0 - 1 + 4) % 4 = 3.
  return (p + delta + n) % n;
}

}  // namespace

Colour selected_colour(Colour window) {
  Colour c{window.bg, static_cast<uint8_t>(window.fg & 7)};
  // Masking the foreground to 0..7 can make both colours equal: 14 on 6 gives 6 on 6, so the text
  // becomes 7; 15 on 7 gives 7 on 7, so it becomes 0.
  if (c.fg == c.bg) c.fg = c.bg == 7 ? 0 : 7;
  return c;
}

// def_ has to be declared before help_, window_ and marks_, which are initialised from it once the
// parameter has been moved away. The cursor state is likewise saved before the body hides the
// cursor.
Menu::Menu(Ui& ui, MenuDef def)
    : ui_(ui),
      def_(std::move(def)),
      help_(ui, def_.help),
      window_(ui.screen(), def_.shape, ui.colours(def_.kind, def_.subject)),
      cursor_was_visible_(ui.screen().cursor_visible()),
      marks_(def_.items.size(), false) {
  int groups = 0;
  for (const MenuItem& it : def_.items) groups = std::max(groups, it.group + 1);
  // Sized by the highest group number, so with groups 0 and 2 there are three slots and slot 1
  // stays -1.
  current_.assign(static_cast<size_t>(groups), -1);
  for (int g = 0; g < groups; ++g) {
    const std::vector<int> items = items_of(g);
    if (!items.empty()) current_[g] = items.front();
  }
  ui_.screen().show_cursor(false);
  redraw();
}

Menu::~Menu() {
  ui_.screen().show_cursor(cursor_was_visible_);
}

std::vector<int> Menu::items_of(int group) const {
  std::vector<int> out;
  for (size_t i = 0; i < def_.items.size(); ++i) {
    if (def_.items[i].group == group) out.push_back(static_cast<int>(i));
  }
  return out;
}

bool Menu::is_choice(int group) const {
  return std::ranges::find(def_.choice_groups, group) != def_.choice_groups.end();
}

int Menu::current(int group) const {
  return group >= 0 && group < static_cast<int>(current_.size()) ? current_[group] : -1;
}

void Menu::set_current(int group, int item) {
  if (group < 0 || group >= static_cast<int>(current_.size())) return;
  const int old = current_[group];
  // Changed before either item is drawn, because draw_item() reads current_ to pick the colour.
  // The item must be a valid index; only the group is checked.
  current_[group] = item;
  if (old >= 0) draw_item(old);
  draw_item(item);
}

void Menu::set_mark(int item, bool on) {
  marks_[item] = on;
  draw_mark(item);
}

void Menu::clear_marks(int group) {
  for (int i : items_of(group)) set_mark(i, false);
}

void Menu::redraw() {
  window_.screen().set_colour(window_.colour());
  for (int r : def_.single_lines) window_.single_separator(r);
  for (int r : def_.double_lines) window_.double_separator(r);
  for (const MenuText& t : def_.texts) window_.put_text(t.row, t.col, t.text);
  for (size_t i = 0; i < def_.items.size(); ++i) {
    draw_mark(static_cast<int>(i));
    draw_item(static_cast<int>(i));
  }
  // The highlighted item is the area last written: what the chosen function opens next to.
  if (active_ && current(*active_) >= 0) {
    draw_item(current(*active_));
    show_hint(current(*active_));
  }
}

void Menu::draw_item(int item) {
  const MenuItem& it = def_.items[item];
  Screen& s = window_.screen();
  const bool is_current = current(it.group) == item;
  // An empty active_ equals no group, so between choices nothing gets the selected colour.
  if (is_current && active_ == it.group) {
    s.set_colour(selected_colour(window_.colour()));
  } else if (is_current && is_choice(it.group)) {
    // Flips the intensity bit: foreground 7 becomes 15, and 15 becomes 7.
    s.set_colour(Colour{static_cast<uint8_t>(window_.colour().fg ^ 8), window_.colour().bg});
  }
  window_.put_text(it.row, it.col, it.text);
  s.set_colour(window_.colour());
}

void Menu::draw_mark(int item) {
  const MenuItem& it = def_.items[item];
  // An item without a check field still keeps its mark in marks_; it just isn't drawn.
  if (it.mark_col == 0) return;
  window_.put_text(it.row, it.mark_col, marks_[item] ? to_utf8(std::u32string(1, glyph::kCheckMark)) : " ");
}

void Menu::highlight(int item) {
  const int group = def_.items[item].group;
  const int old = current_[group];
  current_[group] = item;
  if (old >= 0 && old != item) draw_item(old);
  draw_item(item);
  show_hint(item);
}

void Menu::show_hint(int item) {
  if (def_.hint_row == 0) return;
  const int inner = window_.cols() - 2;
  // Clears the whole row inside the frame (columns 2 to 79 when the window has 80), so a shorter
  // hint leaves nothing of a longer one.
  window_.clear(def_.hint_row, 2, def_.hint_row, inner + 1);
  const std::string& hint = item >= 0 ? def_.items[item].hint : std::string();
  if (hint.empty()) return;
  if (def_.hint_col == 0) {
    window_.put_centred(def_.hint_row, 2, inner, hint);
  } else {
    window_.put_text(def_.hint_row, def_.hint_col, hint);
  }
}

int Menu::step(int item, const Key& k) const {
  const MenuItem& it = def_.items[item];
  std::vector<int> ring = items_of(it.group);
  if (k.is(KeyCode::kLeft) || k.is(KeyCode::kRight)) {
    // The item itself always survives this filter, so the ring is never empty; alone on its row,
    // it is its own neighbour.
    std::erase_if(ring, [&](int i) { return def_.items[i].row != it.row; });
  }
  const int p = static_cast<int>(std::ranges::find(ring, item) - ring.begin());
  const bool back = k.is(KeyCode::kUp) || k.is(KeyCode::kLeft);
  return ring[wrap(p, back ? -1 : 1, static_cast<int>(ring.size()))];
}

int Menu::item_with_key(int group, char32_t ch) const {
  for (int i : items_of(group)) {
    // When two items of a group share a key, the first in the table wins.
    if (def_.items[i].key != 0 && fold(def_.items[i].key) == fold(ch)) return i;
  }
  return -1;
}

const MenuKey* Menu::end_key(const Key& k) const {
  for (const MenuKey& m : def_.keys) {
    if (m.key == k) return &m;
  }
  return nullptr;
}

MenuChoice Menu::finish(int item, Key key) {
  const int group = *active_;
  // Must come before the drawing, or draw_item() would still use the selected colour.
  active_.reset();
  if (current(group) >= 0) draw_item(current(group));
  show_hint(-1);
  return MenuChoice{item, key};
}

MenuChoice Menu::choose(int group) {
  active_ = group;
  ui_.screen().show_cursor(false);
  redraw();
  for (;;) {
    const Key k = ui_.read_key();
    int chosen = -1;
    if (k.is(KeyCode::kEnter) || k.is(KeyCode::kCtrlEnter)) {
      chosen = current(group);
    } else if (k.is(KeyCode::kChar)) {
      // Item keys are tried before end keys; a character that matches no item can still end the
      // choice below.
      chosen = item_with_key(group, k.ch);
    } else if (is_move(k) && current(group) >= 0) {
      highlight(step(current(group), k));
      continue;
    }
    if (chosen >= 0) {
      // A typed key moves the highlight too, so the next choice in this group starts on that item.
      highlight(chosen);
      if (!def_.items[chosen].toggles) return finish(chosen, k);
      set_mark(chosen, !marks_[chosen]);
      continue;
    }
    if (end_key(k)) return finish(-1, k);
    ui_.beep();
  }
}

void Menu::guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    ui_.unexpected(e.what());
  }
}

MenuChoice Menu::run(int group) {
  for (;;) {
    const MenuChoice c = choose(group);
    if (c.item >= 0) {
      const MenuItem& it = def_.items[c.item];
      if (!it.action) return c;
      // choose() has already ended the highlight here. The mark is removed even after an action
      // throws a std::exception, since guarded() catches it.
      set_mark(c.item, true);
      guarded(it.action);
      set_mark(c.item, false);
      continue;
    }
    // The choice carries only the key, so its entry is looked up again to find the action.
    const MenuKey* k = end_key(c.key);
    if (!k || !k->action) return c;
    guarded(k->action);
    ui_.screen().invalidate();
  }
}

}  // namespace quorix
