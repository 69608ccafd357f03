/*
 * Drives the pick lists of security and distribution types with scripted keys and checks the entry
 * a pick leaves in app->codes. The fixture builds both tables first; SECTYP_TAB and DISTR_TAB show
 * them, and the CHK_ functions open a list when a code is blank or unknown. A list returns 0 after
 * a pick and the mode it was given when left without one.
 */
#include <gtest/gtest.h>

#include "screens/income/type_lists.h"
#include "support/app_fixture.h"

namespace quorix {
namespace {

class TypeLists : public test::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    BLD_SEC_TYPE(*app);
    BLD_DIS_TYPE(*app);
  }
  std::string screen() { return term.dump(); }
};

TEST_F(TypeLists, SecurityTypeHeadingsCannotBePicked) {
  int mode = kLookupMode;
  // ENTER on the first entry, the "****" heading of the stock types, is ignored; the next entry is picked.
  term.push({Key::of(KeyCode::kEnter), Key::of(KeyCode::kDown), Key::of(KeyCode::kEnter)});
  EXPECT_EQ(SECTYP_TAB(*app, mode), 0);
  EXPECT_EQ(app->codes.sec_type.number, 101);
  EXPECT_EQ(term.keys_left(), 0u);
}

TEST_F(TypeLists, WindowsShowTheirTitlesHeadingsAndHints) {
  int mode = kLookupMode;
  term.push(Key::of(KeyCode::kEsc));
  EXPECT_EQ(DISTR_TAB(*app, mode), kLookupMode);
  ASSERT_EQ(term.shots.size(), 1u);
  const VirtualTerminal& shot = term.shots[0];
  // Find the window by its title; every row is relative to it.
  int top = 0, left = 0;
  for (int r = 1; r <= 25 && !top; ++r) {
    const std::string t = shot.row_text(r);
    if (size_t at = t.find("Distribution Type"); at != std::string::npos) {
      top = r - 1;
      // find() counts bytes, while the frame characters take several in UTF-8, so the text before
      // the title is decoded to count columns. The title stands at left + 10: 19 columns before it
      // give 19 + 1 - 10 = 10.
      left = static_cast<int>(from_utf8(t.substr(0, at)).size()) + 1 - 10;
    }
  }
  ASSERT_GT(top, 0);
  EXPECT_EQ(test::text_at(shot, top + 3, left + 2, 17), "Type  Description");
  EXPECT_EQ(test::text_at(shot, top + 5, left + 2, 10), "DIV   Divi");
  EXPECT_EQ(test::text_at(shot, top + 8, left + 2, 10), "FEE   Fee ");
  EXPECT_EQ(test::text_at(shot, top + 10, left + 12, 12), "ENTER:Select");
  EXPECT_EQ(test::text_at(shot, top + 11, left, 1), "╚");
  EXPECT_TRUE(stops.empty());
}

TEST_F(TypeLists, CheckOpensTheListOnlyForBlankOrUnknownCodes) {
  EXPECT_TRUE(CHK_DIS_TYPE(*app, "DIV"));  // no key is read: the script is empty
  // Two Downs from DIV, the first entry, reach the third, and CTRL-ENTER picks it.
  term.push({Key::of(KeyCode::kDown), Key::of(KeyCode::kDown), Key::of(KeyCode::kCtrlEnter)});
  EXPECT_TRUE(CHK_DIS_TYPE(*app, ""));
  EXPECT_EQ(app->codes.dis_type.code, "LTCG");
  term.push(Key::of(KeyCode::kCtrlEsc));
  EXPECT_FALSE(CHK_SEC_TYPE(*app, "XXXX"));
}

TEST_F(TypeLists, AnEmptyTableStops) {
  // No key is queued, so the list has to return before it reads one.
  app->codes.dis_types.clear();
  int mode = kLookupMode;
  EXPECT_EQ(DISTR_TAB(*app, mode), kLookupMode);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0], "No records in Distr Type Table!");
}

}  // namespace
}  // namespace quorix
