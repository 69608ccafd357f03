// Turns the bytes a terminal sends into Keys. Pure: the backend reads the terminal and feeds the bytes in;
// the decoder only parses. It accepts at once the forms of xterm, VTE, kitty (also after `CSI > 1 u`), tmux
// (also with extended keys), rxvt and the Linux console.
//
// How ambiguous or unneeded input is decoded:
// - Modifier parameter m = 1 + (Shift 1, Alt 2, Ctrl 4); other bits (Super, locks) are ignored.
//   F-keys carry one modifier: Ctrl if held, else Alt, else Shift (so Ctrl-Shift-F1 is CTRL-F1).
//   Any other key takes the most specific variant it has: Ctrl-PgUp/PgDn/Home/End, Ctrl-Enter, Ctrl-Esc and
//   the Ctrl-letters (as the control byte a plain terminal sends: Ctrl-C is BREAK, Ctrl-J CTRL-ENTER, Ctrl-]
//   and Ctrl-5 CTRL-ESC, other Ctrl-letters nothing); Shift-Tab; otherwise Shift and Ctrl are dropped, as
//   terminals without extended keys do (Shift-Up is UP, Ctrl-Tab TAB, Shift-Enter ENTER).
// - Alt with anything but an F-key is a chord the program has no use for: kNone, whether sent as a modifier
//   parameter or as ESC + key (Alt-x, Alt-Enter). Exceptions: ESC ESC is ESC (the second starts anew) and
//   ESC TAB is SHIFT-TAB (the Linux console's back tab).
// - CSI 23~ .. 34~ are the console's Shift-F1 .. Shift-F10 (an xterm F11 reads as SHIFT-F1); with a modifier
//   parameter they are xterm's F11 and up and give kNone.
// - Unknown complete sequences, terminal replies (kitty's `CSI ? flags u`), control bytes without a key and
//   invalid UTF-8 give one kNone each; their bytes never turn into characters.
// - Strings (ESC ], ESC P, ESC X, ESC ^, ESC _: titles, clipboard and device replies) are one kNone up to
//   their BEL or ESC \, whatever they hold; so are Alt-], Alt-P, Alt-X, Alt-^ and Alt-_ with what follows.
// - On a timeout a lone ESC is ESC; any other incomplete sequence is dropped whole as kNone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/utf8.h"
#include "ui/key.h"

namespace quorix {

constexpr int kEscWaitMs = 50;   // a lone ESC is the ESC key when nothing follows within this time
constexpr int kSeqWaitMs = 500;  // a begun sequence (ESC [, ESC O, part of a character) gets this long

class KeyDecoder {
 public:
  void feed(std::string_view bytes) { buf_ += bytes; }
  void feed_char(char32_t c) { append_utf8(buf_, c); }  // a character get_wch() already decoded

  // The next key, or nullopt when the bytes held so far do not complete one. timed_out: nothing arrived
  // within wait_ms(), so an incomplete key is resolved now (ESC or kNone). kNone keys are meant to be
  // skipped.
  std::optional<Key> next(bool timed_out = false);

  // After next() returned nullopt: bytes of an incomplete key are held, and the backend should wait
  // wait_ms() for more before calling next(true).
  bool pending() const { return !buf_.empty(); }
  int wait_ms() const;

 private:
  std::string buf_;
};

}  // namespace quorix
