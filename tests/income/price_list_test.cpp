#include <gtest/gtest.h>

#include <string>

#include "holdings/security_data.h"
#include "screens/holdings/security.h"
#include "screens/income/prices.h"
#include "support/golden.h"

namespace quorix {
namespace {

using namespace test::keys;

class PriceList : public test::SecurityData {
 protected:
  // IBM's history as add_portfolio() leaves it, and two more prices tying the high and the low.
  void history() {
    add_portfolio();
    app->settings.history_interval = 0;
    add_price("IBM", make_date(2026, 11, 1), "40.0000");
    add_price("IBM", make_date(2026, 10, 1), "38.0000");
  }
  static std::string figures(const VirtualTerminal& s) { return s.row_text(21) + "\n" + s.row_text(22); }
};

// Prices and dividends in date order with their marks (the later of equal prices is the high and the low
// after the build), the fee left out, and the figures under them.
TEST_F(PriceList, ShowsTheHistoryAndItsFigures) {
  history();
  term.push({kEnter, kEsc});  // every date, then the list
  int changed = -1;
  PRICE_TAB(*app, changed, "IBM");
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(test::shows_screen(term.shots.at(1), "price_history"));
  EXPECT_TRUE(stops.empty());
}

// Each change through the form updates the figures: an add compared with them (the low of 12/01 stays), a
// change of the high and a delete of the low recomputed (on equal prices the earlier date wins).
TEST_F(PriceList, FiguresFollowEachChange) {
  history();
  keys({kEnter, kIns, kEnter, "41", kEnter});  // every date; a price added
  // The highlight stays on the price added (12/20, the new high), changed to 39.
  const size_t added = keys({kEnter, kEnter, "39", kEnter});
  // To 10/01 (38.00, the low) below the two dividends, deleted.
  const size_t high_changed = keys({KeyCode::kCtrlPgUp, kDown, kDown, kDel, kEnter, "Y"});
  const size_t deleted = keys({kEsc});
  int changed = 0;
  PRICE_TAB(*app, changed, "IBM");
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(changed, 1);
  const struct {
    size_t shot;
    const char* figures;
  } cases[] = {
      {added,
       "   ║High:   $41.0000 on 12/20/26  Avg  :   $39.4000 ║\n"
       "   ║Low :   $38.0000 on 12/01/26  Distr:    $0.4500 ║"},
      {high_changed,
       "   ║High:   $40.0000 on 11/01/26  Avg  :   $39.0000 ║\n"
       "   ║Low :   $38.0000 on 10/01/26  Distr:    $0.4500 ║"},
      {deleted,
       "   ║High:   $40.0000 on 11/01/26  Avg  :   $39.2500 ║\n"
       "   ║Low :   $38.0000 on 12/01/26  Distr:    $0.4500 ║"},
  };
  for (const auto& c : cases) EXPECT_EQ(figures(term.shots.at(c.shot)), c.figures) << c.shot;
  EXPECT_TRUE(stops.empty());
}

TEST_F(PriceList, EmptyHistoryShowsTheNoticeAndInsAdds) {
  add_security("NEW", "Brand New");
  keys({kEnter, kIns, kEnter, "5", kEnter, kEsc});
  int changed = 0;
  PRICE_TAB(*app, changed, "NEW");
  EXPECT_EQ(changed, 1);
  EXPECT_NE(term.shots.at(1).dump().find("No Records"), std::string::npos);
  EXPECT_NE(term.shots.back().dump().find("*  12/20/26       $5.0000"), std::string::npos)
      << term.shots.back().dump();
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
