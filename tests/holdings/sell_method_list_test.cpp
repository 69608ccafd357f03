/*
 * Queues keys before calling the sell method list or the method check, then judges the result by
 * return value, chosen code, stop messages and screen shots.
 */
#include <gtest/gtest.h>

#include "book/state/types.h"
#include "screens/holdings/sell_method_list.h"
#include "support/app_fixture.h"

namespace quorix {
namespace {

class SellMethodList : public test::AppFixture {};

TEST_F(SellMethodList, PicksTheHighlightedMethodOrLeaves) {
  BLD_SEL_METH(*app);
  // Differs from the 0 of a selection, so a returned 4 shows that ESC hands back the caller's
  // mode.
  int mode = 4;
  term.push({Key::of(KeyCode::kCtrlPgDn), Key::of(KeyCode::kUp), Key::of(KeyCode::kEnter)});
  EXPECT_EQ(SELMETH_TAB(*app, mode), 0);
  EXPECT_EQ(app->codes.sell_method.code, "DCAT");
  const std::string shot = term.shots.at(0).dump();
  for (const char* text :
       {"Sell Method", "Method  Description", "FIFO   First In / First Out", "ID", "ENTER:Select"}) {
    EXPECT_NE(shot.find(text), std::string::npos) << text;
  }
  term.push(Key::of(KeyCode::kEsc));
  EXPECT_EQ(SELMETH_TAB(*app, mode), 4);
}

// Without BLD_SEL_METH the table has no records: one stop message, and the mode comes back
// unchanged.
TEST_F(SellMethodList, AnEmptyTableStops) {
  int mode = 4;
  EXPECT_EQ(SELMETH_TAB(*app, mode), 4);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0], "No records in Sell Method Table!");
}

// The check's refusal shows in the error window.
TEST_F(SellMethodList, TheMethodCheckShowsItsRefusalInTheErrorWindow) {
  BLD_SEC_TYPE(*app);
  BLD_SEL_METH(*app);
  // Queued ahead of the call, for the error window to consume.
  term.push(Key::of(KeyCode::kEnter));
  EXPECT_FALSE(CHK_METHOD(*app, "S", "DCAT"));
  ASSERT_EQ(term.shots.size(), 1u);
  EXPECT_NE(term.shots[0].row_text(24).find("This sell method is only valid for Mutual Funds."),
            std::string::npos);
  EXPECT_TRUE(CHK_METHOD(*app, "F", "DCAT"));
  // Still 1: accepting DCAT for "F" added no shot.
  EXPECT_EQ(term.shots.size(), 1u);
}

}  // namespace
}  // namespace quorix
