#include "screens/holdings/allocation_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "security_data.h"
#include "support/golden.h"
#include "support/screen_shots.h"

namespace quorix {
namespace {

class AllocationView : public test::SecurityData {
 protected:
  // A security of `type` holding `shares`, priced at `price` (none when empty).
  void held(const char* symbol, const char* type, const char* shares, const char* price) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->SEC.NAME = symbol;
    app->SEC.TYPE = type;
    app->SEC.SELL_METHOD = "FIFO";
    app->SEC.OPN_SHARES = *Shares::parse(shares);
    ASSERT_EQ(app->data().sec.add(), Rc::kOk);
    if (*price) add_price(symbol, make_date(2026, 12, 1), price);
  }
  // Thirteen types worth 1,300.00 down to 100.00, in a scrambled order of adding; XYZ is no known type.
  void thirteen_types() {
    const char* types[] = {"GS", "S",    "XYZ",  "SCS",  "LCS", "MMF", "FS",
                           "SF", "INSF", "GRSF", "LCSF", "B",   "F"};
    const char* values[] = {"9", "13", "5", "12", "11", "2", "10", "8", "7", "6", "4", "3", "1"};
    for (size_t i = 0; i < 13; ++i) {
      std::string symbol = "S";
      symbol += std::to_string(i + 10);
      held(symbol.c_str(), types[i], "100", values[i]);
    }
  }
  // The description on the list's first row.
  static bool first_row_shows(const VirtualTerminal& shot, const char* description) {
    return shot.row_text(6).find(description) != std::string::npos;
  }
};

// The largest amount first; the group totals with XYZ's 5.49 % in none of them.
TEST_F(AllocationView, FirstPage) {
  thirteen_types();
  keys({KeyCode::kEsc});
  SHOW_ALLOC(*app);
  EXPECT_TRUE(test::shows_screen(term.shots.at(0), "allocation"));
  EXPECT_TRUE(stops.empty());
}

// No highlight bar: Down and Up scroll by one, the pages by eleven, never past the last page or the first
// entry.
TEST_F(AllocationView, ScrollsWithinTheEnds) {
  thirteen_types();
  keys({KeyCode::kDown, KeyCode::kDown, KeyCode::kDown, KeyCode::kPgUp, KeyCode::kUp, KeyCode::kCtrlPgDn,
        KeyCode::kUp, KeyCode::kPgDn, KeyCode::kCtrlPgUp, KeyCode::kEnter, KeyCode::kCtrlEnter});
  SHOW_ALLOC(*app);
  // The first entry shown as each key was read: 0 Stock, 1 Small Company Stock, 2 Large Company Stock.
  const char* tops[] = {"S    Stock", "SCS  Small", "LCS  Large", "LCS  Large", "S    Stock", "S    Stock",
                        "LCS  Large", "SCS  Small", "LCS  Large", "S    Stock", "S    Stock"};
  ASSERT_EQ(term.shots.size(), 11u);
  for (size_t i = 0; i < 11; ++i) EXPECT_TRUE(first_row_shows(term.shots[i], tops[i])) << i;
  // The last page ends with the smallest amount on the list's last row.
  EXPECT_NE(term.shots[6].row_text(16).find("Mutual Fund"), std::string::npos);
  EXPECT_EQ(term.keys_left(), 0u);
}

// F2 prints the table on show to a file and the screen continues; the security list's record and position
// are as they were. Without "Line Draw Chars" the bars are plain ASCII.
TEST_F(AllocationView, F2PrintsAndTheScreenContinues) {
  thirteen_types();
  app->SEC = SecRec{};
  app->SEC.SYMBOL = "KEEP";
  const int64_t position = app->data().sec.position();
  app->settings.append_reports = false;
  app->settings.line_draw = false;
  app->reports.dialog_device = "FILE";
  keys({Key::function(2), KeyCode::kEnter, "ALLOC.TXT", KeyCode::kEnter, KeyCode::kCtrlEsc});
  SHOW_ALLOC(*app);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.back(), "allocation_ascii"));
  EXPECT_EQ(app->reports.allocation, nullptr);
  EXPECT_EQ(app->SEC.SYMBOL, Str<5>("KEEP"));
  EXPECT_EQ(app->data().sec.position(), position);
  std::ifstream in(dir.path() / "ALLOC.TXT", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(text.find("Portfolio Allocation on 12/20/26"), std::string::npos);
  EXPECT_NE(text.find("  S    Stock                             $1,300.00   14.29%\r\n"), std::string::npos);
  EXPECT_NE(text.find("  Total :  $9,100.00  100.00%\r\n"), std::string::npos);
  EXPECT_NE(text.find("End of Report"), std::string::npos);
  EXPECT_TRUE(stops.empty());
}

// Nothing held: the group totals at 0 and the no-records notice where the list starts.
TEST_F(AllocationView, EmptyTableShowsTheNotice) {
  held("NOSH", "S", "0", "10");
  keys({KeyCode::kEsc});
  SHOW_ALLOC(*app);
  EXPECT_TRUE(test::shows_screen(term.shots.at(0), "allocation_empty"));
  EXPECT_EQ(term.keys_left(), 0u);
}

}  // namespace
}  // namespace quorix
