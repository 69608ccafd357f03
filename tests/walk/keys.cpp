// The keys of the screen walks: how a user types them, and as replayable text.
#include <map>
#include <stdexcept>

#include "data/utf8.h"
#include "walk/walk.h"

namespace quorix::walk {

namespace {

// Decodes the text as UTF-8 and adds one character key per code point, so a character of several
// bytes still counts as a single key press.
void type(std::vector<Key>& out, std::string_view text) {
  for (char32_t c : from_utf8(text)) out.push_back(Key::character(c));
}

// What the user does next, by weight.
enum class Move {
  kMenuDigit,
  kOtherDigit,
  kLetter,
  kExit,
  kEnter,
  kEsc,
  kCtrlEnter,
  kCtrlEsc,
  kTab,
  kShiftTab,
  kArrow,
  kHomeEnd,
  kPage,
  kCtrlMove,
  kIns,
  kDel,
  kBackspace,
  kF1,
  kF2,
  kF3,
  kOtherF,
  kModifiedF,
  kF10,
  kBreak,
  kSymbol,
  kUnknownSymbol,
  kDate,
  kBadDate,
  kNumber,
  kBadNumber,
  kLongText,
  kSpace,
  kChartKey,
  kLateItem,
};
struct Weighted {
  Move move;
  int weight;
};
// Weights are relative shares of their sum, which roll() works out itself, so a row can be changed
// without touching the others. They add up to 1021 here, which gives Enter, at 140, about one move
// in seven. A Move without a row is never rolled.
constexpr Weighted kMoves[] = {
    {Move::kMenuDigit, 120}, {Move::kOtherDigit, 20},
    {Move::kLetter, 60},     {Move::kExit, 6},
    {Move::kEnter, 140},     {Move::kEsc, 60},
    {Move::kCtrlEnter, 30},  {Move::kCtrlEsc, 25},
    {Move::kTab, 30},        {Move::kShiftTab, 8},
    {Move::kArrow, 60},      {Move::kHomeEnd, 8},
    {Move::kPage, 20},       {Move::kCtrlMove, 6},
    {Move::kIns, 30},        {Move::kDel, 30},
    {Move::kBackspace, 15},  {Move::kF1, 4},
    {Move::kF2, 20},         {Move::kF3, 15},
    {Move::kOtherF, 15},     {Move::kModifiedF, 4},
    {Move::kF10, 6},         {Move::kBreak, 2},
    {Move::kSymbol, 60},     {Move::kUnknownSymbol, 15},
    {Move::kDate, 50},       {Move::kBadDate, 10},
    {Move::kNumber, 60},     {Move::kBadNumber, 10},
    {Move::kLongText, 4},    {Move::kSpace, 8},
    {Move::kChartKey, 40},   {Move::kLateItem, 30},
};

// Walks the table, taking each weight off the draw until what is left falls inside a row. A draw
// of 150 loses 120 and then 20, and the remaining 10 is below 60, so the move is kLetter.
// Reordering the rows changes which move a given draw stands for.
Move roll(Dice& dice) {
  int total = 0;
  for (const Weighted& w : kMoves) total += w.weight;
  int r = dice.below(total);
  for (const Weighted& w : kMoves) {
    if (r < w.weight) return w.move;
    r -= w.weight;
  }
  // Reached only if the draw is not below the total; it also gives every path a return value.
  return Move::kEnter;
}

// Pads to two digits, 7 becoming "07". It needs n from 0 to 99: from 100 up, the first character
// would no longer be a digit.
std::string two(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// Appends the keys of one rolled move. Most cases add a single key, while typed text adds one per
// character, so a date such as 03/07/24 adds eight. Every choice draws from the same dice, so an
// extra draw in one case shifts all the moves after it.
void add_move(Dice& dice, std::vector<Key>& out) {
  static const std::vector<KeyCode> arrows = {KeyCode::kUp, KeyCode::kDown, KeyCode::kLeft, KeyCode::kRight};
  static const std::vector<KeyCode> ctrl_moves = {KeyCode::kCtrlPgUp, KeyCode::kCtrlPgDn, KeyCode::kCtrlHome,
                                                  KeyCode::kCtrlEnd};
  static const std::vector<std::string> letters = {"A", "R", "S", "L", "Y", "N", "y", "n", "T", "B",
                                                   "D", "P", "H", "C", "F", "I", "M", "O", "G", "X"};
  static const std::vector<std::string> unknown = {"ZZZ", "QX", "ACM", "A", "FUNDS", "X1", "ac", "Z"};
  static const std::vector<KeyMod> mods = {KeyMod::kShift, KeyMod::kCtrl, KeyMod::kAlt};
  switch (roll(dice)) {
    case Move::kMenuDigit:
      out.push_back(Key::character(static_cast<char32_t>('1' + dice.below(6))));
      break;
    case Move::kOtherDigit:
      // These are the digits that kMenuDigit, which counts up from '1', is not meant to cover.
      out.push_back(Key::character(dice.pick(std::vector<char32_t>{'0', '7', '8', '9'})));
      break;
    case Move::kLetter:
      type(out, dice.pick(letters));
      break;
    case Move::kExit:
      out.push_back(Key::character(dice.chance(50) ? U'E' : U'e'));
      break;
    case Move::kEnter:
      out.push_back(Key::of(KeyCode::kEnter));
      break;
    case Move::kEsc:
      out.push_back(Key::of(KeyCode::kEsc));
      break;
    case Move::kCtrlEnter:
      out.push_back(Key::of(KeyCode::kCtrlEnter));
      break;
    case Move::kCtrlEsc:
      out.push_back(Key::of(KeyCode::kCtrlEsc));
      break;
    case Move::kTab:
      out.push_back(Key::of(KeyCode::kTab));
      break;
    case Move::kShiftTab:
      out.push_back(Key::of(KeyCode::kShiftTab));
      break;
    case Move::kArrow:
      out.push_back(Key::of(dice.pick(arrows)));
      break;
    case Move::kHomeEnd:
      out.push_back(Key::of(dice.chance(50) ? KeyCode::kHome : KeyCode::kEnd));
      break;
    case Move::kPage:
      out.push_back(Key::of(dice.chance(50) ? KeyCode::kPgUp : KeyCode::kPgDn));
      break;
    case Move::kCtrlMove:
      out.push_back(Key::of(dice.pick(ctrl_moves)));
      break;
    case Move::kIns:
      out.push_back(Key::of(KeyCode::kIns));
      break;
    case Move::kDel:
      out.push_back(Key::of(KeyCode::kDel));
      break;
    case Move::kBackspace:
      out.push_back(Key::of(KeyCode::kBackspace));
      break;
    case Move::kF1:
      out.push_back(Key::function(1));
      break;
    case Move::kF2:
      out.push_back(Key::function(2));
      break;
    case Move::kF3:
      out.push_back(Key::function(3));
      break;
    case Move::kOtherF:
      out.push_back(Key::function(dice.between(4, 9)));
      break;
    case Move::kModifiedF:
      out.push_back(Key::function(dice.between(1, 10), dice.pick(mods)));
      break;
    case Move::kF10:
      out.push_back(Key::function(10));
      break;
    case Move::kBreak:
      out.push_back(Key::of(KeyCode::kBreak));
      break;
    case Move::kSymbol:
      type(out, dice.pick(kSeededSymbols));
      break;
    case Move::kUnknownSymbol:
      type(out, dice.pick(unknown));
      break;
    case Move::kDate:
      type(out, random_date(dice, false));
      break;
    case Move::kBadDate:
      type(out, bad_date(dice));
      break;
    case Move::kNumber:
      type(out, random_number(dice, dice.chance(30) ? 2000 : 120, dice.between(0, 4)));
      break;
    case Move::kBadNumber:
      type(out, bad_number(dice));
      break;
    case Move::kLongText:
      type(out, long_text(dice));
      break;
    case Move::kSpace:
      out.push_back(Key::character(U' '));
      break;
    case Move::kChartKey:  // the price chart: F4 in the price history, F9 in the security table
      out.push_back(Key::function(dice.chance(50) ? 4 : 9));
      break;
    case Move::kLateItem:  // the Reports menu's last items: Form 8949 and the portfolio value
      out.push_back(Key::character(dice.chance(50) ? U'8' : U'9'));
      break;
  }
}

// Every key that has a name of its own, by that name.
const std::map<std::string, Key>& named_keys() {
  // Built on the first call and then shared, so the references handed out stay valid. The names
  // come from key_name(), which encode_keys() writes with too, so a name written there is found
  // again here.
  static const std::map<std::string, Key> names = [] {
    std::map<std::string, Key> m;
    // Goes through the codes by their numeric value, so a new KeyCode has to lie between kEsc and
    // kResize to be readable by name.
    for (int c = static_cast<int>(KeyCode::kEsc); c <= static_cast<int>(KeyCode::kResize); ++c) {
      const auto code = static_cast<KeyCode>(c);
      // A function key needs its number and modifier to have a name; the loops below add those 40
      // combinations.
      if (code == KeyCode::kF) continue;
      m.emplace(key_name(Key::of(code)), Key::of(code));
    }
    for (int n = 1; n <= 10; ++n) {
      for (KeyMod mod : {KeyMod::kNone, KeyMod::kShift, KeyMod::kCtrl, KeyMod::kAlt}) {
        m.emplace(key_name(Key::function(n, mod)), Key::function(n, mod));
      }
    }
    return m;
  }();
  return names;
}

}  // namespace

// Days stop at 28 so that the date exists in every month, leap year or not. For 7 March 2024 the
// three forms are 2024-03-07, 03/07/2024 and 03/07/24.
std::string random_date(Dice& dice, bool iso) {
  const int year = dice.between(2021, 2027);
  const int month = dice.between(1, 12);
  const int day = dice.between(1, 28);
  if (iso) return std::to_string(year) + "-" + two(month) + "-" + two(day);
  if (dice.chance(20)) return two(month) + "/" + two(day) + "/" + std::to_string(year);
  return two(month) + "/" + two(day) + "/" + two(year % 100);
}

// Mixes days the calendar lacks (02/29/25, as 2025 is no leap year), incomplete or differently
// separated forms, and real days in far-off years.
std::string bad_date(Dice& dice) {
  static const std::vector<std::string> bad = {"13/01/25", "02/30/25", "00/00/00",   "12/32/26",
                                               "1/1",      "99",       "02/29/25",   "2025-13-01",
                                               "12-20-26", "ab/cd/ef", "01/01/1800", "12/31/2100"};
  return dice.pick(bad);
}

std::string random_number(Dice& dice, int max_whole, int decimals) {
  // Without decimals the whole part starts at 1, so a plain 0 is left to bad_number(). With
  // decimals it may be 0, and since each digit is drawn by itself, 0.00 can come out.
  std::string s = std::to_string(dice.between(decimals > 0 ? 0 : 1, max_whole));
  if (decimals > 0) {
    s += '.';
    for (int i = 0; i < decimals; ++i) s += static_cast<char>('0' + dice.below(10));
  }
  return s;
}

std::string bad_number(Dice& dice) {
  static const std::vector<std::string> bad = {"0",          "-5",  "1.23456", "99999999", "abc",
                                               "1.2.3",      "1e5", "-0.01",   "0.00001",  "12,5",
                                               "9999999.99", "$10", "+3",      " 7"};
  return dice.pick(bad);
}

// The set is plain ASCII, so picking one byte picks one whole character; a longer UTF-8 character
// added to it would be cut apart.
std::string long_text(Dice& dice) {
  // No '/', '\' or '.', so that no name typed reaches outside the data folder.
  static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ,;:-+*#!";
  std::string s;
  const int n = dice.between(30, 160);
  for (int i = 0; i < n; ++i) s += chars[static_cast<size_t>(dice.below(static_cast<int>(chars.size())))];
  return s;
}

std::vector<Key> random_keys(uint64_t seed, size_t count) {
  Dice dice(seed);
  std::vector<Key> keys;
  while (keys.size() < count) add_move(dice, keys);
  // The last move may run past the count and is cut in the middle. With 10 keys wanted and 9
  // there, an eight-character date makes 17, and only its first character stays.
  keys.resize(count);
  return keys;
}

// Writes runs of plain characters inside quotes and every other key by name, with one space
// between the parts. The keys A, B and a named key become "AB", a space and that name. An empty
// list gives an empty string.
std::string encode_keys(const std::vector<Key>& keys) {
  std::string out;
  bool in_text = false;
  for (const Key& k : keys) {
    // Control characters, 0x7F and characters with a modifier go out by name, which keeps line
    // breaks and the like out of the quoted text.
    const bool plain = k.is(KeyCode::kChar) && k.mod == KeyMod::kNone && k.ch >= 0x20 && k.ch != 0x7F;
    if (plain) {
      if (!in_text) {
        if (!out.empty()) out += ' ';
        out += '"';
        in_text = true;
      }
      // The quote would end the run and the backslash is the escape sign in decode_keys(), so both
      // get a backslash in front.
      if (k.ch == U'"' || k.ch == U'\\') out += '\\';
      append_utf8(out, k.ch);
      continue;
    }
    if (in_text) {
      out += '"';
      in_text = false;
    }
    if (!out.empty()) out += ' ';
    out += key_name(k);
  }
  if (in_text) out += '"';
  return out;
}

// Reads what encode_keys() writes. It works on code points rather than bytes, so a quoted
// non-ASCII character becomes one key again. An unknown name throws std::invalid_argument, and no
// partial list is returned.
std::vector<Key> decode_keys(std::string_view text) {
  std::vector<Key> keys;
  const std::u32string t = from_utf8(text);
  size_t i = 0;
  while (i < t.size()) {
    if (t[i] == U' ') {
      ++i;
    } else if (t[i] == U'"') {
      for (++i; i < t.size() && t[i] != U'"'; ++i) {
        // Skips the escape sign so that the character after it is taken as it is, even a quote. A
        // backslash at the very end of the text has nothing to escape and stands for itself.
        if (t[i] == U'\\' && i + 1 < t.size()) ++i;
        keys.push_back(Key::character(t[i]));
      }
      // Steps over the closing quote. If the quote is missing, the text ran to its end and i lands
      // one past the size, which the outer loop's condition also takes as the end.
      ++i;
    } else {
      std::string name;
      // A name runs up to the next space, so a quote directly after a name would be read as part
      // of it.
      for (; i < t.size() && t[i] != U' '; ++i) append_utf8(name, t[i]);
      const auto it = named_keys().find(name);
      if (it == named_keys().end()) throw std::invalid_argument("no key is named " + name);
      keys.push_back(it->second);
    }
  }
  return keys;
}

}  // namespace quorix::walk
