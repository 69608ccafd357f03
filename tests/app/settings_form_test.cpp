/*
 * Drives the settings form and the colour picker with scripts of keys, then compares the settings
 * in memory, the settings on file and the saved screen shots. SETTING_FOR returns 0 for an
 * accepted form and the caller's cancel value for a rejected one; PICK_COLOR changes the two
 * colours passed to it or leaves them as they were. The range check for lines and the clash check
 * for colours are also tested directly, without a form.
 */
#include "app/settings_form.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/transaction.h"
#include "support/app_fixture.h"
#include "support/key_script.h"

namespace quorix {
namespace {

using namespace test::keys;
using test::Script;

// From the holding period to the lines-per-page entry: the fields between are completed as they stand.
const Script kToLines = {kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, kEnter};

class SettingsForm : public test::AppFixture {
 protected:
  // Queues the keys and runs the form to its end. If the form asks for more keys than the script
  // holds, the test fails with the screen as it stood, and -1 is returned, which none of the tests
  // expects.
  int run(const Script& script, int cancel = 1) {
    test::push_script(term, script);
    try {
      return SETTING_FOR(*app, cancel);
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the form still waits:\n" << term.dump();
      return -1;
    }
  }
  // Reads the file anew at each call, so changes made only in app->settings do not show here.
  Settings on_file() { return load_settings(dir.path()).settings; }
  bool shown(const std::string& text) const {
    for (const VirtualTerminal& shot : term.shots)
      if (shot.dump().find(text) != std::string::npos) return true;
    return false;
  }
};

// Both ends of the range are tried with their outer neighbours: 50 and 66 pass, 49 and 67 do not.
TEST(LinesPerPage, OnlyFiftyToSixtySixAreAllowed) {
  const struct {
    int lines;
    bool allowed;
  } cases[] = {{0, false}, {49, false}, {50, true}, {60, true}, {66, true}, {67, false}, {99, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(check_lines_per_page(c.lines), c.allowed ? "" : kLinesPerPageMessage);
  }
}

// The order of the pair matters: 1 on 9 clashes because a bright background shows as the colour 8
// below it, while 9 on 1 passes because a bright foreground stays distinct. Equal numbers clash
// too, even 15 on 15.
TEST(ColoursClash, AForegroundThatWouldVanishIsRefused) {
  const struct {
    int fore, back;
    bool clash;
  } cases[] = {{7, 1, false}, {1, 1, true}, {15, 15, true}, {1, 9, true}, {9, 1, false}, {0, 8, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fore) + " on " + std::to_string(c.back));
    EXPECT_EQ(colours_clash(c.fore, c.back), c.clash);
  }
}

TEST_F(SettingsForm, TheFormShowsTheSavedSettings) {
  app->settings.hold_days = 1;  // not on file: the form starts from the file
  EXPECT_EQ(run({kCtrlEsc}), 1);
  const VirtualTerminal& shot = term.shots.at(0);
  EXPECT_NE(shot.dump().find("Global Settings"), std::string::npos);
  EXPECT_NE(shot.dump().find("Long Term Holding Period in Days : 365"), std::string::npos);
  EXPECT_NE(shot.dump().find("CNTL-ENTER:Form Accept   F2:Set Colors     CNTL-ESC:Form Reject"),
            std::string::npos);
  // The 1 set above is gone although the form was rejected: memory again holds what the file says.
  EXPECT_EQ(app->settings.hold_days, 365);
}

TEST_F(SettingsForm, LinesOutOfRangeAreRefusedAfterEnterAndAfterCtrlEnter) {
  for (const char* lines : {"49", "67"}) {
    SCOPED_TRACE(lines);
    term.shots.clear();
    Script s = kToLines;
    // ENTER after the number brings the message, SPACE ends it, and CTRL-ESC rejects the form.
    s.insert(s.end(), {lines, kEnter, kSpace, kCtrlEsc});
    EXPECT_EQ(run(s), 1);
    EXPECT_TRUE(shown(kLinesPerPageMessage));
    EXPECT_EQ(on_file().lines_per_page, 60);

    // CTRL-ENTER from the first field runs the check too, and leaves the cursor on the lines.
    term.shots.clear();
    Settings before = on_file();
    // The refused number is put straight into the file, so the form opens with it in a field the
    // cursor has not visited. The 55 typed after the message reaches that field only if the
    // refusal moved the cursor there.
    before.lines_per_page = std::atoi(lines);
    ASSERT_EQ(save_settings(dir.path(), before), "");
    EXPECT_EQ(run({kCtrlEnter, kSpace, "55", kCtrlEnter}), 0);
    EXPECT_TRUE(shown(kLinesPerPageMessage));
    EXPECT_EQ(on_file().lines_per_page, 55);
    // Back to 60, which the first half of the next pass expects to find on file.
    before.lines_per_page = 60;
    ASSERT_EQ(save_settings(dir.path(), before), "");
  }
  EXPECT_TRUE(stops.empty());
}

TEST_F(SettingsForm, AnAcceptedFormWritesEveryFieldInItsPlace) {
  // Kept to compare the bytes that the form must not touch.
  const SettingsBytes before = encode_settings(on_file());
  // Holding period, the five choices, the interval, the backup command, append, lines, line drawing; the
  // shorter interval rebuilds the price history, whose question comes last.
  const Script keys = {"200",  kEnter, "Y",    kEnter, "Y",    kEnter, "N",
                       kEnter, "N",    kEnter, kEnter, "7",    kEnter, "cp *.DAT /media/usb",
                       kEnter, "N",    kEnter, "55",   kEnter, "N",    kEnter,
                       "N"};
  EXPECT_EQ(run(keys), 0);
  const std::string raw = test::read_file(dir / kSettingsFile);
  ASSERT_EQ(raw.size(), kSettingsSize);
  auto field = [&](size_t off, size_t width) { return raw.substr(off, width); };
  // Two bytes, low one first: 200 is stored as C8 00. The casts to uint8_t matter where char is
  // signed, since C8 would otherwise count as a negative number.
  auto short_at = [&](size_t off) {
    return static_cast<int>(static_cast<uint8_t>(raw[off]) | (static_cast<uint8_t>(raw[off + 1]) << 8));
  };
  EXPECT_EQ(field(0, 8), "SETTINGS");
  EXPECT_EQ(field(8, 4), " 2.2");
  EXPECT_EQ(short_at(12), 200);
  EXPECT_EQ(field(14, 6), "YYNNNN");  // add, update, delete, reinvest, log, append
  // The command has 19 characters, so 41 blanks fill its field of 60.
  EXPECT_EQ(field(20, 60), "cp *.DAT /media/usb" + std::string(41, ' '));
  EXPECT_EQ(short_at(80), 7);
  EXPECT_EQ(short_at(82), 55);
  EXPECT_EQ(field(84, 1), "N");
  // The colour table and the bytes past the settings are as they were.
  EXPECT_EQ(std::memcmp(raw.data() + 85, before.data() + 85, kSettingsSize - 85), 0);
  EXPECT_EQ(app->settings, on_file());
}

TEST_F(SettingsForm, RejectingRestoresEveryFieldFromTheFile) {
  // The cancel values 9 and 4 differ from the default 1, which shows that a reject returns the
  // value passed in.
  EXPECT_EQ(run({"100", kEnter, "Y", kEnter, kCtrlEsc}, 9), 9);
  EXPECT_EQ(app->settings.hold_days, 365);
  EXPECT_FALSE(app->settings.confirm_add);
  // ESC back to the invisible first field rejects as well.
  EXPECT_EQ(run({"100", kEnter, kEsc, kEsc}, 4), 4);
  EXPECT_EQ(app->settings.hold_days, 365);
}

// F2, ENTER on the first cell (Security / FORMS: 1 on 7), RIGHT makes the foreground 2, then accept.
const Script kGreenSecurityForms = {Key::function(2), kEnter, kRight, kEnter, kEnter, "Y", kCtrlEnter};

TEST_F(SettingsForm, ColoursChosenWithF2StayAfterAReject) {
  Script s = {"123"};  // typed, not completed: not written with the colours
  s.insert(s.end(), kGreenSecurityForms.begin(), kGreenSecurityForms.end());
  s.push_back(kCtrlEsc);
  EXPECT_EQ(run(s), 1);
  const Settings file = on_file();
  EXPECT_EQ(colour(file, kColourFore, kColForms, kRowSecurity), 2);
  EXPECT_EQ(colour(file, kColourBack, kColForms, kRowSecurity), 7);
  EXPECT_EQ(file.hold_days, 365);
  // The reject reloads the file, and the colours survive because they were already written there
  // when the colour form was accepted.
  EXPECT_EQ(app->settings, file);
  EXPECT_EQ(app->ui.colours(WinKind::kForms, Subject::kSecurity), (Colour{2, 7}));
}

TEST_F(SettingsForm, F2NeverWritesALinesValueItsCheckRefused) {
  Script s = kToLines;
  // The refused 49 is still in its field when F2 opens the colours. The first CTRL-ESC leaves the
  // colours, the second rejects the form.
  s.insert(s.end(), {"49", kEnter, kSpace, Key::function(2), kCtrlEsc, kCtrlEsc});
  EXPECT_EQ(run(s), 1);
  EXPECT_EQ(on_file().lines_per_page, 60);
}

TEST_F(SettingsForm, TheFormItselfOpensInTheChosenColours) {
  // Other / FORMS, the seventh cell: blue on brown becomes blue on cyan... by moving the background.
  Script s = {Key::function(2), kDown, kDown, kDown, kDown,  kDown, kDown,      kEnter,
              kEnter,           kLeft, kLeft, kLeft, kEnter, "Y",   kCtrlEnter, kCtrlEsc};
  // Six DOWNs reach the seventh cell. The first ENTER opens the picker and the second passes the
  // foreground by, so the three LEFTs move only the background, from 6 to 3.
  EXPECT_EQ(run(s), 1);
  const Colour chosen = app->ui.colours(WinKind::kForms, Subject::kOther);
  EXPECT_EQ(chosen, (Colour{7, 3}));
  term.shots.clear();
  // The form is opened a second time because the colours were chosen while the first one was
  // already drawn.
  run({kCtrlEsc});
  // The frame's top-left corner of the 21 x 67 window.
  bool found = false;
  const VirtualTerminal& shot = term.shots.at(0);
  for (int r = 1; r <= kScreenRows && !found; ++r)
    for (int c = 1; c <= kScreenCols && !found; ++c)
      if (shot.cell(r, c).ch == U'╔') {
        found = true;
        EXPECT_EQ(shot.colour_at(r, c), chosen);
      }
  EXPECT_TRUE(found);
}

TEST_F(SettingsForm, SwitchingLoggingOnDeletesAStaleLog) {
  const struct {
    char before;
    const char* keys;
    bool log_left;
  } cases[] = {{'N', "Y", false}, {'Y', "N", true}, {'Y', "Y", true}, {'N', "N", true}};
  // Only the change from N to Y removes the log; the other three leave it. The file is written
  // again for each case, so a deletion in one does not decide the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.before) + " to " + c.keys);
    Settings s = on_file();
    s.log_tx = c.before == 'Y';
    ASSERT_EQ(save_settings(dir.path(), s), "");
    test::write_file(dir / kTxLogFile, "stale");
    // Five ENTERs pass the holding period and the add, update, delete and reinvest choices, which
    // brings the cursor to logging.
    EXPECT_EQ(run({kEnter, kEnter, kEnter, kEnter, kEnter, c.keys, kCtrlEnter}), 0);
    EXPECT_EQ(tx_log_exists(dir.path()), c.log_left);
    EXPECT_EQ(on_file().log_tx, c.keys[0] == 'Y');
  }
}

class ColourPicker : public test::AppFixture {};

// In the first case LEFT takes foreground 2 to 1, equal to the background, so ENTER beeps and
// stays; two RIGHTs then give 3, which is accepted. In the third, seven LEFTs take background 0
// round through 15 down to 9, which shows as 1 and is refused, and one more gives 8.
TEST_F(ColourPicker, EqualColoursAreRefusedOnTheirRow) {
  const struct {
    const char* name;
    int fore, back;
    Script keys;
    int want_fore, want_back, beeps;
  } cases[] = {
      {"foreground onto the background", 2, 1, {kLeft, kEnter, kRight, kRight, kEnter, kEnter, "Y"}, 3, 1, 1},
      {"background onto the foreground",
       7,
       1,
       {kEnter, kRight, kRight, kRight, kRight, kRight, kRight, kDown, kRight, kEnter, "Y"},
       7,
       8,
       1},
      {"bright background showing as the foreground",
       1,
       0,
       {kEnter, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kEnter, kLeft, kEnter, "Y"},
       1,
       8,
       1},
      {"CTRL-ENTER past an equal pair", 3, 4, {kRight, kCtrlEnter, kLeft, kCtrlEnter, "Y"}, 3, 4, 1},
      {"ESC on the foreground leaves unchanged", 3, 4, {kRight, kEsc}, 3, 4, 0},
      {"N starts again from the foreground",
       3,
       4,
       {kEnter, kEnter, "N", kRight, kRight, kEnter, kEnter, "Y"},
       5,
       4,
       0},
      {"CTRL-ESC leaves unchanged", 3, 4, {kLeft, kEnter, kRight, kCtrlEsc}, 3, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The terminal counts beeps over its whole life and all cases share it, so each case measures
    // the difference.
    const int beeps = term.beeps();
    test::push_script(term, c.keys);
    int fore = c.fore, back = c.back;
    PICK_COLOR(*app, fore, back);
    EXPECT_EQ(fore, c.want_fore);
    EXPECT_EQ(back, c.want_back);
    EXPECT_EQ(term.beeps() - beeps, c.beeps);
    // No key may be left over, or the next case would begin with it.
    EXPECT_EQ(term.keys_left(), 0u);
  }
}

TEST_F(ColourPicker, TheSwatchesAndPointersShowTheColoursPassedIn) {
  test::push_script(term, {kCtrlEsc});
  int fore = 14, back = 1;
  PICK_COLOR(*app, fore, back);
  const VirtualTerminal& shot = term.shots.at(0);
  const std::string screen = shot.dump();
  EXPECT_NE(screen.find("Pick Foreground and Background Colors"), std::string::npos);
  // The sample in the current colours.
  bool sample = false;
  for (int r = 1; r <= kScreenRows; ++r) {
    const std::string text = shot.row_text(r);
    const size_t at = text.find("CURRENT COLOR SELECTION");
    if (at == std::string::npos) continue;
    // The find gives a byte offset, but a frame character takes three bytes of UTF-8 and one
    // column. Bytes of the form 10xxxxxx continue a character and are not counted: with a single ║
    // before the sample the offset is 3 and the column 2.
    int col = 1;  // the sample's first cell: count the code points before it
    for (size_t i = 0; i < at; ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++col;
    EXPECT_EQ(shot.colour_at(r, col), (Colour{14, 1}));
    sample = true;
  }
  EXPECT_TRUE(sample);
  EXPECT_FALSE(shot.cursor_visible());
}

}  // namespace
}  // namespace quorix
