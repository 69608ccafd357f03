// UTF-8 to and from code points: the texts of the records and of the screen are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quorix {

// Each malformed byte becomes U+FFFD.
std::u32string from_utf8(std::string_view text);
// Appends one code point; surrogates and values above U+10FFFF append nothing.
void append_utf8(std::string& out, char32_t c);
// Surrogates and values above U+10FFFF are written as U+FFFD.
std::string to_utf8(std::u32string_view text);

// The terminal cells a character takes: 1 for most, 2 for the wide East Asian characters and most emoji, 0
// for combining marks and other zero-width characters, -1 for control characters. Decided by the C.UTF-8
// locale's tables whatever the program's locale.
int cell_width(char32_t c);

}  // namespace quorix
