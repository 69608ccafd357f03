// Text from outside the program (a file, an old record, the command line) shown where a control character
// would act instead of showing: on a terminal or in a message. A control character (below U+0020, U+007F to
// U+009F) shows as an escape: \t, \n and \r, else \xHH for C0 and DEL and \u0080 to \u009F for C1; so does
// each byte that is not UTF-8 (\xHH). Everything else stays as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorix {

std::string visible_text(std::string_view text);
// True when visible_text would change nothing.
bool shows_as_is(std::string_view text);

// Input quoted in a message: in double quotes and visible, cut after kQuotedChars characters ("..." then
// follows the closing quote), so that a huge field never floods the message.
inline constexpr size_t kQuotedChars = 40;
std::string quoted_input(std::string_view text);

}  // namespace quorix
