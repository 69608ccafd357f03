/*
 * Turns a Key into readable text: modifier prefix first, then the character or the name found in a
 * table by key code.
 */
#include "ui/key.h"

#include "data/utf8.h"

#include <array>
#include <cstdio>

namespace quorix {

namespace {

// Indexed by KeyCode; kChar and kF are spelled out by key_name itself.
constexpr std::array<const char*, 26> kNames = {
    "NONE",      "CHAR",      "ESC", "ENTER", "CTRL-ESC", "CTRL-ENTER", "TAB",
    "SHIFT-TAB", "BACKSPACE", "INS", "DEL",   "UP",       "DOWN",       "LEFT",
    "RIGHT",     "HOME",      "END", "PGUP",  "PGDN",     "CTRL-PGUP",  "CTRL-PGDN",
    "CTRL-HOME", "CTRL-END",  "F",   "BREAK", "RESIZE",
};
// Compares the number of names, not their order, and counts on kResize being the last code.
static_assert(kNames.size() == static_cast<size_t>(KeyCode::kResize) + 1);

const char* mod_prefix(KeyMod m) {
  switch (m) {
    case KeyMod::kShift:
      return "SHIFT-";
    case KeyMod::kCtrl:
      return "CTRL-";
    case KeyMod::kAlt:
      return "ALT-";
    case KeyMod::kNone:
      break;
  }
  return "";
}

}  // namespace

std::string key_name(const Key& k) {
  std::string name = mod_prefix(k.mod);
  if (k.code == KeyCode::kChar) {
    // Control characters and DEL are written as a code, 0x07 as U+0007, to keep them out of the
    // output.
    if (k.ch < 0x20 || k.ch == 0x7F) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(k.ch));
      return name + buf;
    }
    name += '\'';
    append_utf8(name, k.ch);
    return name + '\'';
  }
  const auto i = static_cast<size_t>(k.code);
  name += i < kNames.size() ? kNames[i] : "?";
  // The table gives just "F"; F3 with Shift becomes "SHIFT-" + "F" + "3".
  if (k.code == KeyCode::kF) name += std::to_string(k.fn);
  return name;
}

}  // namespace quorix
