/*
 * Checks the Screen, a model of 25 rows by 80 columns that is written to in memory and sent to a
 * Terminal by flush. The first tests read cells straight from the model: cutting at the edges,
 * centring, clearing, and the record of the area last written, from which windows take their
 * place. The flush tests use a terminal that records the runs of cells it gets, then a
 * VirtualTerminal that shows the result.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>
#include <vector>

#include "data/utf8.h"
#include "ui/virtual_terminal.h"

namespace quorix {

// Stands outside the unnamed namespace so that gtest finds it by argument-dependent lookup when it
// prints a failed comparison.
std::ostream& operator<<(std::ostream& os, const Area& a) {
  return os << "{row " << a.row << ", columns " << a.first_col << ".." << a.last_col << "}";
}

namespace {

// Both first and last are included.
std::string text_at(const Screen& s, int row, int first, int last) {
  std::u32string t;
  for (int c = first; c <= last; ++c) t.push_back(s.cell(row, c).ch);
  return to_utf8(t);
}

TEST(Screen, PutTextInTheCurrentColourCutAtColumn80) {
  Screen s;
  s.set_colour({14, 1});
  // a, b and the line glyph take columns 78 to 80, and the d falls off. Columns count glyphs, not
  // UTF-8 bytes.
  s.put_text(3, 78, "ab═d");
  EXPECT_EQ(text_at(s, 3, 77, 80), " ab═");
  EXPECT_EQ(s.cell(3, 78).colour(), (Colour{14, 1}));
  EXPECT_EQ(s.cell(3, 77).colour(), kDefaultColour);
  EXPECT_EQ(text_at(s, 4, 1, 2), "  ");  // no wrap
  s.put_text(26, 1, "x");                // off the screen: dropped
  // x and y fall on columns -1 and 0 and are dropped; z lands on column 1.
  s.put_text(1, -1, "xyz");
  EXPECT_EQ(text_at(s, 1, 1, 2), "z ");
}

TEST(Screen, AreaLastWritten) {
  Screen s;
  EXPECT_EQ(s.area_last_written(), (Area{1, 1, 1}));
  s.put_text(5, 10, "Main");
  EXPECT_EQ(s.area_last_written(), (Area{5, 10, 13}));
  s.put_text(6, 10, "");  // shows nothing
  EXPECT_EQ(s.area_last_written(), (Area{5, 10, 13}));
  s.put_text(7, 77, "abcdef");
  EXPECT_EQ(s.area_last_written(), (Area{7, 77, 80}));
  // The whole field counts as written, blanks included, not just the text in its middle.
  s.put_centred(25, 1, 80, "Hit Any Key to Begin");
  EXPECT_EQ(s.area_last_written(), (Area{25, 1, 80}));
  // For a rectangle of several rows the area keeps the top row, here 12 of 12 to 14.
  s.clear(Rect{12, 4, 14, 30});
  EXPECT_EQ(s.area_last_written(), (Area{12, 4, 30}));
  s.draw(2, 2, U'x');  // frames and fills are not "written"
  s.fill(Rect{1, 1, 3, 3}, U'y');
  EXPECT_EQ(s.area_last_written(), (Area{12, 4, 30}));
  s.clear();
  EXPECT_EQ(s.area_last_written(), (Area{1, 1, 80}));
}

TEST(Screen, ClearBlanksARectangleInTheCurrentColour) {
  Screen s;
  for (int r = 1; r <= 4; ++r) s.put_text(r, 1, "abcdef");
  s.set_colour({7, 1});
  s.clear(Rect{2, 2, 3, 4});
  EXPECT_EQ(text_at(s, 1, 1, 6), "abcdef");
  EXPECT_EQ(text_at(s, 2, 1, 6), "a   ef");
  EXPECT_EQ(text_at(s, 3, 1, 6), "a   ef");
  EXPECT_EQ(text_at(s, 4, 1, 6), "abcdef");
  EXPECT_EQ(s.cell(2, 2).colour(), (Colour{7, 1}));
  EXPECT_EQ(s.cell(2, 5).colour(), kDefaultColour);
}

TEST(Screen, CentreText) {
  const struct {
    std::u32string text;
    int width;
    std::u32string centred;
  } cases[] = {
      {U"abc", 7, U"  abc  "},     {U"ab", 7, U"  ab   "},  // the odd blank goes right
      {U"  ab    ", 6, U"  ab  "},                          // own blanks do not count
      {U"abcdefgh", 5, U"abcde"},  {U"", 3, U"   "},       {U"abc", 0, U""},
  };
  for (const auto& c : cases) EXPECT_EQ(centre_text(c.text, c.width), c.centred) << to_utf8(c.text);

  Screen s;
  s.put_text(2, 1, "xxxxxxxxxx");
  // The field is 8 wide from column 2, so its blanks overwrite columns 2 to 9 and the x at 1 and
  // 10 stay.
  s.put_centred(2, 2, 8, "Hi");
  EXPECT_EQ(text_at(s, 2, 1, 10), "x   Hi   x");
}

// Records what the screen sends, to show that a flush sends the changed part of each row only.
class RecordingTerminal : public Terminal {
 public:
  void put_cells(int row, int col, std::span<const Cell> cells) override {
    // A run is kept as row, first column and number of cells.
    runs.emplace_back(row, col, cells.size());
  }
  void move_cursor(int row, int col) override { cursor = {row, col}; }
  void show_cursor(bool visible) override { cursor_visible = visible; }
  void beep() override {}
  void flush() override { ++flushes; }
  Key read_key() override { return {}; }

  std::vector<std::tuple<int, int, size_t>> runs;
  std::pair<int, int> cursor;
  bool cursor_visible = false;
  int flushes = 0;
};

TEST(Screen, FlushSendsWhatChanged) {
  Screen s;
  RecordingTerminal t;
  s.flush(t);
  EXPECT_EQ(t.runs.size(), 25u);  // the first flush sends everything
  EXPECT_EQ(t.runs[24], std::make_tuple(25, 1, size_t{80}));

  t.runs.clear();
  s.put_text(3, 10, "a");
  s.put_text(3, 12, "b");
  s.set_colour({4, 0});
  s.put_text(9, 80, " ");  // same blank, other colour
  s.move_cursor(9, 80);
  s.show_cursor(false);
  s.flush(t);
  // Row 3 goes out as one run from the first changed column to the last, 10 to 12, with the
  // unchanged column 11 in it. On row 9 the colour alone makes the cell count as changed.
  EXPECT_EQ(t.runs, (std::vector<std::tuple<int, int, size_t>>{{3, 10, 3}, {9, 80, 1}}));
  EXPECT_EQ(t.cursor, std::make_pair(9, 80));
  EXPECT_FALSE(t.cursor_visible);
  // The count is not cleared with runs, so it includes the first flush.
  EXPECT_EQ(t.flushes, 2);

  t.runs.clear();
  s.flush(t);
  EXPECT_TRUE(t.runs.empty());
  // Makes the screen forget what the terminal shows, so the next flush sends all 25 rows although
  // no cell has changed.
  s.invalidate();
  s.flush(t);
  EXPECT_EQ(t.runs.size(), 25u);
}

TEST(Screen, FlushShowsTheScreenOnTheVirtualTerminal) {
  Screen s;
  VirtualTerminal t;
  s.set_colour({2, 0});
  s.put_text(4, 5, "██ QUORIX");
  s.flush(t);
  s.set_default_colour();
  // Column 8 holds the Q; the glyphs and colours around it must stay as the first flush left them.
  s.put_text(4, 8, "q");
  s.flush(t);
  EXPECT_EQ(t.row_text(4), "    ██ qUORIX");
  EXPECT_EQ(t.colour_at(4, 5), (Colour{2, 0}));
  EXPECT_EQ(t.colour_at(4, 8), kDefaultColour);
  EXPECT_EQ(t.cursor_row(), 1);
  EXPECT_TRUE(t.cursor_visible());
}

}  // namespace
}  // namespace quorix
