// Scripts of keys for screen tests: the keys by name, and a script of texts (typed character by character)
// and single keys.
#pragma once

#include <string>
#include <vector>

#include "ui/key.h"
#include "ui/virtual_terminal.h"

namespace quorix::test {

namespace keys {
inline const Key kEnter = Key::of(KeyCode::kEnter);
inline const Key kEsc = Key::of(KeyCode::kEsc);
inline const Key kCtrlEnter = Key::of(KeyCode::kCtrlEnter);
inline const Key kCtrlEsc = Key::of(KeyCode::kCtrlEsc);
inline const Key kTab = Key::of(KeyCode::kTab);
inline const Key kShiftTab = Key::of(KeyCode::kShiftTab);
inline const Key kUp = Key::of(KeyCode::kUp);
inline const Key kDown = Key::of(KeyCode::kDown);
inline const Key kLeft = Key::of(KeyCode::kLeft);
inline const Key kRight = Key::of(KeyCode::kRight);
inline const Key kHome = Key::of(KeyCode::kHome);
inline const Key kEnd = Key::of(KeyCode::kEnd);
inline const Key kDel = Key::of(KeyCode::kDel);
inline const Key kBackspace = Key::of(KeyCode::kBackspace);
inline const Key kIns = Key::of(KeyCode::kIns);
inline const Key kBreak = Key::of(KeyCode::kBreak);
inline const Key kSpace = Key::character(U' ');
}  // namespace keys

// A step of a key script: a text typed character by character, or one key ("" types nothing).
struct Input {
  Input(const char* t) : text(t) {}      // NOLINT: scripts read better without the wrapping
  Input(Key k) : key(k) {}               // NOLINT
  Input(KeyCode c) : key(Key::of(c)) {}  // NOLINT
  std::string text;
  Key key = Key::of(KeyCode::kNone);
};
using Script = std::vector<Input>;

// Pushes the script; returns how many keys it pushed.
inline size_t push_script(VirtualTerminal& vt, const Script& script) {
  const size_t before = vt.keys_left();
  for (const Input& in : script) {
    if (!in.text.empty()) {
      vt.type(in.text);
    } else if (!in.key.is(KeyCode::kNone)) {
      vt.push(in.key);
    }
  }
  return vt.keys_left() - before;
}

}  // namespace quorix::test
