/*
 * Checks the terminal that the other tests stand on: it hands out queued keys in order and keeps
 * the cells it is sent for row_text, dump and colour_at.
 */
#include "ui/virtual_terminal.h"

#include <gtest/gtest.h>

namespace quorix {
namespace {

TEST(VirtualTerminal, ReadingPastTheScriptThrows) {
  VirtualTerminal t;
  t.push({Key::of(KeyCode::kEnter), Key::function(2)});
  // One key per character, not per byte: é takes two bytes in UTF-8 but adds one key, so four are
  // queued.
  t.type("é1");
  EXPECT_EQ(t.keys_left(), 4u);
  EXPECT_EQ(t.read_key(), Key::of(KeyCode::kEnter));
  EXPECT_EQ(t.read_key(), Key::function(2));
  EXPECT_EQ(t.read_key(), Key::character(U'\u00E9'));
  EXPECT_EQ(t.read_key(), Key::character(U'1'));
  EXPECT_THROW(t.read_key(), ScriptExhausted);
  EXPECT_THROW(t.read_key(), ScriptExhausted);
}

// 25 lines, each with its trailing blanks dropped and a '\n'; glyphs as UTF-8; colours kept per cell.
TEST(VirtualTerminal, DumpsRowsAsTrimmedUtf8Lines) {
  VirtualTerminal t;
  EXPECT_EQ(t.dump(), std::string(25, '\n'));

  const Cell run[] = {{U'\u2554', 1, 7}, {U' ', 1, 7}, {U'x', 14, 4}, {U' ', 1, 7}};
  t.put_cells(1, 3, run);
  // Columns 79 and 80 take the first two cells; the x and the last blank are dropped.
  t.put_cells(25, 79, run);  // cut at column 80
  EXPECT_EQ(t.row_text(1), "  \xE2\x95\x94 x");
  EXPECT_EQ(t.row_text(25), std::string(78, ' ') + "\xE2\x95\x94");
  EXPECT_EQ(t.dump(), "  \xE2\x95\x94 x\n" + std::string(23, '\n') + std::string(78, ' ') + "\xE2\x95\x94\n");
  EXPECT_EQ(t.colour_at(1, 5), (Colour{14, 4}));
  EXPECT_EQ(t.colour_at(1, 6), (Colour{1, 7}));
  EXPECT_EQ(t.colour_at(1, 7), kDefaultColour);
}

}  // namespace
}  // namespace quorix
