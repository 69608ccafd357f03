#include "book/state/checks.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "data/entry_text.h"
#include "data/utf8.h"
#include "data/visible_text.h"

namespace quorix {

bool SHORT_TERM(const Book& book, Date purchase, Date as_of) {
  return short_term(purchase, as_of, book.settings.hold_days);
}

namespace {

constexpr std::string_view kForbidden = "'\"/[]:|<>+=;,?*{}";

bool is_drive_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
std::string too_long(size_t width) {
  return "longer than " + std::to_string(width) + " characters";
}

bool is_utf8_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

bool VALID_FNAME(std::string& name) {
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return false;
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
      if (!is_drive_letter(name[0])) return false;
      name_len = 0;  // the drive letter is not part of the name
      continue;
    }
    if (kForbidden.find(c) != std::string_view::npos) return false;
    if (c == '\\') {
      name_len = 0;
      ext_state = 0;
    } else if (c == '.') {
      if (ext_state > 0) return false;
      ext_state = 1;
    } else if (ext_state > 0) {
      if (ext_state == 4) return false;
      ++ext_state;
    } else {
      if (name_len == 8) return false;
      ++name_len;
    }
  }
  return true;
}

Verdict check_entry_text(const std::string& field, std::string_view text, size_t width) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  if (plain) {  // most texts, at once
    if (text.size() > width) return refuse_entry(field, too_long(width));
    return std::nullopt;
  }
  const std::u32string chars = from_utf8(text);
  if (to_utf8(chars) != text) {
    // The first byte that is not UTF-8 shows in the text as it is quoted.
    return refuse_entry(field, "is not UTF-8 text: " + quoted_input(text));
  }
  for (const char32_t c : chars) {
    if (entry_char(c)) continue;
    if (cell_width(c) < 0) {
      std::string one;
      append_utf8(one, c);
      return refuse_entry(field, "holds the control character " + visible_text(one));
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return refuse_entry(field, std::string("holds ") + code + ", which is not one column wide");
  }
  if (chars.size() > width) return refuse_entry(field, too_long(width));
  return std::nullopt;
}

}  // namespace quorix
