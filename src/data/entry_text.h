// The characters a text entry field takes, and the capitals of an upper-casing field: one rule for what the
// forms let the user type and for every text that reaches the records another way (the import).
//
// A text field takes a character of one terminal cell: not a control character (below U+0020, U+007F to
// U+009F), not a surrogate, not a wide or a combining character, which would shift every column after it.
// An upper-casing field turns a-z and the Latin-1 letters (à to þ but ÷, and ÿ to Ÿ) into capitals; every
// other character stays (ß and µ have no single capital).
#pragma once

#include <string>
#include <string_view>

namespace quorix {

bool entry_char(char32_t c);
char32_t entry_capital(char32_t c);
// The text (UTF-8) with the capitals of an upper-casing field; bytes that are not UTF-8 stay as they are.
std::string entry_capitals(std::string_view utf8);

}  // namespace quorix
