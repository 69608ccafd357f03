#include "book/checks.h"

#include <string_view>

namespace quorix {

int SHORT_TERM(const Book& book, Date purchase, Date as_of) {
  return short_term(purchase, as_of, book.settings.hold_days) ? 1 : 0;
}

namespace {

constexpr std::string_view kForbidden = "'\"/[]:|<>+=;,?*{}";

bool is_drive_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_utf8_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

int VALID_FNAME(std::string& name) {
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  name = name.substr(first) + std::string(first, ' ');
  const size_t end = name.find_last_not_of(' ') + 1;

  int name_len = 0;   // characters of the current component before its dot
  int ext_state = 0;  // 0: no dot yet; after the dot 1 + the extension characters
  int position = 0;   // of the current character, from 1
  for (size_t i = 0; i < end; ++i) {
    const char c = name[i];
    if (is_utf8_continuation(c)) continue;  // belongs to the character already counted
    ++position;
    if (position == 2 && c == ':') {
      if (!is_drive_letter(name[0])) return 0;
      name_len = 0;  // the drive letter is not part of the name
      continue;
    }
    if (kForbidden.find(c) != std::string_view::npos) return 0;
    if (c == '\\') {
      name_len = 0;
      ext_state = 0;
    } else if (c == '.') {
      if (ext_state > 0) return 0;
      ext_state = 1;
    } else if (ext_state > 0) {
      if (ext_state == 4) return 0;
      ++ext_state;
    } else {
      if (name_len == 8) return 0;
      ++name_len;
    }
  }
  return 1;
}

}  // namespace quorix
