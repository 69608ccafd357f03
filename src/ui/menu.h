// The menu engine: a menu is a framed window with fixed texts and a table of items, each with its key
// character, text, place, optional check field and hint. The items fall into groups, each chosen on its own:
// a plain menu has one group; a menu with several fields (a list of items, then a choice of values on one
// row) has one group per field, and its caller decides which group is chosen next.
//
// Choosing in a group: the highlight moves with Up/Down to the previous/next item of the group, wrapping
// around at either end, and with Left/Right to the previous/next item on the same row (wrapping around on
// that row; nothing when the item is alone on its row). ENTER or CTRL-ENTER chooses the highlighted item,
// typing an item's key character (either case) chooses that item, and the menu's end keys end the choice. Any
// other key beeps: a menu that does not list ESC among its end keys refuses it that way.
//
// The highlighted item is drawn in the selected colour while its group is being chosen; a choice group (a
// field whose items are its values) shows its value in the intensified window colour while another group is
// chosen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/cell.h"
#include "ui/key.h"
#include "ui/ui.h"
#include "ui/window.h"

namespace quorix {

// The highlight of menus and lists: the window colour inverted (foreground and background swapped; a
// foreground that would vanish on the new background becomes white, or black on white).
Colour selected_colour(Colour window);

struct MenuText {
  int row = 0;
  int col = 0;
  std::string text = {};
};

struct MenuItem {
  char32_t key = 0;  // the key character that chooses the item; 0: none
  std::string text = {};
  int row = 0;  // window coordinates of the text
  int col = 0;
  int mark_col = 0;       // the column of the item's one-character check field; 0: none
  std::string hint = {};  // shown on the menu's hint row while the item is highlighted
  int group = 0;
  bool toggles = false;  // choosing the item toggles its check mark; the choice goes on
  // Run by Menu::run with the item's check mark shown; without one, run() returns the item.
  std::function<void()> action = {};
};

// A key that ends the choice. Menu::run performs its action and goes on choosing on the same item; a key
// without an action is returned.
struct MenuKey {
  Key key = {};
  std::function<void()> action = {};
};

struct MenuDef {
  WindowShape shape = {};
  WinKind kind = WinKind::kOther;
  Subject subject = Subject::kOther;
  std::string help = "MENU";
  std::vector<MenuText> texts = {};
  std::vector<int> single_lines = {};  // rows of single separator lines
  std::vector<int> double_lines = {};  // rows of double separator lines
  std::vector<MenuItem> items = {};
  std::vector<int> choice_groups = {};  // groups that are choices of a value
  std::vector<MenuKey> keys = {};       // the end keys, beyond ENTER and the key characters
  int hint_row = 0;                     // 0: the menu has no hints
  int hint_col = 0;                     // 0: hints are centred inside the frame
};

struct MenuChoice {
  int item = -1;  // index into MenuDef::items; -1 when an end key ended the choice
  Key key;        // ENTER, CTRL-ENTER, the key character typed, or the end key
};

class Menu {
 public:
  // Opens the window in the colours of its kind and subject, with its help topic, and draws it.
  Menu(Ui& ui, MenuDef def);
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // One choice in `group`, starting on the group's current item; the cursor is hidden. The menu is redrawn
  // first, so whatever a caller ran over it is gone.
  MenuChoice choose(int group = 0);

  // The loop of a plain menu: an item with an action gets its check mark, runs and loses the mark again; an
  // end key with an action runs it (the terminal is then sent whole, as another program may have used it);
  // either way the choice goes on on the same item. Anything else is returned.
  MenuChoice run(int group = 0);

  int current(int group = 0) const;  // the group's highlighted item, or its value
  void set_current(int group, int item);
  bool marked(int item) const { return marks_[item]; }
  void set_mark(int item, bool on);
  void clear_marks(int group);

  void redraw();
  Window& window() { return window_; }

 private:
  // Runs an item's or a key's action; an exception it lets out goes to the stop prompt, and the choice goes
  // on.
  void guarded(const std::function<void()>& action);
  std::vector<int> items_of(int group) const;
  bool is_choice(int group) const;
  int step(int item, const Key& k) const;
  int item_with_key(int group, char32_t ch) const;
  const MenuKey* end_key(const Key& k) const;
  void draw_item(int item);
  void draw_mark(int item);
  void highlight(int item);
  void show_hint(int item);
  MenuChoice finish(int item, Key key);

  Ui& ui_;
  MenuDef def_;
  HelpTopic help_;
  Window window_;
  bool cursor_was_visible_;
  std::vector<bool> marks_ = {};
  std::vector<int> current_ = {};  // by group: an item index, -1 for an empty group
  std::optional<int> active_;
};

}  // namespace quorix
