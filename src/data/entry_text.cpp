#include "data/entry_text.h"

#include "data/utf8.h"

namespace quorix {

bool entry_char(char32_t c) {
  return (c < 0xD800 || c > 0xDFFF) && c <= 0x10FFFF && cell_width(c) == 1;
}

char32_t entry_capital(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  return c == 0xFF ? 0x178 : c;
}

// Byte by byte, so that a byte that is not UTF-8 stays for the check to find: à to þ are C3 A0 to C3 BE
// (C3 B7 is ÷), their capitals C3 80 to C3 9E; ÿ is C3 BF and Ÿ is C5 B8.
std::string entry_capitals(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const unsigned next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
    if (b >= 'a' && b <= 'z') {
      out.push_back(static_cast<char>(b - 0x20));
    } else if (b == 0xC3 && next >= 0xA0 && next <= 0xBE && next != 0xB7) {
      out.push_back(utf8[i++]);
      out.push_back(static_cast<char>(next - 0x20));
    } else if (b == 0xC3 && next == 0xBF) {
      out += "\xC5\xB8";
      ++i;
    } else {
      out.push_back(utf8[i]);
    }
  }
  return out;
}

}  // namespace quorix
