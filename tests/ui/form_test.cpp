/*
 * Drives the one-line editor and whole forms with scripted keys on a virtual terminal, then checks
 * the bound variables, the screen, the cursor and the beeps. The LineEditor tests feed keys
 * straight to an editor. The Form tests mostly go through Rig, which binds one field of each kind
 * to its own variables: keys are queued in the terminal, the form reads them, and a completed
 * field writes its variable. A script that closes the form goes through run(), while run_out()
 * stops in the middle of editing so that the open form can be examined.
 */
#include "ui/form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "data/utf8.h"
#include "support/key_script.h"
#include "support/temp_dir.h"
#include "ui/entry_field.h"
#include "ui/virtual_terminal.h"

namespace quorix {
namespace {

using namespace test::keys;
using test::Input;
using test::Script;

void push(VirtualTerminal& vt, const Script& script) {
  test::push_script(vt, script);
}

// LineEditor alone: the text and the cursor after a script of keys.
TEST(LineEditor, EditingKeys) {
  const EntryPicture text5{.kind = EntryKind::kText, .width = 5};
  const EntryPicture text6{.kind = EntryKind::kText, .width = 6};
  const EntryPicture upper5{.kind = EntryKind::kText, .width = 5, .upper = true};
  const EntryPicture price{.kind = EntryKind::kNumber, .width = 8, .decimals = 2};
  const EntryPicture signed_price{.kind = EntryKind::kNumber, .width = 8, .decimals = 2, .is_signed = true};
  // No decimals are given, so this picture takes whole numbers: in "1.5" the point is refused and
  // the digits give "15".
  const EntryPicture whole{.kind = EntryKind::kNumber, .width = 3};
  const EntryPicture date{.kind = EntryKind::kDate, .width = 8};
  const struct {
    const char* what;
    EntryPicture picture;
    const char* start;
    Script keys;
    const char* text;
    // The cursor's column within the field, from 0 and after scrolling. The ten characters of
    // "01/02/2025" in eight columns leave it at 7, the last column, not at 10.
    int cursor;
    int refused;
  } cases[] = {
      {"the first character replaces the value", text5, "ABC", {"x"}, "x", 1, 0},
      {"END keeps the value and appends", text5, "AB", {kEnd, "C"}, "ABC", 3, 0},
      {"inserts at the cursor", text5, "AC", {kRight, "B"}, "ABC", 2, 0},
      {"DEL at the cursor", text5, "ABC", {kDel}, "BC", 0, 0},
      {"BACKSPACE before the cursor", text5, "ABC", {kRight, kRight, kBackspace}, "AC", 1, 0},
      {"HOME and LEFT stop at the start", text5, "ABC", {kEnd, kHome, kLeft, "x"}, "xABC", 1, 0},
      {"RIGHT stops at the end", text5, "AB", {kRight, kRight, kRight, "C"}, "ABC", 3, 0},
      {"INS overwrites", text5, "ABC", {kIns, "xy"}, "xyC", 2, 0},
      {"INS twice inserts again", text5, "ABC", {kIns, kIns, "x"}, "xABC", 1, 0},
      {"nothing to delete", text5, "", {kBackspace, kDel}, "", 0, 2},
      {"a full field refuses more", text5, "ABCDE", {kEnd, "F"}, "ABCDE", 4, 1},
      {"upper case as typed", upper5, "", {"ab1c"}, "AB1C", 4, 0},
      {"control characters and a surrogate",
       text5,
       "",
       {Key::character(0x1F), Key::character(0x7F), Key::character(0x9F), Key::character(0xD800)},
       "",
       0,
       4},
      {"a non-ASCII character", text5, "", {"é"}, "é", 1, 0},
      {"a name of six characters fills six columns", text6, "", {"Zürich"}, "Zürich", 5, 0},
      {"the width counts characters", text5, "", {"Zürich"}, "Züric", 4, 1},
      {"BACKSPACE removes a whole character", text5, "Zür", {kEnd, kLeft, kBackspace}, "Zr", 1, 0},
      {"DEL removes a whole character", text5, "éa", {kDel}, "a", 0, 0},
      {"the cursor moves by characters", text5, "éèa", {kRight, kRight, "x"}, "éèxa", 3, 0},
      {"INS overwrites a whole character", text5, "éa", {kIns, "b"}, "ba", 1, 0},
      {"upper case of Latin-1 letters", upper5, "", {"éñÿßж"}, "ÉÑŸßж", 4, 0},
      {"a non-ASCII character in a number", price, "", {"1é"}, "1", 1, 1},
      // A character that takes two cells or none would move the columns after it.
      {"wide and combining characters", text5, "", {"A中😀e\u0301"}, "Ae", 2, 3},
      {"a letter in a number", price, "", {"1a2"}, "12", 2, 1},
      {"a second point", price, "", {"1.2.3"}, "1.23", 4, 1},
      {"a minus sign in an unsigned number", price, "", {"-5"}, "5", 1, 1},
      {"a minus sign first in a signed one", signed_price, "", {"-5"}, "-5", 2, 0},
      {"a minus sign after the first digit", signed_price, "", {"5-"}, "5", 1, 1},
      {"past the width", whole, "", {"1234"}, "123", 2, 1},
      {"a point in a whole number", whole, "", {"1.5"}, "15", 2, 1},
      {"a date scrolls to its four-digit year", date, "", {"01/02/2025"}, "01/02/2025", 7, 0},
      {"a date has two separators", date, "", {"1/2/3/"}, "1/2/3", 5, 1},
  };
  for (const auto& c : cases) {
    LineEditor e;
    e.start(c.picture, c.start);
    // The insert or overwrite mode lives with the caller and is passed to each key() call, so INS
    // pressed in one case must not carry over into the next.
    bool overwrite = false;
    int refused = 0;
    auto press = [&](Key k) { refused += e.key(k, overwrite) == LineEditor::Result::kRefused; };
    for (const Input& in : c.keys) {
      // An Input with an empty text stands for a single key, so the text is tested first, as
      // push_script() does.
      if (in.text.empty()) {
        press(in.key);
      } else {
        // Decoding first makes "é" one key press. Fed byte by byte it would arrive as two
        // characters and spoil the cursor and refusal counts.
        for (char32_t ch : from_utf8(in.text)) press(Key::character(ch));
      }
    }
    EXPECT_EQ(e.text(), c.text) << c.what;
    EXPECT_EQ(e.cursor_column(), c.cursor) << c.what;
    EXPECT_EQ(refused, c.refused) << c.what;
    // An edit that was refused must not mark the value as changed: "nothing to delete" presses two
    // keys and still ends with the text it started from.
    EXPECT_EQ(e.changed(), e.text() != c.start) << c.what;
  }
}

TEST(LineEditor, DateShowsTheEndOfAFourDigitYear) {
  LineEditor e;
  e.start({.kind = EntryKind::kDate, .width = 8}, "");
  bool overwrite = false;
  // The text is plain ASCII, so a byte is a character here and no decoding is needed.
  for (char ch : std::string("01/02/2025")) e.key(Key::character(static_cast<unsigned char>(ch)), overwrite);
  // Ten characters do not fit in eight columns, so the view starts at the fourth one: "02/2025"
  // takes seven columns and the last stays blank for the cursor. HOME then scrolls back to the
  // first eight characters.
  EXPECT_EQ(e.visible(), "02/2025 ");
  e.key(kHome, overwrite);
  EXPECT_EQ(e.visible(), "01/02/20");
}

TEST(LineEditor, ShowsWholeCharacters) {
  LineEditor e;
  bool overwrite = false;
  e.start({.kind = EntryKind::kText, .width = 5}, "Zü");
  EXPECT_EQ(e.visible(), "Zü   ");
  e.start({.kind = EntryKind::kText, .width = 5}, "Zürich");  // a value longer than its field scrolls
  EXPECT_EQ(e.visible(), "Züric");
  e.key(kEnd, overwrite);
  EXPECT_EQ(e.visible(), "rich ");  // the column after the text holds the cursor
  EXPECT_EQ(e.cursor_column(), 4);
}

// A form of every kind of field in an unframed window at the top left, so that window and screen
// coordinates agree.
enum FieldNo { kStart, kSymbol, kName, kPrice, kDate, kCount, kFlag, kFinish };
// The year the date field takes as today's. It fixes the window for two-digit years at 1945 to
// 2044, so the expected dates do not depend on when the tests run.
constexpr int kToday = 2025;
constexpr Colour kMarked{0, 7};  // the chosen item of a choice: the window's colours reversed

// A form with its terminal and the variables its fields write to. The reporter captures this, so a
// Rig has to stay where it was built.
struct Rig {
  Rig() {
    // The order of the add() calls gives the fields their numbers, so it must match FieldNo: the
    // start field is 0, the symbol 1 and the end field 7. A field added in between needs its
    // enumerator in the same place.
    form.add(start_field());
    form.add(text_field(2, 3, symbol, true));
    form.add(text_field(3, 3, name));
    form.add(number_field(4, 3, price, 11));
    form.add(date_field(5, 3, date, kToday));
    // Five columns leave room to type 40000, so it is the 16-bit variable and not the width that
    // refuses it.
    form.add(whole_field(6, 3, count, 5));
    form.add(choice_field(7, {{"Y", 3}, {"N", 5}}, flag));
    form.add(end_field());
    form.set_reporter([this](const std::string& m) { messages.push_back(m); });
  }
  // For scripts that end by closing the form. If the keys run out first, ScriptExhausted escapes
  // and the test fails.
  Outcome run(const Script& script, int start = kStart) {
    push(vt, script);
    return form.run(start);
  }
  // Runs until the script is used up, leaving the screen as it was when the next key was wanted.
  void run_out(const Script& script, int start = kStart) {
    push(vt, script);
    // The exception leaves form.run() while a field is still being edited. Afterwards current(),
    // the cursor and the screen tell where the form was waiting, and the form can be run again.
    EXPECT_THROW(form.run(start), ScriptExhausted);
  }
  std::string row(int r) {
    // Windows draw on the Ui's screen, and row_text() reads the terminal, so what was drawn last
    // has to be flushed before it can be seen.
    ui.screen().flush(vt);
    return vt.row_text(r);
  }

  // Members are built in the order they are declared: the Ui needs the terminal, the window needs
  // the Ui's screen, and the form needs both. The bound variables also come before the form, so
  // they outlive it.
  VirtualTerminal vt;
  Ui ui{vt};
  Str<5> symbol;
  Str<10> name;
  Price price;
  Date date = 0;
  int16_t count = 0;
  char flag = ' ';
  std::vector<std::string> messages;
  Window window{ui.screen(), {.rows = 10, .cols = 40, .top = 1, .left = 1, .framed = false}, kDefaultColour};
  Form form{ui, window, "TEST"};
};

TEST(Form, FillsEveryFieldAndShowsItInItsPicture) {
  Rig r;
  // The last ENTER is pressed on the choice, where nothing is chosen yet, and takes its first
  // item, Y. The end field then accepts the form without a key of its own.
  const Outcome out =
      r.run({"ibm", kEnter, "Acme Corp", kEnter, "12.5", kEnter, "1/2/25", kEnter, "7", kEnter, kEnter});
  EXPECT_EQ(out, Outcome::kAccepted);
  EXPECT_EQ(r.symbol, Str<5>("IBM"));
  EXPECT_EQ(r.name, Str<10>("Acme Corp"));
  // A Price counts ten-thousandths, so 12.5 is 125000 units, and its picture shows four decimals.
  EXPECT_EQ(r.price, Price::from_units(125000));
  EXPECT_EQ(r.date, make_date(2025, 1, 2));
  EXPECT_EQ(r.count, 7);
  EXPECT_EQ(r.flag, 'Y');
  EXPECT_EQ(r.row(2), "  IBM");
  EXPECT_EQ(r.row(3), "  Acme Corp");
  EXPECT_EQ(r.row(4), "      12.5000");
  EXPECT_EQ(r.row(5), "  01/02/25");
  EXPECT_EQ(r.row(6), "      7");
  EXPECT_EQ(r.row(7), "  Y N");
  EXPECT_EQ(r.vt.colour_at(7, 3), kMarked);  // the chosen item
  EXPECT_EQ(r.vt.colour_at(7, 5), kDefaultColour);
  EXPECT_EQ(r.vt.beeps(), 0);
  EXPECT_TRUE(r.messages.empty());
}

TEST(Form, ANameBeyondASCIIFillsItsFieldInCharacters) {
  VirtualTerminal vt;
  Ui ui{vt};
  Str<25> name;
  Window window{ui.screen(), {.rows = 5, .cols = 40, .top = 1, .left = 1, .framed = false}, kDefaultColour};
  Form form{ui, window, "TEST"};
  form.add(text_field(2, 3, name));
  const std::string typed = "Crédit Agricole Zürich SA";  // 25 characters, 27 bytes
  push(vt, {typed.c_str(), "X", kEnter});
  // The form has neither a start nor an end field: it begins on its only entry, and ENTER there
  // accepts it.
  EXPECT_EQ(form.run(), Outcome::kAccepted);
  EXPECT_EQ(vt.beeps(), 1);  // the 26th character
  EXPECT_EQ(name, Str<25>(typed));
  EXPECT_TRUE(name.fits());
  ui.screen().flush(vt);
  EXPECT_EQ(vt.row_text(2), "  " + typed);
}

TEST(Form, CursorOnTheEditingPositionOfAnEntryOrAnUnchosenChoice) {
  const struct {
    const char* what;
    Script keys;
    int start;
    bool visible;
    // A column of the screen: the field starts at column 3, so two typed characters put the cursor
    // at 5, and a scrolled date puts it at 3 + 7 = 10.
    int col;
  } cases[] = {
      {"entering a field", {}, kName, true, 3},
      {"after typing", {"Ac"}, kName, true, 5},
      {"after typing beyond ASCII", {"Zü"}, kName, true, 5},
      {"a four-digit year", {"01/02/2025"}, kDate, true, 10},
      {"a choice with nothing chosen yet: on its first item", {}, kFlag, true, 3},
      {"a choice shows its value reversed instead", {kRight}, kFlag, false, 0},
  };
  for (const auto& c : cases) {
    Rig r;
    r.run_out(c.keys, c.start);
    EXPECT_EQ(r.vt.cursor_visible(), c.visible) << c.what;
    // A hidden cursor has no column worth checking, so the 0 in the last case is only a filler.
    if (c.visible) {
      EXPECT_EQ(r.vt.cursor_col(), c.col) << c.what;
    }
  }
}

TEST(Form, CharactersANumberCannotHoldBeepAsTyped) {
  Rig r;
  // The minus, the "x" and the second point are refused one by one, which leaves "12.53". ENTER
  // takes that value, and CTRL-ESC then closes the form from the next field without undoing it.
  r.run({"-1x2.5.3", kEnter, kCtrlEsc}, kPrice);
  EXPECT_EQ(r.vt.beeps(), 3);
  EXPECT_EQ(r.price, Price::from_units(125300));
}

TEST(Form, ValuesTheFieldCannotHoldAreRefusedOnCompletion) {
  const struct {
    int field;
    const char* typed;
    Key via;
    const char* message;
  } cases[] = {
      {kPrice, "123456", kEnter, "Value too large for field"},  // 5 integer digits in 11 columns
      {kPrice, "1.23456", kEnter, "Too many decimal places"},
      {kPrice, "1.23456", kCtrlEnter, "Too many decimal places"},
      {kPrice, ".", kEnter, "Not a valid number"},
      {kCount, "40000", kEnter, "Value too large for field"},  // the variable holds a SHORT
      {kDate, "02/30/25", kEnter, "Invalid date"},
      {kDate, "13/01/25", kCtrlEnter, "Invalid date"},
      {kDate, "1/1/1799", kEnter, "Year must be from 1801 to 2099"},
  };
  for (const auto& c : cases) {
    Rig r;
    // The refused completion keeps the form open on the same field, so a further key is needed to
    // end the run: CTRL-ESC, which gives kRejected.
    EXPECT_EQ(r.run({c.typed, c.via, kCtrlEsc}, c.field), Outcome::kRejected);
    // Comparing the whole list also shows that the message was reported just once, whether ENTER
    // or CTRL-ENTER completed the field.
    EXPECT_EQ(r.messages, std::vector<std::string>{c.message}) << c.typed;
    EXPECT_EQ(r.form.current(), c.field) << c.typed;
    // A refused value must not reach its variable, not even in part.
    EXPECT_EQ(r.price, Price()) << c.typed;
    EXPECT_EQ(r.count, 0) << c.typed;
    EXPECT_EQ(r.date, 0) << c.typed;
    // The text stays as typed, to be put right.
    const int row = c.field == kPrice ? 4 : c.field == kDate ? 5 : 6;
    EXPECT_EQ(r.row(row), std::string("  ") + c.typed) << c.typed;
  }
}

TEST(Form, DatesAsTyped) {
  const struct {
    const char* typed;
    Date expected;
  } cases[] = {
      {"2/3/2025", make_date(2025, 2, 3)},
      {"12/31/44", make_date(2044, 12, 31)},  // today's year + 19
      {"01/01/45", make_date(1945, 1, 1)},    // today's year - 80
      {"", 0},
  };
  for (const auto& c : cases) {
    Rig r;
    // Starting from a real date lets the blank case prove that clearing the field stores 0, where
    // a field that was merely left alone would keep this date.
    r.date = make_date(2000, 6, 1);
    // END comes first so that the old text is kept for editing, and the eight BACKSPACEs then
    // remove its eight characters one by one.
    Script keys{kEnd};
    keys.insert(keys.end(), 8, kBackspace);  // clears "06/01/00", for the blank case
    keys.insert(keys.end(), {c.typed, kEnter, kCtrlEsc});
    r.run(keys, kDate);
    EXPECT_EQ(r.date, c.expected) << c.typed;
    EXPECT_TRUE(r.messages.empty()) << c.typed;
  }
}

TEST(Form, ADateOutsideTheTwoDigitWindowKeepsItsCentury) {
  Rig r;
  r.date = make_date(1920, 1, 1);
  // The field shows "01/01/20", which typed afresh would mean 2020. The first ENTER must leave the
  // date as it is; ESC returns from the count, and the edit to "03/01/20" must change the month
  // and keep 1920.
  r.run({kEnter, kEsc, kHome, kDel, kDel, "03", kEnter, kCtrlEsc}, kDate);
  EXPECT_EQ(r.date, make_date(1920, 3, 1));
}

TEST(Form, EscMovesBackDroppingWhatWasTypedAndLeavesFromTheFirstField) {
  Rig r;
  // The first ESC goes from Name back to Symbol and drops "Acme". The second is pressed on the
  // first field that takes input, so it leaves the form. The symbol stays because ENTER had
  // already completed it.
  EXPECT_EQ(r.run({"ibm", kEnter, "Acme", kEsc, kEsc}), Outcome::kCancelled);
  EXPECT_EQ(r.symbol, Str<5>("IBM"));
  EXPECT_EQ(r.name, Str<10>());
  EXPECT_EQ(r.row(3), "");
}

TEST(Form, CtrlEscRejectsFromAnyField) {
  Rig r;
  EXPECT_EQ(r.run({"ibm", kEnter, "Acme", kEnter, "5", kCtrlEsc}), Outcome::kRejected);
  EXPECT_EQ(r.name, Str<10>("Acme"));
  // The "5" was typed but not completed, so CTRL-ESC drops it, while the name completed before it
  // stays.
  EXPECT_EQ(r.price, Price());
}

TEST(Form, TabAndArrowsMoveLikeEnterAndEscButNeverLeave) {
  Rig r;
  // DOWN and TAB complete their fields and store the values. From Price the first two of the last
  // three UPs reach Name and Symbol, and the third has nowhere to go, so it beeps where ESC would
  // have cancelled.
  EXPECT_EQ(r.run({kUp, kShiftTab, "ibm", kDown, "Acme", kTab, kUp, kUp, kUp, kCtrlEsc}), Outcome::kRejected);
  EXPECT_EQ(r.vt.beeps(), 3);  // UP and SHIFT-TAB on Symbol, then UP again there
  EXPECT_EQ(r.form.current(), kSymbol);
  EXPECT_EQ(r.symbol, Str<5>("IBM"));
  EXPECT_EQ(r.name, Str<10>("Acme"));
}

TEST(Form, CtrlEnterRunsTheChecksFromTheCurrentFieldAndStopsAtTheFirstFailure) {
  Rig r;
  std::vector<int> ran;
  for (int k = kSymbol; k <= kFlag; ++k) {
    r.form.field(k).check = [&](Form& f) {
      ran.push_back(f.current());
      // While a check runs, current() is the field being checked, so one lambda can serve them all
      // and refuse only an empty count.
      return f.current() == kCount && r.count == 0 ? Next::refuse() : Next::next();
    };
  }
  r.run_out({"Acme", kCtrlEnter}, kName);
  // Symbol lies before the starting field, so its check is not run, and the refusal at Count keeps
  // Flag's from running.
  EXPECT_EQ(ran, (std::vector<int>{kName, kPrice, kDate, kCount}));
  EXPECT_EQ(r.name, Str<10>("Acme"));  // the typed value was taken first
  EXPECT_EQ(r.vt.beeps(), 1);
  EXPECT_EQ(r.form.current(), kCount);
  EXPECT_EQ(r.vt.cursor_row(), 6);
  EXPECT_TRUE(r.vt.cursor_visible());

  ran.clear();
  // The same form runs again from the field that refused. With 3 in the count its check passes,
  // Flag's follows, and nothing is left to stop the form from being accepted.
  EXPECT_EQ(r.run({"3", kCtrlEnter}, kCount), Outcome::kAccepted);
  EXPECT_EQ(ran, (std::vector<int>{kCount, kFlag}));
  EXPECT_EQ(r.count, 3);
}

TEST(Form, ChecksThatJump) {
  // No date: the count is skipped. A date before 1950 sends the cursor back to Name. A date proposes a
  // price of 1.
  auto rig = [](Rig& r, std::vector<int>& ran) {
    // The checks refer to the caller's Rig and list, which therefore have to live as long as the
    // form runs.
    r.form.field(kDate).check = [&r](Form&) {
      if (r.date == 0) return Next::go(kFlag);
      if (r.date < make_date(1950, 1, 1)) return Next::go(kName);
      r.price = Price::whole(1);
      return Next::next();
    };
    for (int k : {kCount, kFlag}) {
      r.form.field(k).check = [&ran](Form& f) {
        ran.push_back(f.current());
        return Next::next();
      };
    }
  };
  {
    Rig r;
    std::vector<int> ran;
    rig(r, ran);
    r.run_out({kEnter}, kDate);
    EXPECT_EQ(r.form.current(), kFlag);
  }
  {
    Rig r;
    std::vector<int> ran;
    rig(r, ran);
    // The date is blank, so its check jumps over the count in a CTRL-ENTER run too, and only
    // Flag's check is recorded.
    EXPECT_EQ(r.run({"5", kCtrlEnter}, kPrice), Outcome::kAccepted);
    EXPECT_EQ(ran, std::vector<int>{kFlag});  // the run goes on from where the check sent it
  }
  {
    Rig r;
    std::vector<int> ran;
    rig(r, ran);
    // A jump backwards ends the CTRL-ENTER run: the form waits for a key on Name, and the checks
    // of Count and Flag have not run.
    r.run_out({"1/1/1940", kCtrlEnter}, kDate);
    EXPECT_EQ(r.form.current(), kName);
    EXPECT_TRUE(ran.empty());
  }
  {
    Rig r;
    std::vector<int> ran;
    rig(r, ran);
    r.run_out({"1/1/25", kEnter}, kDate);
    EXPECT_EQ(r.form.current(), kCount);
    EXPECT_EQ(r.row(4), "       1.0000");  // shown again as the check changed it
  }
}

TEST(Form, AlertedKeysGoToTheHandler) {
  Rig r;
  std::vector<int> seen;
  r.form.alert({Key::function(2), Key::function(3)}, [&](Form& f, const Key& k) {
    seen.push_back(f.current());
    if (k.is_fn(3)) return Next::go(kCount);
    if (f.current() == kName) {
      r.name = "LOOKED UP";
    } else {
      r.symbol = "NEW";
    }
    // The handler's answer steers the form as a check's does: stay() leaves the cursor on the
    // field, and go() moves it.
    return Next::stay();
  });
  // F2 on Name changes the field being typed, which starts again from its new value (so ENTER keeps it);
  // F3 moves on without taking what was typed; F2 on Count changes another field and the typing goes on;
  // F4 is not alerted.
  r.run({"Ac", Key::function(2), kEnter, "9", Key::function(3), "5", Key::function(2), "0", Key::function(4),
         kEnter, kCtrlEsc},
        kName);
  EXPECT_EQ(seen, (std::vector<int>{kName, kPrice, kCount}));
  EXPECT_EQ(r.price, Price());
  EXPECT_EQ(r.name, Str<10>("LOOKED UP"));
  EXPECT_EQ(r.symbol, Str<5>("NEW"));
  EXPECT_EQ(r.row(2), "  NEW");
  // "5" before F2 and "0" after it give 50, so changing another field did not restart the typing
  // here.
  EXPECT_EQ(r.count, 50);
  EXPECT_EQ(r.vt.beeps(), 1);
}

TEST(Form, PauseFieldConfirmsWithEnterOrCtrlEnterOnly) {
  const struct {
    Script keys;
    Outcome outcome;
    int beeps;
  } cases[] = {
      {{kEnter}, Outcome::kAccepted, 0},
      {{kCtrlEnter}, Outcome::kAccepted, 0},
      {{"x", kTab, kDown, kUp, kDel, Key::function(2), kEnter}, Outcome::kAccepted, 6},
      {{kEsc}, Outcome::kCancelled, 0},
      {{kCtrlEsc}, Outcome::kRejected, 0},
  };
  for (const auto& c : cases) {
    VirtualTerminal vt;
    Ui ui{vt};
    Str<5> symbol = "IBM";
    Window window{ui.screen(), {.rows = 5, .cols = 20, .top = 1, .left = 1, .framed = false}, kDefaultColour};
    Form form{ui, window, "TEST"};
    enum { kFirst, kSym, kLast, kPause };
    // The start field's check jumps straight to the pause field, so the symbol is shown but not
    // edited. ESC on the pause then cancels the form and does not step back to the symbol.
    form.add(start_field().with_check([](Form&) { return Next::go(kPause); }));
    form.add(text_field(2, 3, symbol));
    form.add(end_field());
    form.add(pause_field());
    push(vt, c.keys);
    EXPECT_EQ(form.run(), c.outcome);
    EXPECT_EQ(vt.beeps(), c.beeps);
    EXPECT_FALSE(vt.cursor_visible());
    EXPECT_EQ(vt.row_text(2), "  IBM");
  }
}

TEST(Form, HelpShowsTheFormsTopicWhileItRuns) {
  test::TempDir dir;
  // The temporary stream closes at the end of this statement, so the help file is complete before
  // the Ui is told of it.
  std::ofstream(dir / "QUORIX.HLP") << "help";
  Rig r;
  std::vector<std::string> topics;
  r.ui.set_help_file(dir / "QUORIX.HLP");
  // This viewer replaces the real one and records the topic it is asked for, so F1 opens no window
  // that would need keys.
  r.ui.set_help_viewer([&](Ui&, const std::string& topic) { topics.push_back(topic); });
  r.ui.set_help_topic("MENU");
  r.run({Key::function(1), kCtrlEsc}, kName);
  EXPECT_EQ(topics, std::vector<std::string>{"TEST"});
  // The form puts its own topic in place only while it runs, and the caller's must be back
  // afterwards.
  EXPECT_EQ(r.ui.help_topic(), "MENU");
  EXPECT_EQ(r.vt.beeps(), 0);
}

TEST(Form, ChoiceFields) {
  const struct {
    const char* what;
    char flag;
    Script keys;
    char expected;
    int beeps;
  } cases[] = {
      {"arrows go round the ends", 'N', {kRight, kEnter}, 'Y', 0},
      {"back round", 'Y', {kLeft, kEnter}, 'N', 0},
      {"an item's character", 'Y', {"n", kEnter}, 'N', 0},
      {"HOME and END", 'N', {kHome, kEnter}, 'Y', 0},
      // With nothing chosen the cursor stands on the first item: ENTER takes it, the arrows move from it.
      {"none chosen, ENTER takes the first", ' ', {kEnter}, 'Y', 0},
      {"none chosen, RIGHT moves from the first", ' ', {kRight, kEnter}, 'N', 0},
      {"none chosen, LEFT goes round from the first", ' ', {kLeft, kEnter}, 'N', 0},
      {"none chosen stays none through CTRL-ENTER", ' ', {kCtrlEnter}, ' ', 0},
      {"other keys beep", 'Y', {"z", kBackspace, kEnter}, 'Y', 2},
      {"ESC drops the move", 'Y', {kRight, kEsc, kCtrlEsc}, 'Y', 0},
  };
  for (const auto& c : cases) {
    Rig r;
    r.flag = c.flag;
    r.run(c.keys, kFlag);
    // The form has already closed, so its last drawing is flushed before the colours are read.
    // With nothing chosen, neither item may be marked.
    r.ui.screen().flush(r.vt);
    EXPECT_EQ(r.flag, c.expected) << c.what;
    EXPECT_EQ(r.vt.beeps(), c.beeps) << c.what;
    EXPECT_EQ(r.vt.colour_at(7, 3), c.expected == 'Y' ? kMarked : kDefaultColour) << c.what;
    EXPECT_EQ(r.vt.colour_at(7, 5), c.expected == 'N' ? kMarked : kDefaultColour) << c.what;
  }
}

TEST(Form, ChoiceBoundToAnIndexOrAText) {
  VirtualTerminal vt;
  Ui ui{vt};
  int method = 0;
  Str<4> type = "BOND";
  Window window{ui.screen(), {.rows = 5, .cols = 30, .top = 1, .left = 1, .framed = false}, kDefaultColour};
  Form form{ui, window, "TEST"};
  form.add(choice_field(2, {{"FIFO", 3}, {"LIFO", 8}, {"MAX", 13}}, method));
  form.add(choice_field(3, {{"STCK", 3}, {"BOND", 8}}, type));
  // LEFT from FIFO, index 0, goes round to MAX, index 2. In the second field "s" picks STCK by its
  // first character, and ENTER on this last field accepts the form.
  push(vt, {kLeft, kEnter, "s", kEnter});
  EXPECT_EQ(form.run(), Outcome::kAccepted);
  EXPECT_EQ(method, 2);
  EXPECT_EQ(type, Str<4>("STCK"));
}

}  // namespace
}  // namespace quorix
