/*
 * Checks how typed text is capitalized and how arbitrary bytes are made visible for display.
 * Capitals are compared with the per-character functions, so typing a text and converting it whole
 * must agree. The display tests cover control characters, malformed UTF-8 and the cut of long
 * quoted input.
 */
#include "data/entry_text.h"

#include <gtest/gtest.h>

#include <string>

#include "data/utf8.h"
#include "data/visible_text.h"

namespace quorix {
namespace {

using namespace std::string_literals;

// The capitals of a whole text are those the field makes of each character as it is typed.
TEST(EntryText, CapitalsOfATextAreThoseOfEachCharacterTyped) {
  // Below 0x800 a character takes one or two bytes in UTF-8, so both lengths are covered.
  for (char32_t c = 1; c < 0x800; ++c) {
    if (!entry_char(c)) continue;
    std::string one, capital;
    append_utf8(one, c);
    append_utf8(capital, entry_capital(c));
    EXPECT_EQ(entry_capitals("a" + one + "z"), "A" + capital + "Z") << static_cast<uint32_t>(c);
  }
  // Bytes that are not UTF-8 stay for the check to find.
  EXPECT_EQ(entry_capitals("caf\xE9 \xC3"), "CAF\xE9 \xC3");
}

// The s suffix keeps the bytes after an embedded NUL. The csi literal is split because \x9B would
// otherwise take the digits 31 into its escape.
TEST(VisibleText, ControlCharactersAndBadBytesShowAsEscapes) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"plain text, \xC3\xA9 and \xE4\xB8\xAD", "plain text, \xC3\xA9 and \xE4\xB8\xAD"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"\x1B[2J"s, "\\x1B[2J"},
      {"A\0B"s, "A\\x00B"},
      {"del\x7F", "del\\x7F"},
      {"csi\xC2\x9B"
       "31m",
       "csi\\u009B31m"},
      {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},
      {"caf\xE9", "caf\\xE9"},
      {"cut \xE4\xB8", "cut \\xE4\\xB8"},
      {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
      {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(visible_text(c.text), c.shown) << c.shown;
    // shows_as_is must be true exactly when visible_text changes nothing.
    EXPECT_EQ(shows_as_is(c.text), c.text == c.shown) << c.shown;
  }
}

TEST(VisibleText, QuotedInputIsCutAfterItsFirstCharacters) {
  EXPECT_EQ(quoted_input("gift"), "\"gift\"");
  EXPECT_EQ(quoted_input(""), "\"\"");
  EXPECT_EQ(quoted_input("\x1B]0;t\x07"), "\"\\x1B]0;t\\x07\"");
  const std::string exact(kQuotedChars, 'x');
  EXPECT_EQ(quoted_input(exact), "\"" + exact + "\"");
  // The dots stand outside the closing quote, so they cannot be taken for input.
  EXPECT_EQ(quoted_input(exact + "\xC3\xA9" + std::string(10'000'000, 'y')), "\"" + exact + "\"...");
  std::string accents;
  // The limit counts characters, not bytes: each accent is two bytes, so the kept part is 2 *
  // kQuotedChars bytes long.
  for (size_t i = 0; i < kQuotedChars + 1; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(quoted_input(accents), "\"" + accents.substr(0, 2 * kQuotedChars) + "\"...");
}

}  // namespace
}  // namespace quorix
