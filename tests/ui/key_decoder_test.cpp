/*
 * Feeds terminal input bytes to KeyDecoder and compares the keys that come out. One table of cases
 * is run twice by way of decode(), with whole bursts and byte by byte, so that the way a read
 * happens to split the input cannot change the result. The remaining tests look at what the table
 * does not show: how long to wait for more bytes, a string split across reads, feed_char and
 * key_name.
 */
#include "ui/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorix {

// GoogleTest finds this by argument-dependent lookup, so it stays in quorix, outside the unnamed
// namespace; otherwise a failure would not show the key by name.
void PrintTo(const Key& k, std::ostream* os) {
  *os << key_name(k);
}

namespace {

using namespace std::string_literals;
using enum KeyCode;

Key k(KeyCode c) {
  return Key::of(c);
}
Key ch(char32_t c) {
  return Key::character(c);
}
Key f(int n, KeyMod m = KeyMod::kNone) {
  return Key::function(n, m);
}
// Stands for input that was consumed but means no key. It counts as an entry in the expected
// lists, unlike an empty next(), which says that no key is complete yet. It is defined above
// kCases because objects in one file are initialised in order of definition and the table uses it.
const Key kNothing = Key::of(kNone);
// In the sequences a modifier field is 1 plus a set of bits: Shift 1, Alt 2, Ctrl 4. So 5 is Ctrl,
// and 133 is 1 + 128 + 4, Ctrl with a lock bit that is ignored. Where several are held on a
// function key, Ctrl wins over Alt and Alt over Shift: 7 gives kC and 4 gives kA.
constexpr KeyMod kS = KeyMod::kShift, kC = KeyMod::kCtrl, kA = KeyMod::kAlt;

struct Case {
  const char* what;
  // A hex escape runs on as long as hex digits follow, so the table splits a literal before the
  // letter e. A NUL byte is appended to a std::string, because a C string would end there.
  std::vector<std::string> bursts;  // the terminal goes quiet (the ESC wait runs out) after each
  // The keys of all bursts in one list, including those that come from a timeout: ESC, pause, [A
  // gives ESC from the first burst and then two plain characters.
  std::vector<Key> keys;
};

// ESC is written \x1b; CSI is \x1b[ and SS3 \x1bO.
const Case kCases[] = {
    // Control bytes, with the fallback chords Ctrl-J and Ctrl-].
    {"C0 keys", {"\r\t\x7f\x08\x03"}, {k(kEnter), k(kTab), k(kBackspace), k(kBackspace), k(kBreak)}},
    {"Ctrl-J, Ctrl-]", {"\n\x1d"}, {k(kCtrlEnter), k(kCtrlEsc)}},
    {"other C0 bytes", {"\x01\x13\x1a"s + '\0'}, {kNothing, kNothing, kNothing, kNothing}},

    // ESC alone needs the wait to run out; so does an ESC that began nothing.
    {"lone ESC", {"\x1b"}, {k(kEsc)}},
    {"ESC ESC", {"\x1b\x1b"}, {k(kEsc), k(kEsc)}},
    {"ESC, pause, [A", {"\x1b", "[A"}, {k(kEsc), ch('['), ch('A')}},
    {"ESC then a sequence", {"\x1b\x1b[A"}, {k(kEsc), k(kUp)}},
    {"Alt chords", {"\x1bx\x1b\r\x1b\xc3\xa9"}, {kNothing, kNothing, kNothing}},
    {"console back tab", {"\x1b\t"}, {k(kShiftTab)}},

    // xterm, VTE, kitty without requests; tmux.
    {"CSI arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {k(kUp), k(kDown), k(kRight), k(kLeft)}},
    {"SS3 arrows", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {k(kUp), k(kDown), k(kRight), k(kLeft)}},
    {"Home/End",
     {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
     {k(kHome), k(kEnd), k(kHome), k(kEnd), k(kHome), k(kEnd), k(kHome), k(kEnd)}},
    {"editing keys",
     {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[Z"},
     {k(kIns), k(kDel), k(kPgUp), k(kPgDn), k(kShiftTab)}},
    {"Ctrl variants",
     {"\x1b[5;5~\x1b[6;5~\x1b[1;5H\x1b[1;5F"},
     {k(kCtrlPgUp), k(kCtrlPgDn), k(kCtrlHome), k(kCtrlEnd)}},
    {"Ctrl wins, others dropped",
     {"\x1b[6;6~\x1b[5;2~\x1b[1;2A\x1b[1;5B\x1b[1;6Z"},
     {k(kCtrlPgDn), k(kPgUp), k(kUp), k(kDown), k(kShiftTab)}},
    {"Alt on a non-F key", {"\x1b[1;3A\x1b[5;3~"}, {kNothing, kNothing}},
    {"F1-F4", {"\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[P\x1b[S"}, {f(1), f(2), f(3), f(4), f(1), f(4)}},
    {"F1-F4 modified",
     {"\x1b[1;2P\x1b[1;5Q\x1b[1;3R\x1b[1;6S\x1b[1;4P\x1b[1;7Q"},
     {f(1, kS), f(2, kC), f(3, kA), f(4, kC), f(1, kA), f(2, kC)}},
    {"F5-F10", {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}, {f(5), f(6), f(7), f(8), f(9), f(10)}},
    {"F5-F10 modified",
     {"\x1b[15;2~\x1b[17;5~\x1b[21;3~\x1b[21;6~"},
     {f(5, kS), f(6, kC), f(10, kA), f(10, kC)}},
    {"F1-F4 as CSI n~", {"\x1b[11~\x1b[12;2~\x1b[13~\x1b[14;5~"}, {f(1), f(2, kS), f(3), f(4, kC)}},

    // xterm modifyOtherKeys: CSI 27;m;k~.
    {"modifyOtherKeys",
     {"\x1b[27;5;13~\x1b[27;5;27~\x1b[27;5;99~\x1b[27;2;65~"},
     {k(kCtrlEnter), k(kCtrlEsc), k(kBreak), ch('A')}},
    {"modifyOtherKeys, no variant",
     {"\x1b[27;2;13~\x1b[27;5;9~\x1b[27;5;97~\x1b[27;3;120~\x1b[27;5~"},
     {k(kEnter), k(kTab), kNothing, kNothing, kNothing}},

    // kitty after CSI > 1 u; tmux extended keys.
    {"kitty ESC, Enter",
     {"\x1b[27u\x1b[27;5u\x1b[13;5u\x1b[13u\x1b[13;2u"},
     {k(kEsc), k(kCtrlEsc), k(kCtrlEnter), k(kEnter), k(kEnter)}},
    {"kitty Tab, Backspace", {"\x1b[9;2u\x1b[9;5u\x1b[127u"}, {k(kShiftTab), k(kTab), k(kBackspace)}},
    {"kitty Ctrl-letters",
     {"\x1b[99;5u\x1b[106;5u\x1b[93;5u\x1b[53;5u\x1b[97;5u\x1b[99;6u"},
     {k(kBreak), k(kCtrlEnter), k(kCtrlEsc), k(kCtrlEsc), kNothing, k(kBreak)}},
    {"kitty characters", {"\x1b[97u\x1b[233u\x1b[120;3u"}, {ch('a'), ch(U'é'), kNothing}},
    {"kitty lock bits ignored", {"\x1b[99;133u\x1b[13;65u"}, {k(kBreak), k(kEnter)}},
    {"kitty keypad",
     {"\x1b[57399u\x1b[57409u\x1b[57414u\x1b[57414;5u\x1b[57419u\x1b[57427u"},
     {ch('0'), ch('.'), k(kEnter), k(kCtrlEnter), k(kUp), kNothing}},
    {"kitty other keys, flags reply", {"\x1b[57358u\x1b[?1u\x1b[?0u"}, {kNothing, kNothing, kNothing}},
    {"kitty sub-fields", {"\x1b[97:65;5u\x1b[1;5:1H"}, {kNothing, k(kCtrlHome)}},

    // The Linux console.
    {"console F1-F5", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, {f(1), f(2), f(3), f(4), f(5)}},
    {"console Shift-F1..F10",
     {"\x1b[23~\x1b[24~\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~"},
     {f(1, kS), f(2, kS), f(3, kS), f(4, kS), f(5, kS), f(6, kS), f(7, kS), f(8, kS), f(9, kS), f(10, kS)}},
    {"xterm F11 modified, console unknown", {"\x1b[23;5~\x1b[[Z\x1b[27~"}, {kNothing, kNothing, kNothing}},

    // rxvt and the keypad in application mode.
    {"rxvt",
     {"\x1b[5^\x1b[8^\x1b[2$\x1b[11^\x1b[23^"},
     {k(kCtrlPgUp), k(kCtrlEnd), k(kIns), f(1, kC), f(1, kC)}},
    {"SS3 keypad", {"\x1bOM\x1bOq\x1bOn\x1bO5P"}, {k(kEnter), ch('1'), ch('.'), f(1, kC)}},

    // Text.
    {"ASCII", {"a B~ "}, {ch('a'), ch(' '), ch('B'), ch('~'), ch(' ')}},
    {"UTF-8", {"\xc3\xa9\xe2\x95\x90\xf0\x9f\x98\x80"}, {ch(U'é'), ch(U'═'), ch(U'\U0001F600')}},
    {"invalid UTF-8",
     {"\x80\xc3(\xc0\xaf\xed\xa0\x80\xc2\x85\xff"},
     {kNothing, kNothing, ch('('), kNothing, kNothing, kNothing, kNothing, kNothing}},
    {"truncated character", {"\xe2\x95", "x"}, {kNothing, ch('x')}},

    // Unknown or broken sequences never turn into characters.
    {"unknown sequences",
     {"\x1b[99x\x1b[1;5E\x1bOz\x1b[200~\x1b[>1;2c\x1b[3 q"},
     {kNothing, kNothing, kNothing, kNothing, kNothing, kNothing}},
    {"truncated sequence", {"\x1b[1;5", "\x1bO", "\x1b[[", "x"}, {kNothing, kNothing, kNothing, ch('x')}},
    {"broken off by ESC", {"\x1b[1;\x1b[B\x1bO\x1bOA"}, {kNothing, k(kDown), kNothing, k(kUp)}},
    {"OSC ended by BEL or ST",
     {"\x1b]0;text\x07x\x1b]52;c;aGk=\x1b\\y"},
     {kNothing, ch('x'), kNothing, ch('y')}},
    {"DCS, SOS, PM, APC",
     {"\x1bP1$r0m\x1b\\\x1bXa\x07\x1b^b\x1b\\\x1b_Gi=1;OK\x1b\\z"},
     {kNothing, kNothing, kNothing, kNothing, ch('z')}},
    {"string broken off or cancelled",
     {"\x1b]0;ab\x1b[A\x1b]2;cd\x18"
      "e"},
     {kNothing, k(kUp), kNothing, ch('e')}},
    {"truncated string", {"\x1b]0;ti", "\x1b]0;ti\x1b", "x"}, {kNothing, kNothing, ch('x')}},
    {"keys in one read",
     {"x\x1b[A\r\x1b[13;5u\xc3\xa9\x03"},
     {ch('x'), k(kUp), k(kEnter), k(kCtrlEnter), ch(U'é'), k(kBreak)}},
};

// Feeds each burst whole, or one byte at a time, taking keys as they complete; a timeout ends each burst.
std::vector<Key> decode(const std::vector<std::string>& bursts, bool bytewise) {
  // One decoder serves all bursts, so anything left over from a broken sequence would spoil the
  // next one.
  KeyDecoder d;
  std::vector<Key> keys;
  auto drain = [&] {
    while (auto key = d.next()) keys.push_back(*key);
  };
  for (const std::string& burst : bursts) {
    if (bytewise) {
      for (char b : burst) {
        d.feed(std::string_view(&b, 1));
        // Draining after each byte catches a key given too early, such as ESC before the [A that
        // makes it an arrow.
        drain();
      }
    } else {
      d.feed(burst);
      drain();
    }
    // Passing true says that the wait has run out. One call must settle whatever is left: for ESC
    // ESC the first comes out of drain(), as the second shows that it began nothing, and the
    // timeout yields the second.
    if (d.pending()) keys.push_back(d.next(true).value());
    EXPECT_FALSE(d.pending());
  }
  return keys;
}

TEST(KeyDecoder, DecodesEveryForm) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.bursts, false), c.keys);
    EXPECT_EQ(decode(c.bursts, true), c.keys);
  }
}

TEST(KeyDecoder, WaitsLongerInsideASequence) {
  KeyDecoder d;
  EXPECT_EQ(d.wait_ms(), 0);
  // A lone ESC may be the key itself or the start of a sequence, so no key comes out yet. Once the
  // [ has followed, the input is inside a sequence and the other wait applies.
  d.feed("\x1b");
  EXPECT_FALSE(d.next().has_value());
  EXPECT_EQ(d.wait_ms(), kEscWaitMs);
  d.feed("[27;");
  EXPECT_FALSE(d.next().has_value());
  EXPECT_EQ(d.wait_ms(), kSeqWaitMs);
  d.feed("5u");
  EXPECT_EQ(d.next(), k(kCtrlEsc));
  EXPECT_EQ(d.wait_ms(), 0);
}

TEST(KeyDecoder, StringSplitAcrossReadsIsSwallowedWhole) {
  KeyDecoder d;
  // The last part ends in the ESC of the closing ESC \, which must still count as inside the
  // string: the wait stays kSeqWaitMs and does not fall back to kEscWaitMs.
  for (const char* part : {"\x1b]", "0;ti", "tle\x1b"}) {
    d.feed(part);
    EXPECT_EQ(d.next(), std::nullopt) << part;
    EXPECT_EQ(d.wait_ms(), kSeqWaitMs);
  }
  d.feed("\\a");
  // The backslash completes the terminator, and the whole string comes out as one kNothing ahead
  // of the a.
  EXPECT_EQ(d.next(), kNothing);
  EXPECT_EQ(d.next(), ch('a'));
  EXPECT_FALSE(d.pending());
}

TEST(KeyDecoder, FeedCharRoundTripsThroughUtf8) {
  KeyDecoder d;
  // One character for each UTF-8 length, from one byte to four.
  for (char32_t c : {U'A', U'é', U'═', U'\U0001F600'}) {
    d.feed_char(c);
    EXPECT_EQ(d.next(), ch(c));
  }
  d.feed_char(0xD800);  // a surrogate is dropped
  EXPECT_FALSE(d.pending());
}

TEST(KeyName, NamesEveryKind) {
  // A printable character is shown in quotes; a control character, which would be invisible there,
  // by its code point.
  const std::pair<Key, const char*> kNames[] = {
      {k(kEnter), "ENTER"},        {k(kCtrlPgUp), "CTRL-PGUP"},
      {k(kShiftTab), "SHIFT-TAB"}, {k(kBreak), "BREAK"},
      {k(kResize), "RESIZE"},      {kNothing, "NONE"},
      {f(3, kS), "SHIFT-F3"},      {f(10), "F10"},
      {f(1, kA), "ALT-F1"},        {ch('a'), "'a'"},
      {ch(U'é'), "'é'"},           {ch(1), "U+0001"},
  };
  for (const auto& [key, name] : kNames) EXPECT_EQ(key_name(key), name);
}

}  // namespace
}  // namespace quorix
