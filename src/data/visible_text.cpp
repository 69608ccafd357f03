#include "data/visible_text.h"

#include <cstdio>

namespace quorix {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (1 to 4), or 0 when it is not one.
size_t sequence_length(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) return 1;
  const size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || len > s.size()) return 0;
  char32_t c = b & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    const auto cb = static_cast<unsigned char>(s[k]);
    if ((cb & 0xC0) != 0x80) return 0;
    c = (c << 6) | (cb & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed too.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

bool is_c1(std::string_view s, size_t len) {
  return len == 2 && static_cast<unsigned char>(s[0]) == 0xC2 && static_cast<unsigned char>(s[1]) < 0xA0;
}

bool is_c0(unsigned char b) {
  return b < 0x20 || b == 0x7F;
}

// Appends the character at the start of `s` as it shows, and returns its length in bytes.
size_t append_visible(std::string& out, std::string_view s) {
  const size_t len = sequence_length(s);
  const auto b = static_cast<unsigned char>(s[0]);
  char buf[8];
  if (len == 0 || (len == 1 && is_c0(b))) {
    if (b == '\t') {
      out += "\\t";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else {
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
    return 1;
  }
  if (is_c1(s, len)) {
    std::snprintf(buf, sizeof buf, "\\u%04X", 0x80 + (static_cast<unsigned char>(s[1]) & 0x1F));
    out += buf;
    return 2;
  }
  out.append(s.substr(0, len));
  return len;
}

}  // namespace

bool shows_as_is(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x7F) {  // the common case, at once
      ++i;
      continue;
    }
    const size_t len = sequence_length(text.substr(i));
    if (len == 0 || (len == 1 && is_c0(b)) || is_c1(text.substr(i), len)) return false;
    i += len;
  }
  return true;
}

std::string visible_text(std::string_view text) {
  if (shows_as_is(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size();) i += append_visible(out, text.substr(i));
  return out;
}

std::string quoted_input(std::string_view text) {
  std::string out = "\"";
  size_t i = 0;
  for (size_t chars = 0; i < text.size() && chars < kQuotedChars; ++chars) {
    i += append_visible(out, text.substr(i));
  }
  out += '"';
  if (i < text.size()) out += "...";
  return out;
}

}  // namespace quorix
