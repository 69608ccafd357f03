/*
 * Checks a Menu by queueing keys on a virtual terminal, letting choose() or run() read them, and
 * comparing the choice, the beeps, the marks and the screen. choose() returns one choice, while
 * run() carries out actions and goes on until something without an action is chosen. Two layouts
 * serve the tests: a single column of items, and a window with two groups chosen in turn. After a
 * call the terminal still shows what was there when the last key was read, so later changes need
 * flush() before they can be checked.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "data/utf8.h"
#include "ui/glyphs.h"
#include "ui/virtual_terminal.h"

namespace quorix {
namespace {

const Key kUp = Key::of(KeyCode::kUp), kDown = Key::of(KeyCode::kDown), kLeft = Key::of(KeyCode::kLeft),
          kRight = Key::of(KeyCode::kRight), kEnter = Key::of(KeyCode::kEnter),
          kCtrlEnter = Key::of(KeyCode::kCtrlEnter), kEsc = Key::of(KeyCode::kEsc),
          kCtrlEsc = Key::of(KeyCode::kCtrlEsc), kF2 = Key::function(2), kF10 = Key::function(10);
// In UTF-8, because the rows read from the terminal are compared as UTF-8 strings.
const std::string kCheck = to_utf8(std::u32string(1, glyph::kCheckMark));

// The main menu's layout: a 22 x 28 window that opens at screen row 2, column 2 (nothing written before).
MenuDef main_menu() {
  // The tests name items and keys by index: 0 to 5 are the numbered items, 6 is Exit, and keys[2]
  // is F10. Changing the order here changes what they check.
  MenuDef m{.shape = {.rows = 22, .cols = 28}, .double_lines = {3}};
  m.texts = {{2, 11, "Main Menu"}, {20, 9, "ENTER:Select"}, {21, 3, "F2:Backup       F10:DOS"}};
  const char* items[] = {"1) Activity",        "2) Security",      "3) Reports",
                         "4) Log Maintenance", "5) Broker/Inv Co", "6) Global Settings"};
  // Items stand on every second row from 5 to 15. The mark column is directly left of the text, so
  // a check mark never covers it.
  for (int i = 0; i < 6; ++i) {
    m.items.push_back({.key = static_cast<char32_t>(U'1' + i),
                       .text = items[i],
                       .row = 5 + 2 * i,
                       .col = 7,
                       .mark_col = 6});
  }
  // Has no mark column and gets no action or toggle in the tests, so choosing it is what ends a
  // run.
  m.items.push_back({.key = U'E', .text = "E) Exit", .row = 17, .col = 7});
  m.keys = {{kCtrlEnter}, {kF2}, {kF10}};
  return m;
}

// A whole screen row of the main menu: `inner` starts at window column 2.
std::string menu_row(const std::string& inner) {
  // The blank in front is screen column 1, left of the window. The 26 columns are the window's 28
  // less the frame, counted in characters, so `inner` must not be longer than that.
  const std::string v = to_utf8(U"\u2551");
  return " " + v + inner + std::string(26 - from_utf8(inner).size(), ' ') + v;
}

class MenuTest : public ::testing::Test {
 protected:
  void flush() { ui.screen().flush(term); }
  Colour colour() const { return ui.colours(WinKind::kOther, Subject::kOther); }
  VirtualTerminal term;
  Ui ui{term};
};

TEST_F(MenuTest, DrawsItsWindowWithTheFirstItemHighlighted) {
  Menu menu(ui, main_menu());
  // ESC is not among this menu's keys, so it only beeps. Lower-case 'e' still finds the item whose
  // key is 'E'.
  term.push({kEsc, Key::character('e')});
  const MenuChoice c = menu.choose();
  EXPECT_EQ(c.item, 6);
  EXPECT_EQ(term.beeps(), 1);  // ESC is refused
  std::string top = " " + to_utf8(U"\u2554"), sep = " " + to_utf8(U"\u2560"),
              bottom = " " + to_utf8(U"\u255A");
  for (int i = 0; i < 26; ++i) {
    top += to_utf8(U"\u2550");
    sep += to_utf8(U"\u2550");
    bottom += to_utf8(U"\u2550");
  }
  top += to_utf8(U"\u2557");
  sep += to_utf8(U"\u2563");
  bottom += to_utf8(U"\u255D");
  // Index r stands for window row r + 1 and screen row r + 2, since the window opens on screen row
  // 2.
  std::vector<std::string> expected(22, menu_row(""));
  expected[0] = top;
  expected[1] = menu_row("         Main Menu");
  expected[2] = sep;
  expected[4] = menu_row("     1) Activity");
  expected[6] = menu_row("     2) Security");
  expected[8] = menu_row("     3) Reports");
  expected[10] = menu_row("     4) Log Maintenance");
  expected[12] = menu_row("     5) Broker/Inv Co");
  expected[14] = menu_row("     6) Global Settings");
  expected[16] = menu_row("     E) Exit");
  expected[19] = menu_row("       ENTER:Select");
  expected[20] = menu_row(" F2:Backup       F10:DOS");
  expected[21] = bottom;
  for (int r = 0; r < 22; ++r) EXPECT_EQ(term.row_text(r + 2), expected[r]) << "window row " << r + 1;
  EXPECT_EQ(term.row_text(1), "");
  EXPECT_EQ(term.row_text(24), "");
  // What the user saw before "e": the first item highlighted, the others in the window colour.
  for (int c = 8; c <= 18; ++c) EXPECT_EQ(term.colour_at(6, c), selected_colour(colour())) << c;
  // "1) Activity" has 11 characters from window column 7, which is screen columns 8 to 18. Column
  // 19 is the first past the text, so the highlight must end before it.
  EXPECT_EQ(term.colour_at(6, 19), colour());
  EXPECT_EQ(term.colour_at(8, 8), colour());
  EXPECT_FALSE(term.cursor_visible());
}

TEST_F(MenuTest, ChoosingByKeyCharacterCursorAndEnter) {
  const struct {
    const char* what;
    std::vector<Key> keys;
    // Counted from 0, and -1 when a key ended the choice without an item, as F10 does even after
    // Down has moved the highlight.
    int item;
    Key key;
    int beeps;
  } cases[] = {
      {"key character", {Key::character('4')}, 3, Key::character('4'), 0},
      {"key character in the other case", {Key::character('e')}, 6, Key::character('e'), 0},
      {"an unknown character beeps", {Key::character('x'), Key::character('2')}, 1, Key::character('2'), 1},
      {"Down and ENTER", {kDown, kDown, kEnter}, 2, kEnter, 0},
      {"Up from the first item wraps to the last", {kUp, kEnter}, 6, kEnter, 0},
      {"Down from the last item wraps to the first", {kUp, kDown, kEnter}, 0, kEnter, 0},
      {"Left and Right need items on the same row", {kRight, kLeft, kEnter}, 0, kEnter, 0},
      {"CTRL-ENTER acts like ENTER", {kDown, kCtrlEnter}, 1, kCtrlEnter, 0},
      {"an end key", {kDown, kF10}, -1, kF10, 0},
      {"ESC refused", {kEsc, kEnter}, 0, kEnter, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A terminal and Ui of its own for each case, so that the beep count and the highlight start
    // afresh.
    VirtualTerminal t;
    Ui u(t);
    Menu menu(u, main_menu());
    for (const Key& k : c.keys) t.push(k);
    const MenuChoice got = menu.choose();
    EXPECT_EQ(got.item, c.item);
    EXPECT_EQ(got.key, c.key);
    EXPECT_EQ(t.beeps(), c.beeps);
    // Shows that choose() read to the end of the sequence and did not return on an earlier key.
    EXPECT_EQ(t.keys_left(), 0u);
  }
}

TEST_F(MenuTest, RunMarksTheRunningItemAndGoesOnOnTheSameItem) {
  MenuDef def = main_menu();
  std::vector<std::string> seen;  // the item's check field while its function runs
  for (int i = 0; i < 6; ++i) {
    def.items[i].action = [&, i] {
      // Window row 5 + 2i, column 6 is screen row 6 + 2i, column 7. The cell is read from the Ui's
      // screen, since the mark need not have reached the terminal while the action runs.
      const Cell& mark = ui.screen().cell(6 + 2 * i, 7);
      seen.push_back(std::to_string(i + 1) + (mark.ch == glyph::kCheckMark ? " marked" : " unmarked"));
    };
  }
  int shells = 0;
  // F10 now has an action, so run() carries it out and goes on instead of returning.
  def.keys[2].action = [&] { ++shells; };
  Menu menu(ui, std::move(def));
  // '4' runs item 4, F10 leaves the highlight there, and ENTER runs it again. Down and CTRL-ENTER
  // run item 5, and E ends the run.
  term.push({Key::character('4'), kF10, kEnter, kDown, kCtrlEnter, Key::character('E')});
  const MenuChoice c = menu.run();
  EXPECT_EQ(c.item, 6);
  EXPECT_EQ(shells, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"4 marked", "4 marked", "5 marked"}));
  // The mark shows only while the action runs, so none may be left once run() has returned.
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(menu.marked(i));
  flush();
  EXPECT_EQ(term.row_text(12), menu_row("     4) Log Maintenance"));
  EXPECT_EQ(term.beeps(), 0);
}

// An exception that an item's action lets out goes to the stop prompt, after the program's clean-up: ENTER
// goes back to the menu, ESC ends the program.
TEST_F(MenuTest, AnExceptionFromAnActionGoesToTheStopPrompt) {
  MenuDef def = main_menu();
  def.items[0].action = [] { throw std::runtime_error("boom"); };
  int cleanups = 0;
  ui.set_cleanup([&] { ++cleanups; });
  {
    Menu menu(ui, def);
    // The first key throws, ENTER answers the stop prompt, and E is then read by the menu again.
    // Getting item 6 proves that the menu went on.
    term.push({Key::character('1'), kEnter, Key::character('E')});
    EXPECT_EQ(menu.run().item, 6);
    EXPECT_EQ(cleanups, 1);
  }
  Menu menu(ui, def);
  term.push({Key::character('1'), kEsc});
  // ESC at the prompt leaves run() by an EndProgram exception, so no MenuChoice comes back.
  EXPECT_THROW(menu.run(), EndProgram);
  EXPECT_NE(term.dump().find("Program Stop  Error : boom"), std::string::npos) << term.dump();
  // One clean-up for each exception: the count carries over from the first menu.
  EXPECT_EQ(cleanups, 2);
}

TEST_F(MenuTest, RunReturnsEndKeysWithoutAnAction) {
  MenuDef def = main_menu();
  // Replaces the layout's keys, so ESC, which main_menu() refuses, now ends the run with item -1.
  def.keys = {{kEsc}, {kCtrlEsc}, {kF10}};
  for (const Key& k : {kEsc, kCtrlEsc}) {
    SCOPED_TRACE(key_name(k));
    Menu menu(ui, def);
    term.push(k);
    const MenuChoice c = menu.run();
    EXPECT_EQ(c.item, -1);
    EXPECT_EQ(c.key, k);
  }
}

TEST_F(MenuTest, HintFollowsTheHighlight) {
  MenuDef def = main_menu();
  // Window row 19 is screen row 20, the row checked below.
  def.hint_row = 19;
  def.items[0].hint = "Buy, sell, distribute";
  def.items[1].hint = "Browse securities";
  def.keys.push_back({kEsc});
  Menu menu(ui, std::move(def));
  term.push({kDown, kEsc});
  menu.choose();
  // The terminal still holds the screen as it was when ESC was read, with the second item
  // highlighted.
  EXPECT_EQ(term.row_text(20), menu_row("    Browse securities")) << "while highlighted";
  // choose() takes the hint away as it returns, but the terminal shows that only after a flush.
  flush();
  EXPECT_EQ(term.row_text(20), menu_row("")) << "after the choice";

  term.push({kDown, kEsc});
  menu.choose();  // from "2) Security" on to "3) Reports", which has no hint
  EXPECT_EQ(term.row_text(20), menu_row(""));
}

TEST_F(MenuTest, ToggledCheckMarksStayInTheChoice) {
  MenuDef def = main_menu();
  // Exit is left out: an item that toggles keeps choose() going, so one that does not is needed to
  // end it.
  for (int i = 0; i < 6; ++i) def.items[i].toggles = true;
  Menu menu(ui, std::move(def));
  // ENTER marks item 1, '3' marks item 3, '2' marks item 2 and clears it again, and 'e' makes the
  // choice.
  term.push(
      {kEnter, kDown, Key::character('3'), Key::character('2'), Key::character('2'), Key::character('e')});
  EXPECT_EQ(menu.choose().item, 6);
  EXPECT_TRUE(menu.marked(0));
  EXPECT_FALSE(menu.marked(1));  // on and off again
  EXPECT_TRUE(menu.marked(2));
  flush();
  // Four blanks fill window columns 2 to 5, the mark is in column 6, and the text stays at column
  // 7 as without a mark.
  EXPECT_EQ(term.row_text(6), menu_row("    " + kCheck + "1) Activity"));
  EXPECT_EQ(term.row_text(8), menu_row("     2) Security"));
  EXPECT_EQ(term.row_text(10), menu_row("    " + kCheck + "3) Reports"));
}

// The log maintenance layout: a list of logs (group 1) and the dates choice (group 2) in one window.
MenuDef log_menu() {
  MenuDef m{.shape = {.rows = 16, .cols = 43}, .subject = Subject::kActivityAll, .help = "LOGS"};
  m.double_lines = {3, 13};
  m.texts = {{2, 15, "Log Maintenance"},
             {12, 10, "For Dates :"},
             {14, 3, "ENTER:Accept/Select       ESC:Prev/Quit"},
             {15, 19, "F10:DOS"}};
  const char* logs[] = {"1) Open Shares Log", "2) Sold Shares Log", "3) Distribution Log"};
  for (int i = 0; i < 3; ++i) {
    m.items.push_back({.key = static_cast<char32_t>(U'1' + i),
                       .text = logs[i],
                       .row = 5 + 2 * i,
                       .col = 13,
                       .mark_col = 12,
                       .group = 1});
  }
  // ALL and RANGE are items 3 and 4. They have no key character, so the cursor keys pick them, and
  // Left and Right work because they share row 12.
  m.items.push_back({.text = "ALL", .row = 12, .col = 29, .group = 2});
  m.items.push_back({.text = "RANGE", .row = 12, .col = 33, .group = 2});
  // A choice group keeps showing its current value in a colour of its own while another group is
  // being chosen.
  m.choice_groups = {2};
  m.keys = {{kCtrlEsc}, {kEsc}, {kF10}};
  return m;
}

TEST_F(MenuTest, FieldsOfOneWindowChosenInTurn) {
  // The menu's own topic must take over from this outer one while the menu exists.
  HelpTopic outer(ui, "MAIN");
  Menu menu(ui, log_menu());
  EXPECT_EQ(ui.help_topic(), "LOGS");
  const Colour win = ui.colours(WinKind::kOther, Subject::kActivityAll);
  // The value colour flips the bit worth 8 in the foreground and keeps the background: 7 becomes
  // 15, and 15 becomes 7.
  const Colour value{static_cast<uint8_t>(win.fg ^ 8), win.bg};
  // Window at screen row 2, column 2: window (r, c) is screen (r + 1, c + 1).
  term.push({kRight, kDown, Key::character('2')});
  // Only the items of group 1 take part. Right finds no neighbour on the row, Down moves to the
  // second log, and '2' chooses it.
  MenuChoice c = menu.choose(1);
  EXPECT_EQ(c.item, 1);
  EXPECT_EQ(term.colour_at(8, 14), selected_colour(win));  // "2) Sold Shares Log" when '2' was read
  EXPECT_EQ(term.colour_at(13, 30), value);                // the dates choice shows its value
  EXPECT_EQ(term.colour_at(13, 34), win);
  // The caller keeps the mark in this layout: clearing the group first leaves just the chosen log
  // marked.
  menu.clear_marks(1);
  menu.set_mark(c.item, true);

  term.push({kRight, kEsc});  // back to the list
  c = menu.choose(2);
  EXPECT_EQ(c.key, kEsc);
  // Leaving by ESC does not undo the move: Right went from ALL to RANGE, and the next choose(2)
  // starts from there.
  EXPECT_EQ(menu.current(2), 4);  // RANGE stays the value
  EXPECT_EQ(term.colour_at(13, 34), selected_colour(win));
  EXPECT_EQ(term.colour_at(8, 14), win) << "no highlight in the list while the choice is chosen";

  term.push({kRight, kLeft, kDown, kEnter});
  c = menu.choose(2);
  EXPECT_EQ(c.item, 3);  // RANGE, ALL, RANGE, then Down wraps to ALL
  EXPECT_EQ(c.key, kEnter);
  flush();
  const std::string v = to_utf8(U"\u2551");
  EXPECT_EQ(term.row_text(8),
            " " + v + "          " + kCheck + "2) Sold Shares Log" + std::string(12, ' ') + v);
  EXPECT_EQ(term.row_text(13), " " + v + "        For Dates :        ALL RANGE" + std::string(5, ' ') + v);
  // With the choice made, ALL drops the highlight and shows as the group's value again.
  EXPECT_EQ(term.colour_at(13, 30), value);
}

TEST_F(MenuTest, RemembersTheChoiceAcrossOpenings) {
  Menu menu(ui, log_menu());
  // Sets RANGE as the group's value before the menu is first used, so CTRL-ENTER alone must choose
  // item 4 and not the group's first item.
  menu.set_current(2, 4);
  term.push({kCtrlEnter});
  const MenuChoice c = menu.choose(2);
  EXPECT_EQ(c.item, 4);
  EXPECT_EQ(c.key, kCtrlEnter);
}

}  // namespace
}  // namespace quorix
