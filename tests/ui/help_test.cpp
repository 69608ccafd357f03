/*
 * Follows help from the text of a help file to the window on the screen. parse_help cuts the text
 * into sections and find_help picks one by name; the window comes up from show_help or from F1
 * inside read_key, and the screen must be put back afterwards. The window tests share a terminal
 * that takes queued keys and records a shot of the screen before a key is read, so keys are pushed
 * before the call that reads them. The last test checks the shipped help file.
 */
#include "ui/help.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/screen_shots.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using test::ShotTerminal;

using Lines = std::vector<std::string>;

TEST(ParseHelp, SectionsNamesTitlesAndText) {
  const std::string text =
      "; comment before the first topic\r\n"
      "not a topic either\n"
      "@MENU Using the menus\r\n"
      "Line one\r\n"
      "\tTabbed   \n"
      "@@ is an at sign\n"
      "\n"
      "\n"
      "@ logs\n"
      "  Indented " +
      std::string(71, 'w') + " and the rest\n" + "@MENU\nsecond MENU is ignored\n@EMPTY\n\n";
  const std::vector<HelpSection> sections = parse_help(text);
  // Four sections, not three: the second MENU keeps its own entry at index 2, and find_help hands
  // out the first match.
  ASSERT_EQ(sections.size(), 4u);
  EXPECT_EQ(sections[0].name, "MENU");
  EXPECT_EQ(sections[0].title, "Using the menus");
  // The tab becomes eight spaces, blanks at the line end go, and the two blank lines before the
  // next topic are dropped.
  EXPECT_EQ(sections[0].lines, (Lines{"Line one", "        Tabbed", "@ is an at sign"}));
  EXPECT_EQ(sections[1].name, "logs");
  EXPECT_EQ(sections[1].title, "logs");
  // Wrapped pieces keep the indent of 2. With 71 letters the second piece is 73 wide, and adding "
  // and" would make 77, one more than the 76 that fit.
  EXPECT_EQ(sections[1].lines, (Lines{"  Indented", "  " + std::string(71, 'w'), "  and the rest"}));
  EXPECT_TRUE(sections[3].lines.empty());

  EXPECT_EQ(find_help(sections, "LOGS")->lines, sections[1].lines);  // any case
  EXPECT_EQ(find_help(sections, " menu ")->title, "Using the menus");
  EXPECT_FALSE(find_help(sections, "REPORTS"));
  EXPECT_FALSE(find_help(sections, ""));
}

TEST(ParseHelp, WrapsLinesWiderThanTheWindow) {
  // 76 is the widest line that fits. A word of 78 has no blank to break at, so it is cut after 76
  // letters and leaves yy; "a" plus the word is also 78 but breaks at the blank.
  const std::string word(76, 'z');
  const std::vector<HelpSection> s = parse_help("@T\n" + word + "\n" + word + "yy\n" + "a " + word + "\n");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].lines, (Lines{word, word, "yy", "a", word}));
}

// Sets up a help file with a short and a long topic, and a screen whose contents, colour and last
// written area are known, so that a test can tell whether the window left a trace.
struct ShowHelp : ::testing::Test {
  void SetUp() override {
    std::string text = "; test help\n@MENU Menus\nUse the arrows.\n\nENTER chooses.\n@LONG\n";
    for (int i = 1; i <= 30; ++i) text += "Line " + std::to_string(100 + i) + "\n";
    test::write_file(dir / "QUORIX.HLP", text);
    install_help(ui, dir / "QUORIX.HLP");
    Screen& s = ui.screen();
    s.set_colour({2, 0});
    // Row 1 is filled with b, row 2 with c and so on, so a row put back in the wrong place cannot
    // pass for the right one.
    for (int r = 1; r <= kScreenRows; ++r) s.put_text(r, 1, std::string(80, static_cast<char>('a' + r)));
    s.set_colour({1, 7});
    s.put_text(5, 10, "Symbol");
    s.flush(t);
    before = t.dump();
  }
  void expect_restored() {
    ui.screen().flush(t);
    EXPECT_EQ(t.dump(), before);
    EXPECT_EQ(ui.screen().colour(), (Colour{1, 7}));
    // Symbol has six letters from column 10 of row 5, hence columns 10 to 15. Drawing the window
    // must not leave its own area here.
    EXPECT_EQ(ui.screen().area_last_written(), (Area{5, 10, 15}));
    EXPECT_TRUE(t.cursor_visible());
  }

  test::TempDir dir;
  ShotTerminal t;
  Ui ui{t};
  std::string before;
};

TEST_F(ShowHelp, TopicInAFramedWindow) {
  HelpTopic topic(ui, "MENU");
  // F1, DOWN and ENTER are used up inside read_key, and x is the first key to come back. Shot 0
  // precedes F1, shots 1 and 2 show the window, and shot 3 is the screen after ENTER closed it.
  t.push({Key::function(1), Key::of(KeyCode::kDown), Key::of(KeyCode::kEnter), Key::character('x')});
  EXPECT_EQ(ui.read_key(), Key::character('x'));

  // Three lines of text: 9 rows, centred from row 9.
  const VirtualTerminal& shot = t.shots[1];
  EXPECT_TRUE(test::shows_screen(shot, "help_topic"));
  EXPECT_EQ(t.shots[2].dump(), shot.dump());         // DOWN: nothing to scroll
  EXPECT_EQ(shot.colour_at(12, 3), (Colour{7, 1}));  // row "Other", column "TABLES"
  EXPECT_FALSE(shot.cursor_visible());
  EXPECT_EQ(t.shots[3].dump(), before);
  expect_restored();
}

TEST_F(ShowHelp, ScrollsALongTopic) {
  const Key keys[] = {Key::of(KeyCode::kDown),   Key::of(KeyCode::kPgDn), Key::of(KeyCode::kPgDn),
                      Key::of(KeyCode::kUp),     Key::of(KeyCode::kPgUp), Key::of(KeyCode::kEnd),
                      Key::of(KeyCode::kHome),   Key::of(KeyCode::kUp),   Key::of(KeyCode::kCtrlPgDn),
                      Key::of(KeyCode::kCtrlEsc)};
  // The last possible top line is 30 - 19 + 1 = 12, shown as 112. PGDN from 102 would pass it and
  // stops there, PGUP from 111 stops at 101, and UP at the top changes nothing. CTRL-ESC closes
  // the window, so its result is not in the list.
  for (Key k : keys) t.push(k);
  show_help(ui, "long");
  // 30 lines, 19 at a time: the first line shown before each key.
  const int first[] = {101, 102, 112, 112, 111, 101, 112, 101, 101, 112};
  ASSERT_EQ(t.shots.size(), std::size(first));
  for (size_t i = 0; i < std::size(first); ++i) {
    EXPECT_TRUE(test::shows_screen(t.shots[i], "help_long_from_" + std::to_string(first[i]))) << i;
  }
  expect_restored();
}

TEST_F(ShowHelp, UnknownTopicAndUnreadableFile) {
  const struct {
    std::filesystem::path file;
    std::string topic;
    const char* window;  // one line of text: 7 rows from row 10
  } cases[] = {
      {dir / "QUORIX.HLP", "REPORTS", R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                                   REPORTS                                    ║
╠══════════════════════════════════════════════════════════════════════════════╣
║ No help for REPORTS                                                          ║
╟──────────────────────────────────────────────────────────────────────────────╢
║                               ENTER,ESC:Return                               ║
╚══════════════════════════════════════════════════════════════════════════════╝
)"},
      {dir / "QUORIX.HLP", "", R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                                     Help                                     ║
╠══════════════════════════════════════════════════════════════════════════════╣
║ No help for this screen.                                                     ║
╟──────────────────────────────────────────────────────────────────────────────╢
║                               ENTER,ESC:Return                               ║
╚══════════════════════════════════════════════════════════════════════════════╝
)"},
      {dir / "HELPDIR", "MENU", R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                                     Help                                     ║
╠══════════════════════════════════════════════════════════════════════════════╣
║ The help file HELPDIR cannot be read.                                        ║
╟──────────────────────────────────────────────────────────────────────────────╢
║                               ENTER,ESC:Return                               ║
╚══════════════════════════════════════════════════════════════════════════════╝
)"},
  };
  std::filesystem::create_directory(dir / "HELPDIR");  // a folder: there is no file to read
  for (const auto& c : cases) {
    ui.set_help_file(c.file);
    // Shots pile up in the shared terminal, so they are cleared to make the count of one hold per
    // case.
    t.shots.clear();
    t.push(Key::of(KeyCode::kEsc));
    show_help(ui, c.topic);
    ASSERT_EQ(t.shots.size(), 1u) << c.topic;
    EXPECT_TRUE(test::shows_rows(t.shots[0], 10, c.window)) << c.topic;
    expect_restored();
  }
}

// Looked for in every place named; in none of them, F1 says so in one line and the screen goes on.
TEST_F(ShowHelp, WithoutTheFileAnywhereF1SaysWhereItLooked) {
  install_help(ui,
               std::vector<std::filesystem::path>{dir / "data" / "QUORIX.HLP", dir / "share" / "QUORIX.HLP"});
  HelpTopic topic(ui, "MENU");
  t.push({Key::function(1), Key::of(KeyCode::kEnter), Key::character('x')});
  EXPECT_EQ(ui.read_key(), Key::character('x'));
  // ENTER clears the message and is not passed on: three keys, three shots, and one key returned.
  ASSERT_EQ(t.shots.size(), 3u);
  EXPECT_NE(t.shots[1].row_text(24).find("QUORIX.HLP not found beside the data or the program"),
            std::string::npos)
      << t.shots[1].dump();
  EXPECT_EQ(t.shots[2].row_text(24), t.shots[0].row_text(24));

  // Found in a later place.
  std::filesystem::create_directory(dir / "share");
  // The file appears after install_help and after a failed F1, so help_file() has to look again
  // rather than keep its first answer.
  test::write_file(dir / "share" / "QUORIX.HLP", "@MENU Menus\nThe menus.\n");
  EXPECT_EQ(ui.help_file(), dir / "share" / "QUORIX.HLP");
}

// The help file that ships with the program.
std::filesystem::path shipped_help() {
  // Drops the file name, ui and tests from the path of this source, which leaves the directory
  // that holds help.
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "help" / "QUORIX.HLP";
}

TEST(ShippedHelp, EveryTopicParsesAndTheScreensTopicsAreThere) {
  // The raw text is scanned line by line beside the parsed sections, because parse_help expands
  // tabs and wraps wide lines and so would hide them.
  const std::string text = test::read_file(shipped_help());
  ASSERT_FALSE(text.empty()) << shipped_help();
  const std::vector<HelpSection> sections = parse_help(text);

  std::set<std::string> names;
  size_t start = 0;
  int line_no = 0;
  while (start < text.size()) {
    // Without a final newline find gives npos, and min turns that into the end of the text.
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++line_no;
    EXPECT_EQ(from_utf8(line).find(U'\uFFFD'), std::u32string::npos) << "line " << line_no;
    // Counted in characters after decoding: a box-drawing character is three bytes but one column.
    EXPECT_LE(from_utf8(line).size(), static_cast<size_t>(kHelpWidth)) << "line " << line_no;
    EXPECT_EQ(line.find('\t'), std::string::npos) << "line " << line_no;
    if (!line.starts_with('@') || line.starts_with("@@")) continue;
    // For "@MENU Menus" the blank is at 5, so 4 characters from index 1 give MENU; without a blank
    // the rest of the line is the name.
    const std::string name =
        line.substr(1, line.find(' ') == std::string::npos ? std::string::npos : line.find(' ') - 1);
    EXPECT_TRUE(names.insert(name).second) << "topic named twice: " << name;
    const std::optional<HelpSection> s = find_help(sections, name);
    ASSERT_TRUE(s) << name;
    EXPECT_FALSE(s->lines.empty()) << name;
    EXPECT_FALSE(s->title.empty()) << name;
  }
  // With no name repeated, equal counts mean that parse_help neither lost nor invented a topic.
  EXPECT_EQ(names.size(), sections.size());
  for (const char* topic : {"MENU", "LOGS", "SETTINGS", "REPORTS", "SECURITY", "SEC_SUMM", "KEYS"}) {
    EXPECT_TRUE(names.count(topic)) << topic;
  }
  // A topic names the keys of its screens' key lines.
  const struct {
    const char* topic;
    std::vector<std::string> keys;
  } key_lines[] = {{"SELL", {"F2", "F3", "Preview"}},
                   {"SECURITY", {"F9", "Chart"}},
                   {"PRICES", {"F4", "Chart"}},
                   {"REPORTS", {"9) Portfolio Value"}},
                   {"CHART", {"<- ->", "HOME END", "ESC", "F2"}}};
  for (const auto& t : key_lines) {
    const std::optional<HelpSection> s = find_help(sections, t.topic);
    ASSERT_TRUE(s) << t.topic;
    std::string all;
    for (const std::string& line : s->lines) all += line + "\n";
    for (const std::string& key : t.keys)
      EXPECT_NE(all.find(key), std::string::npos) << t.topic << ": " << key;
  }
}

}  // namespace
}  // namespace quorix
