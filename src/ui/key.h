// The keys the program tells apart. A key is a code plus, for printable input, the character typed.
#pragma once

#include <cstdint>
#include <string>

namespace quorix {

enum class KeyCode : uint8_t {
  kNone,  // nothing (an unknown sequence that was swallowed)
  kChar,  // printable character in Key::ch
  kEsc,
  kEnter,
  kCtrlEsc,    // "Form Reject"
  kCtrlEnter,  // "Form Accept"
  kTab,
  kShiftTab,
  kBackspace,
  kIns,
  kDel,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kCtrlPgUp,
  kCtrlPgDn,
  kCtrlHome,
  kCtrlEnd,
  kF,       // function key: Key::fn is 1..10, Key::mod its modifier
  kBreak,   // Ctrl-C: the break key
  kResize,  // the terminal changed size
};

enum class KeyMod : uint8_t { kNone, kShift, kCtrl, kAlt };

struct Key {
  KeyCode code = KeyCode::kNone;
  char32_t ch = 0;  // kChar: the Unicode character
  uint8_t fn = 0;   // kF: 1..10
  KeyMod mod = KeyMod::kNone;

  static constexpr Key of(KeyCode c) { return Key{c, 0, 0, KeyMod::kNone}; }
  static constexpr Key character(char32_t c) { return Key{KeyCode::kChar, c, 0, KeyMod::kNone}; }
  static constexpr Key function(int n, KeyMod m = KeyMod::kNone) {
    return Key{KeyCode::kF, 0, static_cast<uint8_t>(n), m};
  }
  constexpr bool is(KeyCode c) const { return code == c; }
  constexpr bool is_fn(int n, KeyMod m = KeyMod::kNone) const {
    return code == KeyCode::kF && fn == n && mod == m;
  }
  friend bool operator==(const Key&, const Key&) = default;
};

// A readable name for test output and logs: "ENTER", "CTRL-PGUP", "SHIFT-F3", "'a'".
std::string key_name(const Key& k);

}  // namespace quorix
