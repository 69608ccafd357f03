/*
 * Checks where a Window opens, how it draws and what it leaves behind. place_window picks the
 * position from the shape and the area last written on the screen; the Window then works in its
 * own coordinates, counted from 1 with the frame included. Closing it, at the end of its scope,
 * puts back the covered cells and sets the default colours.
 */
#include "ui/window.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "ui/virtual_terminal.h"

namespace quorix {

// Outside the unnamed namespace, where gtest's lookup by argument type can find it.
std::ostream& operator<<(std::ostream& os, const Position& p) {
  return os << "{" << p.top << ", " << p.left << "}";
}

namespace {

TEST(WindowPlacement, Rule) {
  const struct {
    const char* what;
    Area last;
    // A side left out of the shape is worked out. Rows: below the area if it fits, else above,
    // else centred. From row 15, 10 rows fill 16 to 25, while 11 rows do not fit and go to 4 to
    // 14.
    WindowShape shape;
    // Columns: right of the area if it fits, else ending at its first column, else centred. Beside
    // 40 to 50, 30 columns fill 51 to 80; 31 do not fit and take 10 to 40. Beside 20 to 60, 41
    // columns fit neither way, and half of the 39 spare ones, rounded down, puts the left edge at
    // 20.
    Position expected;
  } cases[] = {
      {"nothing written yet", {1, 1, 1}, {.rows = 22, .cols = 28}, {2, 2}},
      {"full width", {10, 5, 20}, {.rows = 3, .cols = 80}, {11, 1}},
      {"full height", {10, 60, 70}, {.rows = 25, .cols = 49}, {1, 12}},
      {"full screen", {10, 60, 70}, {.rows = 25, .cols = 80}, {1, 1}},
      {"fixed rows", {5, 5, 5}, {.rows = 3, .cols = 80, .top = 23}, {23, 1}},
      {"fixed both", {20, 70, 75}, {.rows = 10, .cols = 20, .top = 5, .left = 10}, {5, 10}},
      {"fixed, kept on the screen", {1, 1, 1}, {.rows = 3, .cols = 10, .top = 24, .left = 78}, {23, 71}},
      {"below and right", {5, 10, 19}, {.rows = 10, .cols = 30}, {6, 20}},
      {"below to the last row", {15, 1, 1}, {.rows = 10, .cols = 10}, {16, 2}},
      {"above: one row too many below", {15, 1, 1}, {.rows = 11, .cols = 10}, {4, 2}},
      {"above from the first row", {16, 1, 1}, {.rows = 15, .cols = 10}, {1, 2}},
      {"centred vertically", {12, 1, 1}, {.rows = 20, .cols = 10}, {3, 2}},
      {"centred vertically, rounded down", {12, 1, 1}, {.rows = 14, .cols = 10}, {6, 2}},
      {"right up to column 80", {1, 40, 50}, {.rows = 3, .cols = 30}, {2, 51}},
      {"ends at the area's first column", {1, 40, 50}, {.rows = 3, .cols = 31}, {2, 10}},
      {"ends at the area's first column, from column 1", {1, 30, 60}, {.rows = 3, .cols = 30}, {2, 1}},
      {"centred horizontally", {1, 20, 70}, {.rows = 3, .cols = 40}, {2, 21}},
      {"centred horizontally, rounded down", {1, 20, 60}, {.rows = 3, .cols = 41}, {2, 20}},
      {"centred both", {12, 20, 70}, {.rows = 14, .cols = 41}, {6, 20}},
  };
  for (const auto& c : cases) EXPECT_EQ(place_window(c.shape, c.last), c.expected) << c.what;
}

TEST(Window, OpensNextToTheAreaLastWritten) {
  Screen s;
  s.put_text(5, 10, "Item");
  Window w(s, {.rows = 4, .cols = 10}, kDefaultColour);
  EXPECT_EQ(w.top(), 6);
  EXPECT_EQ(w.left(), 14);
  EXPECT_EQ(s.area_last_written(), (Area{5, 10, 13}));  // opening is not writing
  // Window row 2, column 3 is screen row 6 + 2 - 1 = 7, column 14 + 3 - 1 = 16.
  w.put_text(2, 3, "ab");
  EXPECT_EQ(s.area_last_written(), (Area{7, 16, 17}));
  w.clear(2, 2, 3, 9);
  EXPECT_EQ(s.area_last_written(), (Area{7, 15, 22}));
  w.move_cursor(3, 4);
  EXPECT_EQ(s.cursor_row(), 8);
  EXPECT_EQ(s.cursor_col(), 17);
}

TEST(Window, FrameAndSeparators) {
  Screen s;
  VirtualTerminal t;
  {
    Window w(s, {.rows = 7, .cols = 8, .top = 2, .left = 3}, kDefaultColour);
    w.put_text(2, 2, "Title");
    w.double_separator(3);
    w.single_separator(5);
    // Flushed while the window is open. Closing it changes the Screen but not the terminal, so the
    // dump below still shows it.
    s.flush(t);
  }
  EXPECT_EQ(t.dump(),
            "\n"
            "  ╔══════╗\n"
            "  ║Title ║\n"
            "  ╠══════╣\n"
            "  ║      ║\n"
            "  ╟──────╢\n"
            "  ║      ║\n"
            "  ╚══════╝\n" +
                std::string(17, '\n'));
}

// Compares whole cells, so a wrong colour shows up as well as a wrong glyph.
std::vector<Cell> all_cells(const Screen& s) {
  std::vector<Cell> cells;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) cells.push_back(s.cell(r, c));
  return cells;
}

TEST(Window, ClosingRestoresWhatItCoveredInOrder) {
  Screen s;
  for (int r = 1; r <= kScreenRows; ++r) {
    s.set_colour({static_cast<uint8_t>(r % 16), static_cast<uint8_t>(r % 8)});
    s.put_text(r, 1, std::string(80, static_cast<char>('A' + r)));
  }
  const auto before = all_cells(s);
  {
    Window outer(s, {.rows = 10, .cols = 30, .top = 3, .left = 5}, {7, 1});
    outer.put_text(2, 2, "outer");
    const auto with_outer = all_cells(s);
    {
      // Overlaps the outer window in rows 6 to 12, columns 20 to 34, and covers bare screen beyond
      // that, so its closing has to restore both. Windows must close in reverse order of opening,
      // which the nested blocks ensure.
      Window inner(s, {.rows = 8, .cols = 40, .top = 6, .left = 20}, {7, 4});
      inner.put_text(2, 2, "inner");
      EXPECT_NE(all_cells(s), with_outer);
    }
    EXPECT_EQ(all_cells(s), with_outer);
    // The default colour, not the {7, 1} of the outer window, which is still open: whoever goes on
    // writing there has to set the colour again.
    EXPECT_EQ(s.colour(), kDefaultColour);
  }
  EXPECT_EQ(all_cells(s), before);
}

TEST(Window, TakesItsColoursAndRestoresTheDefaults) {
  Screen s;
  s.set_colour({2, 0});
  const Colour forms{1, 7};
  {
    Window w(s, {.rows = 5, .cols = 12, .top = 10, .left = 10}, forms);
    EXPECT_EQ(s.colour(), forms);
    for (int r = 10; r <= 14; ++r)
      for (int c = 10; c <= 21; ++c) ASSERT_EQ(s.cell(r, c).colour(), forms) << r << "," << c;
    EXPECT_EQ(s.cell(10, 22).colour(), kDefaultColour);

    s.set_colour({15, 4});  // a highlight inside the window
    // Text takes the screen's current colour, here the highlight, while a separator is drawn in
    // the window's own colours and leaves the current one alone.
    w.put_text(2, 2, "hi");
    w.single_separator(3);
    EXPECT_EQ(s.cell(11, 11).colour(), (Colour{15, 4}));
    EXPECT_EQ(s.cell(12, 10).colour(), forms);  // separators in the window's colours
    EXPECT_EQ(s.colour(), (Colour{15, 4}));
  }
  // The {2, 0} set before the window opened does not come back.
  EXPECT_EQ(s.colour(), kDefaultColour);
}

TEST(Window, FramelessIsABlankRectangle) {
  Screen s;
  s.put_text(1, 1, std::string(80, '#'));
  // With no frame, the blanks reach the outermost columns and cover all 80 '#'.
  Window w(s, {.rows = 25, .cols = 80, .framed = false}, {7, 0});
  for (int c = 1; c <= kScreenCols; ++c) ASSERT_EQ(s.cell(1, c).ch, U' ');
}

}  // namespace
}  // namespace quorix
