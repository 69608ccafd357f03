/*
 * Checks the code page 437 lookup and the UTF-8 decoder and encoder against expected values
 * written out by hand. The glyph constants are compared with the same lookup that the second test
 * samples at the edges of its ranges, so a wrong constant and a wrong table entry both show up.
 * The UTF-8 tests cover decoding first, then encoding and the way back.
 */
#include "ui/glyphs.h"

#include <gtest/gtest.h>

#include "data/utf8.h"

namespace quorix {
namespace {

// Every named glyph is the code page 437 character it stands for.
TEST(Glyphs, NamedGlyphsMatchTheCodePage) {
  using namespace glyph;
  const struct {
    uint8_t byte;
    char32_t glyph;
  } cases[] = {
      {0xC9, kDoubleTopLeft},    {0xCD, kDoubleHorizontal},    {0xBB, kDoubleTopRight},
      {0xBA, kDoubleVertical},   {0xC8, kDoubleBottomLeft},    {0xBC, kDoubleBottomRight},
      {0xCC, kDoubleTeeRight},   {0xB9, kDoubleTeeLeft},       {0xCB, kDoubleTeeDown},
      {0xCA, kDoubleTeeUp},      {0xCE, kDoubleCross},         {0xDA, kSingleTopLeft},
      {0xC4, kSingleHorizontal}, {0xBF, kSingleTopRight},      {0xB3, kSingleVertical},
      {0xC0, kSingleBottomLeft}, {0xD9, kSingleBottomRight},   {0xC3, kSingleTeeRight},
      {0xB4, kSingleTeeLeft},    {0xC2, kSingleTeeDown},       {0xC1, kSingleTeeUp},
      {0xC5, kSingleCross},      {0xC7, kSingleOnDoubleRight}, {0xB6, kSingleOnDoubleLeft},
      {0xDB, kFullBlock},        {0xB0, kLightShade},          {0xB1, kMediumShade},
      {0xB2, kDarkShade},        {0xDC, kLowerHalf},           {0xDF, kUpperHalf},
      {0xFB, kCheckMark},        {0x10, kPointerRight},        {0x1E, kPointerUp},
      {0xAE, kGuillemetLeft},    {0xAF, kGuillemetRight},
  };
  // The cast matters to the message: streamed as uint8_t, the byte would print as a raw character
  // instead of as hex, such as c9.
  for (const auto& c : cases) EXPECT_EQ(cp437_to_unicode(c.byte), c.glyph) << std::hex << int(c.byte);
}

TEST(Glyphs, WholeCodePage) {
  // Byte 0x00 comes out as a blank, not as U+0000, while 0x01 and 0x1F give pictures, not control
  // codes.
  EXPECT_EQ(cp437_to_unicode(0x00), U' ');
  EXPECT_EQ(cp437_to_unicode(0x01), U'\u263A');
  EXPECT_EQ(cp437_to_unicode(0x1F), U'\u25BC');
  EXPECT_EQ(cp437_to_unicode('A'), U'A');
  EXPECT_EQ(cp437_to_unicode(0x7E), U'~');
  EXPECT_EQ(cp437_to_unicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437_to_unicode(0x80), U'\u00C7');
  EXPECT_EQ(cp437_to_unicode(0x9E), U'\u20A7');
  EXPECT_EQ(cp437_to_unicode(0xE0), U'\u03B1');
  EXPECT_EQ(cp437_to_unicode(0xFA), U'\u00B7');
  EXPECT_EQ(cp437_to_unicode(0xFF), U'\u00A0');
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
  // One replacement character stands for one rejected byte, and decoding resumes at the very next
  // byte. So E2 95 cut short gives two of them, and in E2 followed by x the x survives.
  const struct {
    std::string bytes;
    std::u32string text;
  } cases[] = {
      {"ab", U"ab"},
      {"\xC3\xA9", U"\u00E9"},
      {"\xE2\x95\x90", U"\u2550"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\x80x", U"\uFFFDx"},                              // stray continuation byte
      {"\xE2\x95", U"\uFFFD\uFFFD"},                      // cut short
      {"\xE2x", U"\uFFFDx"},                              // continuation missing
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(from_utf8(c.bytes), c.text) << c.bytes;
}

TEST(Utf8, EncodesEveryLength) {
  const std::u32string text = U"a\u00E9\u2550\U0001F600";
  EXPECT_EQ(to_utf8(text), "a\xC3\xA9\xE2\x95\x90\xF0\x9F\x98\x80");
  EXPECT_EQ(from_utf8(to_utf8(text)), text);
  // A lone surrogate has no UTF-8 form, so it is written as U+FFFD, the bytes EF BF BD, and would
  // not survive a round trip.
  EXPECT_EQ(to_utf8(U"\xD800"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quorix
