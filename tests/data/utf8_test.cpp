#include "data/utf8.h"

#include <gtest/gtest.h>

namespace quorix {
namespace {

TEST(CellWidth, WhatATerminalGivesEachCharacter) {
  const struct {
    char32_t c;
    int cells;
  } cases[] = {
      {U'A', 1},      {U'é', 1},      {U'ж', 1},     {U'═', 1},  // a frame glyph
      {U'»', 1},      {U'█', 1},      {U'中', 2},    {U'한', 2},
      {U'😀', 2},      {U'\u0301', 0},  // a combining accent
      {U'\u200B', 0},                  // a zero-width space
      {U'\t', -1},    {U'\x7F', -1},  {U'\x85', -1},
  };
  for (const auto& c : cases) EXPECT_EQ(cell_width(c.c), c.cells) << static_cast<uint32_t>(c.c);
}

}  // namespace
}  // namespace quorix
