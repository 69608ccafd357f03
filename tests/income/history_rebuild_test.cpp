#include "screens/income/history_rebuild.h"

#include <gtest/gtest.h>

#include "book/price_fixture.h"
#include "support/app_fixture.h"

namespace quorix {
namespace {

using test::day;

class RebuildHistory : public test::PriceFixtureOn<test::AppFixture> {
 protected:
  // Lots priced at their day numbers, so that the prices they add read as plain days in file().
  void open_lot(const char* symbol, int n) {
    book->OPN = OpnRec{};
    book->OPN.SYMBOL = symbol;
    book->OPN.DATE = day(n);
    book->OPN.PRICE = Price::whole(n);
    ASSERT_EQ(book->data().opn.add(), Rc::kOk);
  }
  void closed_lot(const char* symbol, int sold, int bought) {
    book->CLS = ClsRec{};
    book->CLS.SYMBOL = symbol;
    book->CLS.DATE = day(sold);
    book->CLS.PRICE = Price::whole(sold);
    book->CLS.OPN_DATE = day(bought);
    book->CLS.OPN_PRICE = Price::whole(bought);
    ASSERT_EQ(book->data().cls.add(), Rc::kOk);
  }
  void lots() {
    open_lot("AAA", 22);
    open_lot("AAA", 1);
    open_lot("BBB", 5);
    open_lot("AAA", 20);
    open_lot("AAA", 21);
    closed_lot("AAA", 30, 2);
  }
};

TEST_F(RebuildHistory, ShorterIntervalAddsTheLotPricesWhenTheUserAgrees) {
  store("3 BBB:1");
  lots();
  term.push(Key::character('Y'));
  REBUILD_HIST(*app, 14, 7);
  ASSERT_EQ(term.shots.size(), 1u);
  EXPECT_NE(term.shots[0].row_text(24).find("Use price information from activity logs"), std::string::npos)
      << term.shots[0].dump();
  // In key order: day 1 beside 3; 20, 21, then 22, which thins 21; the sale on 30; the purchase on 2 falls
  // into the short gap between 1 and 3. The stored 3 stays.
  EXPECT_EQ(file(), "1 3 20 22 30 BBB:1 BBB:5");
  EXPECT_TRUE(stops.empty());
}

TEST_F(RebuildHistory, ShorterIntervalChangesNothingUnlessTheAnswerIsYes) {
  store("3 BBB:1");
  lots();
  for (Key k : {Key::character('N'), Key::of(KeyCode::kEsc)}) {
    term.push(k);
    REBUILD_HIST(*app, 14, 7);
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_EQ(file(), "3 BBB:1");
  }
}

TEST_F(RebuildHistory, LongerIntervalThinsEverySecurityWithoutAsking) {
  // CCC: 6 is 7 days from 13 and 13 from 20, so nothing crowds.
  store("1 2 3 4 5 6 7 8 9 10 BBB:1 BBB:2 BBB:3 CCC:5 CCC:6 CCC:13 CCC:20");
  REBUILD_HIST(*app, 1, 7);
  EXPECT_TRUE(term.shots.empty());
  EXPECT_EQ(file(), "1 3 10 BBB:1 BBB:3 CCC:5 CCC:6 CCC:13 CCC:20");
  EXPECT_TRUE(stops.empty());
}

// A write that fails in the middle stops the rebuild with the stop prompt over the progress window, and the
// writes made before it are undone.
TEST_F(RebuildHistory, FailedWriteStopsAndUndoesTheRebuild) {
  struct Case {
    const char* what;
    int old_interval, new_interval;
    const char* event;
    Date failing_day;
  } cases[] = {
      {"adding the sale's price", 14, 7, "INSERT", day(30)},
      {"deleting a thinned price", 1, 7, "DELETE", day(2)},
  };
  std::string progress_row;
  Colour progress_colour;
  book->stop = [&](const std::string& m) {
    stops.push_back(m);
    progress_row = term.row_text(24);
    progress_colour = term.colour_at(24, 28);
  };
  const std::string stored = "1 2 3 4 5 6 7 8 9 10";
  store(stored);
  lots();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stops.clear();
    const char* row = c.event[0] == 'I' ? "NEW" : "OLD";
    fail_writes(c.event, std::string(row) + ".PRICE_DATE = " + std::to_string(c.failing_day));
    if (c.old_interval > c.new_interval) term.push(Key::character('Y'));
    REBUILD_HIST(*app, c.old_interval, c.new_interval);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].rfind("Price History: PRC_HST.DAT", 0), 0u) << stops[0];
    EXPECT_EQ(progress_row,
              "║ -->                      Rebuilding Price History                        <-- ║");
    EXPECT_EQ(progress_colour, app->ui.colours(WinKind::kOther, Subject::kSecurity));
    EXPECT_EQ(file(), stored);
  }
}

}  // namespace
}  // namespace quorix
