// The split form, the fix-up form, the accounts at a broker and the pick list of securities, driven by keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "book/state/tags.h"
#include "book/trades/maintenance.h"
#include "book/trades/splits.h"
#include "screens/income/maintenance.h"
#include "screens/income/splits.h"
#include "support/app_fixture.h"
#include "support/golden.h"
#include "support/key_script.h"

namespace quorix {
namespace {

using namespace test::keys;

// Each helper goes through the app's one record buffer for its file, app->SEC or app->OPN, and
// leaves it holding the record just added. Checks of what was saved therefore read the file again
// with filed() or first_lot().
class MaintenanceScreens : public test::AppFixture {
 protected:
  // The filed total of 999 shares is at odds with the lots the tests add, so a total scaled from
  // it and one recomputed from the lots can be told apart. The position returned is what IS_TAG
  // takes.
  int64_t add_security(const char* symbol, const char* name, const char* method = "FIFO",
                       const char* broker = "") {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->SEC.NAME = name;
    app->SEC.TYPE = "S";
    app->SEC.SELL_METHOD = method;
    app->SEC.BROKER = broker;
    app->SEC.ACCT_NO = std::string("ACCT-") + symbol;
    app->SEC.OPN_SHARES = Shares::whole(999);
    EXPECT_EQ(app->data().sec.add(), Rc::kOk);
    return app->data().sec.position();
  }
  // AMT leaves out the commission of 5: 100 shares at 50 give 5,000. A failed ASSERT ends this
  // helper, not the test that called it.
  void add_lot(const char* symbol, Date date, int shares, int price) {
    app->OPN = OpnRec{};
    app->OPN.SYMBOL = symbol;
    app->OPN.DATE = date;
    app->OPN.SHARES = Shares::whole(shares);
    app->OPN.PRICE = Price::whole(price);
    app->OPN.AMT = Money::whole(shares * price);
    app->OPN.COMM = Comm::whole(5);
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
  }
  SecRec filed(const char* symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    return app->data().sec.find(key).record;
  }
  // The tests that use this file a single lot. With none on file the callback never runs and a
  // blank OpnRec comes back.
  OpnRec first_lot() {
    OpnRec out;
    app->data().opn.scan([&](const OpnRec& r, int64_t) {
      out = r;
      return false;
    });
    return out;
  }
  void script(const test::Script& s) { test::push_script(term, s); }
};

TEST_F(MaintenanceScreens, SplitFormTakesTheDateAndRatioAndSplits) {
  add_security("IBM", "International Business");
  add_lot("IBM", 100, 100, 50);
  app->work_date = make_date(2026, 11, 2);
  // The working date proposed and taken; a 0 beeps and stays; then 2 For 1, confirmed.
  script({kEnter, "0", kEnter, "2", kEnter, "1", kEnter, kEnter});
  // The 7 put in beforehand shows whether the form wrote a result: a split sets 0, while leaving
  // with ESC keeps the 7.
  int result = 7;
  SPLIT_FOR(*app, result);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.at(0), "split_form"));
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(first_lot().SHARES, Shares::whole(200));
  // Shares double and the price halves, so the lot keeps its value: 100 x 50 = 200 x 25 = 5,000.
  EXPECT_EQ(first_lot().PRICE, Price::whole(25));
  // The filed total is multiplied by the ratio, 999 x 2 = 1,998; adding up the lots would give
  // 200.
  EXPECT_EQ(filed("IBM").OPN_SHARES, Shares::whole(1998));
  const std::optional<std::vector<SplRec>> history = split_history(*app, "IBM");
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ((*history)[0].DATE, make_date(2026, 11, 2));
  EXPECT_EQ((*history)[0].NEW_SHARES, SplitRatio::whole(2));
  EXPECT_TRUE(stops.empty());
}

// The past splits are listed, the latest of them when there are more than the rows, with the day from which
// they were recorded.
TEST_F(MaintenanceScreens, SplitFormListsThePastSplits) {
  add_security("IBM", "International Business");
  const struct {
    Date date;
    int old_shares, new_shares;
  } past[] = {{make_date(2020, 1, 2), 0, 0},
              {make_date(2021, 3, 4), 1, 2},
              {make_date(2022, 5, 6), 2, 3},
              {make_date(2023, 7, 8), 10, 1},
              {make_date(2019, 9, 9), 1, 4}};
  for (const auto& p : past) {
    app->data().SPL = SplRec{"IBM", p.date, SplitRatio::whole(p.old_shares), SplitRatio::whole(p.new_shares)};
    ASSERT_EQ(app->data().spl.add(), Rc::kOk);
  }
  script({kEsc});
  int result = 7;
  SPLIT_FOR(*app, result);
  EXPECT_TRUE(test::shows_screen(term.shots.at(0), "split_form_history"));
  EXPECT_EQ(result, 7);
}

TEST_F(MaintenanceScreens, SplitFormCancelledDeclinedOrRefusedChangesNothing) {
  add_security("IBM", "International Business");
  add_lot("IBM", 100, 100, 50);
  // Leaving before the question keeps the 7; once "Confirm Split" is reached the result is 0, even
  // when answered N. A 0 therefore does not prove a split, and the loop looks at the lot and the
  // history as well. In the last case 50 x 999 / 0.1 = 499,500; the next ENTER closes the message,
  // and 1 replaces the 999.
  const struct {
    test::Script keys;
    int result;
  } cases[] = {
      {{kEsc}, 7},
      {{"3", kCtrlEsc}, 7},
      {{kEnter, "3", kEnter, "2", kCtrlEnter, "N"}, 0},  // declined "Confirm Split": asked for, not done
      // 0.1 For 999 makes a price of $499,500: refused, the cursor back on Old, then declined.
      {{kEnter, "0.1", kEnter, "999", kEnter, kEnter, "1", kEnter, "N"}, 0},
  };
  for (const auto& c : cases) {
    script(c.keys);
    int result = 7;
    SPLIT_FOR(*app, result);
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(first_lot().SHARES, Shares::whole(100));
    EXPECT_TRUE(split_history(*app, "IBM")->empty());
  }
  // The refused screen is searched for by its message, as its place among the shots depends on the
  // keys of the cases before it.
  const auto refused = std::find_if(term.shots.begin(), term.shots.end(), [](const VirtualTerminal& t) {
    return t.dump().find("The split makes a price larger than the Price field holds.") != std::string::npos;
  });
  ASSERT_NE(refused, term.shots.end());
  EXPECT_TRUE(test::shows_screen(*refused, "split_form_refused"));
}

// F2 shows the totals of the lots; ESC then leaves the filed security as it was, CTRL-ENTER saves them.
TEST_F(MaintenanceScreens, FixupF2RecomputesTheTotals) {
  add_security("IBM", "International Business");
  add_lot("IBM", app->today() - 400, 100, 50);
  add_lot("IBM", app->today() - 10, 10, 60);
  const SecRec before = filed("IBM");
  // The pass that leaves with ESC has to come first, as the saving pass changes the filed totals.
  // Both load app->SEC afresh, so nothing the first pass left there reaches the second.
  for (bool save : {false, true}) {
    app->SEC = before;
    script({Key::function(2), save ? kCtrlEnter : kEsc});
    int mode = 1;
    EXPECT_EQ(SEC_FIX(*app, "IBM", mode), save ? 0 : 1);
    EXPECT_EQ(term.keys_left(), 0u);
    if (!save) {
      EXPECT_TRUE(test::shows_screen(term.shots.back(), "security_fix"));
      EXPECT_EQ(filed("IBM").OPN_SHARES, before.OPN_SHARES);
    }
  }
  const SecRec after = filed("IBM");
  // The two lots add up to 100 + 10 shares, 5,000 + 600 in amount and 5 + 5 in commission.
  EXPECT_EQ(after.OPN_SHARES, Shares::whole(110));
  EXPECT_EQ(after.OPN_AMT, Money::whole(5600));
  EXPECT_EQ(after.OPN_COMM, Money::whole(10));
  // Only the lot opened 10 days ago counts here; the 100 shares held for 400 days stay out.
  EXPECT_EQ(after.ST_OPN_SHARE, Shares::whole(10));
  EXPECT_EQ(app->SEC.OPN_SHARES, Shares::whole(110));
  EXPECT_TRUE(stops.empty());
}

// A range delete or a fix-up the book refuses shows the book's message: the range is not asked about, the
// fix-up is left unsaved, and nothing changes.
TEST_F(MaintenanceScreens, ARefusedRangeDeleteOrFixupShowsTheBooksMessage) {
  add_security("IBM", "International Business");
  add_lot("IBM", 100, 100, 50);
  const auto shown = [&](const std::string& text) {
    return std::count_if(term.shots.begin(), term.shots.end(),
                         [&](const VirtualTerminal& t) { return t.dump().find(text) != std::string::npos; });
  };

  const RangeDelete range{RangeKind::kOpen, "ZZZ", 0, 0};
  // The book is asked first, so the test compares the screen with the book's own message and holds
  // no copy of its wording.
  const Verdict range_refused = check_range_delete(*app, range);
  ASSERT_TRUE(range_refused);
  script({kEnter});  // the message's key
  EXPECT_EQ(DEL_RANGE(*app, range), RangeAnswer::kDeclined);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_GT(shown(range_refused->message), 0);
  EXPECT_EQ(shown("Confirm Delete Range"), 0);

  SecRec gone = filed("IBM");
  gone.SYMBOL = "ZZZ";
  app->SEC = gone;
  const Verdict fix_refused = check_security_fix(*app, gone);
  ASSERT_TRUE(fix_refused);
  // CTRL-ENTER tries to save and ENTER closes the message; SEC_FIX then returns 1, as it does
  // after ESC.
  script({kCtrlEnter, kEnter});
  int mode = 1;
  EXPECT_EQ(SEC_FIX(*app, "ZZZ", mode), 1);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_GT(shown(fix_refused->message), 0);

  EXPECT_EQ(first_lot().SHARES, Shares::whole(100));
  EXPECT_EQ(filed("IBM").OPN_SHARES, Shares::whole(999));
  EXPECT_TRUE(stops.empty());
}

TEST_F(MaintenanceScreens, AccountsAtABroker) {
  add_security("IBM", "International Business", "FIFO", "ALPHA");
  add_security("AAA", "Another", "FIFO", "ALPHA");
  add_security("ZZZ", "Elsewhere", "FIFO", "BETA");
  // SHOW_ACCTS takes the broker from app->BRK, so the name must be set before each call. ZZZ is at
  // BETA and does not belong in ALPHA's list.
  app->BRK.NAME = "ALPHA";
  term.push(kEsc);
  SHOW_ACCTS(*app);
  EXPECT_TRUE(test::shows_screen(term.shots.at(0), "broker_accounts"));

  app->BRK.NAME = "NOBODY";
  term.push(kEsc);
  SHOW_ACCTS(*app);
  EXPECT_EQ(term.keys_left(), 0u);
  std::string screen;
  for (int r = 1; r <= kScreenRows; ++r) screen += term.shots.back().row_text(r);
  EXPECT_NE(screen.find("No Records"), std::string::npos);
}

TEST_F(MaintenanceScreens, PickListTagsSecurities) {
  const int64_t aaa = add_security("AAA", "First");
  const int64_t bbb = add_security("BBB", "Second");
  const int64_t ccc = add_security("CCC", "Third");
  TAG_ALL(*app);  // an "all securities" run before: the pick starts from none
  // ENTER tags a row and moves to the next: the first tags AAA and goes to BBB, Down passes BBB,
  // and the second tags CCC.
  script({kEnter, kDown, kEnter, kEsc});
  int mode = 1;
  EXPECT_EQ(PICK_SECS(*app, mode), 0);
  EXPECT_TRUE(test::shows_screen(term.shots.at(3), "pick_securities"));
  EXPECT_FALSE(ALL_TAGGED(*app));
  EXPECT_TRUE(IS_TAG(*app, aaa));
  EXPECT_FALSE(IS_TAG(*app, bbb));
  EXPECT_TRUE(IS_TAG(*app, ccc));

  // F2 clears; leaving with nothing tagged gives the mode back.
  script({Key::function(2), kCtrlEnter});
  // The tags of the first run are still set when this one starts, which gives F2 something to
  // clear. The result tells whether a choice was made: 0 with tags, the mode without.
  EXPECT_EQ(PICK_SECS(*app, mode), 1);
  EXPECT_FALSE(ANY_TAGS(*app));
}

}  // namespace
}  // namespace quorix
