#include "ui/key_decoder.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <utility>

namespace quorix {

namespace {

using enum KeyCode;

constexpr unsigned char kEscByte = 0x1B;
constexpr int kShiftBit = 1, kAltBit = 2, kCtrlBit = 4;

// One decoded key and the bytes it took; len 0: the bytes so far do not complete a key.
struct Step {
  size_t len = 0;
  Key key;
};

// Control bytes that are keys; every other one is nothing. 0A and 1D are the fallback chords Ctrl-J and
// Ctrl-].
constexpr std::pair<unsigned char, KeyCode> kControlBytes[] = {
    {0x0D, kEnter}, {0x09, kTab},       {0x7F, kBackspace}, {0x08, kBackspace},
    {0x03, kBreak}, {0x0A, kCtrlEnter}, {0x1D, kCtrlEsc},   {kEscByte, kEsc},
};

// Final bytes of CSI and SS3 sequences.
constexpr std::pair<char, Key> kFinals[] = {
    {'A', Key::of(kUp)},     {'B', Key::of(kDown)},   {'C', Key::of(kRight)},    {'D', Key::of(kLeft)},
    {'H', Key::of(kHome)},   {'F', Key::of(kEnd)},    {'P', Key::function(1)},   {'Q', Key::function(2)},
    {'R', Key::function(3)}, {'S', Key::function(4)}, {'Z', Key::of(kShiftTab)},
};

// The keypad in application mode, SS3 only: SS3 M is its Enter, SS3 j..y and X its characters.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyX";
constexpr std::string_view kKeypadChars = "*+,-./0123456789=";

// CSI n ~ by n. 1/4 are the console's and tmux's Home/End, 7/8 rxvt's; 23..34 the console's Shift-F1..F10.
constexpr std::pair<int, Key> kTildes[] = {
    {1, Key::of(kHome)},    {2, Key::of(kIns)},      {3, Key::of(kDel)},     {4, Key::of(kEnd)},
    {5, Key::of(kPgUp)},    {6, Key::of(kPgDn)},     {7, Key::of(kHome)},    {8, Key::of(kEnd)},
    {11, Key::function(1)}, {12, Key::function(2)},  {13, Key::function(3)}, {14, Key::function(4)},
    {15, Key::function(5)}, {17, Key::function(6)},  {18, Key::function(7)}, {19, Key::function(8)},
    {20, Key::function(9)}, {21, Key::function(10)},
};
constexpr int kConsoleShiftF[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};

// kitty's keypad keys, reported apart from the main keys: codes 57399 (KP_0) .. 57427 (KP_BEGIN).
constexpr int kKittyKeypadFirst = 57399;
constexpr Key kKittyKeypad[] = {
    Key::character('0'), Key::character('1'), Key::character('2'), Key::character('3'), Key::character('4'),
    Key::character('5'), Key::character('6'), Key::character('7'), Key::character('8'), Key::character('9'),
    Key::character('.'), Key::character('/'), Key::character('*'), Key::character('-'), Key::character('+'),
    Key::of(kEnter),     Key::character('='), Key::character(','), Key::of(kLeft),      Key::of(kRight),
    Key::of(kUp),        Key::of(kDown),      Key::of(kPgUp),      Key::of(kPgDn),      Key::of(kHome),
    Key::of(kEnd),       Key::of(kIns),       Key::of(kDel),
    Key::of(kNone),  // KP_BEGIN
};

template <typename K, typename V, size_t N>
std::optional<V> lookup(const std::pair<K, V> (&table)[N], K k) {
  for (const auto& [key, value] : table)
    if (key == k) return value;
  return std::nullopt;
}

Key control_key(unsigned char b) {
  return Key::of(lookup(kControlBytes, b).value_or(kNone));
}

bool is_printable(char32_t c) {
  return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

// A key given by its character code, as in kitty's CSI code u and xterm's CSI 27;m;code~.
Key code_key(int code) {
  if (code >= kKittyKeypadFirst && code < kKittyKeypadFirst + static_cast<int>(std::size(kKittyKeypad)))
    return kKittyKeypad[code - kKittyKeypadFirst];
  if (code >= 0xE000 && code <= 0xF8FF) return Key{};  // kitty's other functional keys
  if (code >= 0 && code < 0x80 && !is_printable(static_cast<char32_t>(code)))
    return control_key(static_cast<unsigned char>(code));
  return is_printable(static_cast<char32_t>(code)) ? Key::character(static_cast<char32_t>(code)) : Key{};
}

// The control byte a plain terminal sends for Ctrl + c, if any.
std::optional<unsigned char> control_byte(char32_t c) {
  constexpr std::string_view kDigits = "\x00\x1b\x1c\x1d\x1e\x1f\x7f";  // Ctrl-2 .. Ctrl-8
  if ((c >= '@' && c <= '_') || (c >= 'a' && c <= 'z')) return static_cast<unsigned char>(c & 0x1F);
  if (c == ' ') return 0;
  if (c >= '2' && c <= '8') return static_cast<unsigned char>(kDigits[c - '2']);
  return std::nullopt;
}

std::optional<Key> ctrl_variant(const Key& k) {
  switch (k.code) {
    case kEnter:
      return Key::of(kCtrlEnter);
    case kEsc:
      return Key::of(kCtrlEsc);
    case kPgUp:
      return Key::of(kCtrlPgUp);
    case kPgDn:
      return Key::of(kCtrlPgDn);
    case kHome:
      return Key::of(kCtrlHome);
    case kEnd:
      return Key::of(kCtrlEnd);
    case kChar:
      if (auto b = control_byte(k.ch)) return control_key(*b);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Applies the held modifier bits to a key (the rule is in the header).
Key with_mods(Key k, int bits) {
  if (k.is(kNone) || bits == 0) return k;
  if (k.is(kF)) {
    if (bits & kCtrlBit)
      k.mod = KeyMod::kCtrl;
    else if (bits & kAltBit)
      k.mod = KeyMod::kAlt;
    else if (bits & kShiftBit)
      k.mod = KeyMod::kShift;
    return k;
  }
  if (bits & kAltBit) return Key{};
  if (bits & kCtrlBit)
    if (auto c = ctrl_variant(k)) return *c;
  if ((bits & kShiftBit) && k.is(kTab)) return Key::of(kShiftTab);
  return k;
}

// The parameters of a CSI or SS3 sequence: numbers split by ';' (':' sub-fields ignored).
struct Params {
  std::array<int, 3> p{};  // absent or empty: 0
  size_t n = 0;            // how many were given
  bool other = false;      // private marker or intermediate bytes: not a key
  int at(size_t i) const { return i < n && i < p.size() ? p[i] : 0; }
};

Key tilde_key(const Params& ps, int bits) {
  const int n = ps.at(0);
  if (n == 27) return ps.n >= 3 ? with_mods(code_key(ps.at(2)), bits) : Key{};  // modifyOtherKeys
  const auto* shifted = std::find(std::begin(kConsoleShiftF), std::end(kConsoleShiftF), n);
  if (shifted != std::end(kConsoleShiftF)) {
    if (ps.n >= 2) return Key{};  // xterm's F11 and up with a modifier
    return with_mods(Key::function(static_cast<int>(shifted - kConsoleShiftF) + 1), bits | kShiftBit);
  }
  return with_mods(lookup(kTildes, n).value_or(Key{}), bits);
}

Key sequence_key(char final, const Params& ps, bool ss3) {
  if (ps.other) return Key{};
  // The modifier is the 2nd parameter; old SS3 forms (ESC O 5 P) give it alone.
  const int m = ss3 && ps.n == 1 ? ps.at(0) : ps.at(1);
  const int bits = m > 1 ? (m - 1) & (kShiftBit | kAltBit | kCtrlBit) : 0;
  switch (final) {
    case '~':
      return tilde_key(ps, bits);
    case '$':
      return tilde_key(ps, bits | kShiftBit);  // rxvt's modified editing keys
    case '^':
      return tilde_key(ps, bits | kCtrlBit);
    case '@':
      return tilde_key(ps, bits | kCtrlBit | kShiftBit);
    case 'u':
      return ss3 ? Key{} : with_mods(code_key(ps.at(0)), bits);
    default:
      break;
  }
  if (auto k = lookup(kFinals, final)) return with_mods(*k, bits);
  if (!ss3) return Key{};
  if (final == 'M') return with_mods(Key::of(kEnter), bits);
  const size_t i = kKeypadFinals.find(final);
  return i == std::string_view::npos ? Key{} : Key::character(static_cast<unsigned char>(kKeypadChars[i]));
}

// s starts with ESC [ or ESC O; the parameters begin at s[2].
Step decode_sequence(std::string_view s, bool ss3) {
  Params ps;
  size_t index = 0;  // of the parameter being read
  bool any = false, sub_field = false;
  for (size_t i = 2; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= '0' && c <= '9') {
      any = true;
      if (!sub_field && index < ps.p.size() && ps.p[index] < 100000)
        ps.p[index] = ps.p[index] * 10 + (c - '0');
    } else if (c == ';') {
      any = true;
      ++index;
      sub_field = false;
    } else if (c == ':') {
      sub_field = true;
    } else if ((c >= 0x40 && c <= 0x7E) || (c == '$' && !ps.other)) {  // '$' ends rxvt's Shift- forms
      ps.n = any ? index + 1 : 0;
      return {i + 1, sequence_key(static_cast<char>(c), ps, ss3)};
    } else if (c >= 0x20 && c <= 0x3F) {
      ps.other = true;  // '<' '=' '>' '?' markers, or intermediate bytes
    } else {
      return {i, Key{}};  // broken off by a control byte: drop the start, decode the rest afresh
    }
  }
  return {};
}

Step decode_utf8(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  const size_t len = b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
  if (len == 0) return {1, Key{}};
  char32_t c = b & (0x7F >> len);
  for (size_t i = 1; i < len; ++i) {
    if (i >= s.size()) return {};
    const auto cont = static_cast<unsigned char>(s[i]);
    if ((cont & 0xC0) != 0x80) return {i, Key{}};
    c = c << 6 | (cont & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  return {len, c >= kShortest[len] && is_printable(c) ? Key::character(c) : Key{}};
}

// s starts with ESC ] (OSC), ESC P (DCS), ESC X, ESC ^ or ESC _: a string up to BEL or ESC \, swallowed
// whole so that a pasted title or reply never turns into typed text.
Step decode_string(std::string_view s) {
  for (size_t i = 2; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0x07 || c == 0x18 || c == 0x1A) return {i + 1, Key{}};  // BEL ends it; CAN and SUB cancel it
    if (c != kEscByte) continue;
    if (i + 1 >= s.size()) return {};
    return {s[i + 1] == '\\' ? i + 2 : i, Key{}};  // any other ESC breaks it off and starts anew
  }
  return {};
}

Step decode(std::string_view s);

Step decode_escape(std::string_view s) {
  if (s.size() < 2) return {};
  switch (s[1]) {
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      return decode_string(s);
    case '[':
      if (s.size() < 3) return {};
      if (s[2] != '[') return decode_sequence(s, false);
      // The console's F1..F5: CSI [A .. CSI [E.
      if (s.size() < 4) return {};
      if (s[3] >= 'A' && s[3] <= 'E') return {4, Key::function(s[3] - 'A' + 1)};
      return {s[3] >= 0x20 && s[3] < 0x7F ? 4u : 3u, Key{}};
    case 'O':
      return decode_sequence(s, true);
    case kEscByte:
      return {1, Key::of(kEsc)};
    case '\t':
      return {2, Key::of(kShiftTab)};
    default:
      break;
  }
  const Step alt = decode(s.substr(1));  // ESC + key: an Alt chord
  return alt.len == 0 ? Step{} : Step{alt.len + 1, Key{}};
}

Step decode(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  if (b == kEscByte) return decode_escape(s);
  if (b < 0x20 || b == 0x7F) return {1, control_key(b)};
  if (b < 0x80) return {1, Key::character(b)};
  return decode_utf8(s);
}

}  // namespace

std::optional<Key> KeyDecoder::next(bool timed_out) {
  if (buf_.empty()) return std::nullopt;
  const Step step = decode(buf_);
  if (step.len > 0) {
    buf_.erase(0, step.len);
    return step.key;
  }
  if (!timed_out) return std::nullopt;
  const Key k = buf_.size() == 1 && buf_[0] == '\x1b' ? Key::of(kEsc) : Key{};
  buf_.clear();  // an incomplete key always runs to the end of what is held
  return k;
}

int KeyDecoder::wait_ms() const {
  if (buf_.empty()) return 0;
  return buf_.size() == 1 && buf_[0] == '\x1b' ? kEscWaitMs : kSeqWaitMs;
}

}  // namespace quorix
