/*
 * Drives the distribution form and the reinvestment question by scripted keys, then checks the
 * screens, the return value and the records on file. A test queues its keys and runs the form to
 * its end; the terminal keeps a shot of the screen at each wait for a key, so the tests look back
 * through the shots afterwards. The security and the date pass through the fixture's own
 * variables, while a distribution to change or delete must already stand in app->DIS. An accepted
 * add is filed and counted before reinvesting is asked about, and a reinvested dividend goes on to
 * the purchase form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/state/types.h"
#include "screens/income/distr_form.h"
#include "support/app_fixture.h"
#include "support/golden.h"
#include "support/key_script.h"

namespace quorix {
namespace {

using namespace test::keys;
using test::Script;

constexpr const char* kQuestion = "Reinvest Distribution";

// The form opens at screen row 2, column 2 (the area last written is row 1, column 1).
int row_of(int window_row) {
  // Window rows count from 1, so window row 8 lies on screen row 9.
  return window_row + 1;
}
int col_of(int window_col) {
  return window_col + 1;
}

// The entries start at window column 15: Symbol on row 5, then Date, Type, Amount, the per-share
// amount and Notes on rows 6 to 10. The cursor checks in the tests rest on this layout.
class DistrForm : public test::AppFixture {
 protected:
  // The 300 open shares give the per-share amounts in the tests: 100.00 / 300 = 0.3333.
  void SetUp() override {
    AppFixture::SetUp();
    BLD_DIS_TYPE(*app);
    add_security("IBM", "Intl Business", "300");
  }

  // Works through the shared SEC buffer, which is cleared first so that no field of an earlier
  // security gets into the new one. The ASSERT leaves only this helper when it fails; the calling
  // test runs on.
  void add_security(const char* symbol, const char* name, const char* shares, int16_t divs = 0) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->SEC.NAME = name;
    app->SEC.OPN_SHARES = Shares::parse(shares).value();
    app->SEC.DIV_PER_YEAR = divs;
    ASSERT_EQ(app->data().sec.add(), Rc::kOk);
  }
  void add_price(const char* symbol, Date date, const char* price) {
    app->PRC = PrcRec{};
    app->PRC.SYMBOL = symbol;
    app->PRC.PRICE_DATE = date;
    app->PRC.PRICE = Price::parse(price).value();
    ASSERT_EQ(app->data().prc.add(), Rc::kOk);
  }
  // Files a distribution and reads it into DIS, as the distribution log hands one to the form.
  void store_and_read(const char* type, const char* amount, const char* per_share) {
    app->DIS = DisRec{};
    app->DIS.SYMBOL = "IBM";
    app->DIS.DATE = make_date(2026, 6, 30);
    app->DIS.TYPE = type;
    app->DIS.AMT = Money::parse(amount).value();
    app->DIS.PER_SHARE = Price::parse(per_share).value();
    app->DIS.NOTES = "Midyear";
    ASSERT_EQ(app->data().dis.add(), Rc::kOk);
    // The buffer is emptied again and only the symbol and the date are set, so the type, the
    // amounts and the notes the form sees must have come from the file.
    app->DIS = DisRec{};
    app->DIS.SYMBOL = "IBM";
    app->DIS.DATE = make_date(2026, 6, 30);
    ASSERT_EQ(app->data().dis.get_by_key(), Rc::kOk);
  }
  // Reads the file itself, not the DIS buffer, so a test sees what was really stored. Returning
  // true keeps the scan going to the next record.
  std::vector<DisRec> filed() {
    std::vector<DisRec> out;
    app->data().dis.scan([&out](const DisRec& d, int64_t) {
      out.push_back(d);
      return true;
    });
    return out;
  }
  // Collects the positions first and erases afterwards, so that no record is removed while the
  // scan is still walking the file.
  void clear_distributions() {
    std::vector<int64_t> positions;
    app->data().dis.scan([&positions](const DisRec&, int64_t pos) {
      positions.push_back(pos);
      return true;
    });
    for (const int64_t pos : positions) ASSERT_EQ(app->data().dis.erase(pos), Rc::kOk);
  }
  SecRec security(const char* symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    return app->data().sec.find(key).record;
  }

  // The keys must be queued before the call, because the form returns only when it is finished.
  // The last written area is set anew for each run, since it decides where the window opens and
  // row_of() and col_of() count on that place.
  int run_form(FormAction action, const Script& script) {
    test::push_script(term, script);
    app->ui.screen().set_area_last_written(Area{1, 1, 1});
    return DISTR_FOR(*app, symbol, action, date);
  }

  std::string at(size_t shot, int window_row, int window_col, int width) {
    return test::text_at(term.shots.at(shot), row_of(window_row), col_of(window_col), width);
  }
  // Gives the first shot at or after `from` that contains the text, or npos. Shots pile up over
  // the whole test, so a test with several rounds passes a start to keep out the matches of
  // earlier ones.
  size_t shot_with(const std::string& text, size_t from = 0) {
    for (size_t i = from; i < term.shots.size(); ++i) {
      if (term.shots[i].dump().find(text) != std::string::npos) return i;
    }
    return std::string::npos;
  }
  // One question stays on screen for several keys and so fills several shots. Only a shot whose
  // predecessor lacks the text counts: with the question on shots 20, 21 and 40 the result is 2.
  size_t questions() {
    size_t n = 0;
    for (size_t i = shot_with(kQuestion); i != std::string::npos; i = shot_with(kQuestion, i + 1)) {
      if (i == 0 || term.shots[i - 1].dump().find(kQuestion) == std::string::npos) ++n;
    }
    return n;
  }
  bool cursor_at(size_t shot, int window_row, int window_col) {
    return term.shots.at(shot).cursor_row() == row_of(window_row) &&
           term.shots.at(shot).cursor_col() == col_of(window_col);
  }

  // Passed to the form and changed by it: after a run they hold the security and the date last
  // entered, which the tests compare.
  Str<5> symbol = "IBM";
  Date date = 0;
};

// Of the two prices on file the question must propose the later one, 50.2500. The two ENTERs after
// the date take the date and the proposed type DIV; the two after "100" take the amount and the
// proposed 0.3333.
TEST_F(DistrForm, AddWritesTheDistributionAndOffersTheLatestPrice) {
  add_price("IBM", make_date(2026, 11, 2), "48.0000");
  add_price("IBM", make_date(2026, 12, 1), "50.2500");
  const int result = run_form(kAdd, {"12/15/26", kEnter, kEnter, "100", kEnter, kEnter, "Q4", kEnter,
                                     // the question: not to reinvest
                                     "N", kEnter});
  EXPECT_EQ(result, 0);

  const size_t question = shot_with(kQuestion);
  ASSERT_NE(question, std::string::npos);
  EXPECT_TRUE(test::shows_screen(term.shots[question - 1], "distr_add_typed"));
  // The count already reads 1 while the question is open: the distribution is on file whatever the
  // answer to it is.
  EXPECT_EQ(at(question, 2, 48, 2), " 1");
  EXPECT_NE(term.shots[question].dump().find("50.2500"), std::string::npos);

  const std::vector<DisRec> d = filed();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].SYMBOL, "IBM");
  EXPECT_EQ(d[0].DATE, make_date(2026, 12, 15));
  EXPECT_EQ(d[0].TYPE, "DIV");
  EXPECT_EQ(d[0].AMT.to_string(), "100.00");
  EXPECT_EQ(d[0].PER_SHARE.to_string(), "0.3333");
  EXPECT_EQ(d[0].NOTES, "Q4");
  EXPECT_EQ(date, make_date(2026, 12, 15));
  EXPECT_EQ(app->distr_count, 1);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_TRUE(stops.empty());
}

TEST_F(DistrForm, RefusesAZeroDateAZeroAmountAndAnUnknownType) {
  const int result = run_form(kAdd, {kEnter,                            // no date
                                     "12/15/26", kEnter, "XX", kEnter,  // the type list opens
                                     kEsc,                              // and is left
                                     "div", kEnter, kEnter,             // no amount
                                     kCtrlEsc});
  EXPECT_EQ(result, kAdd);
  // One beep for each refusal: the empty date, the type "XX" and the empty amount. The lower-case
  // "div" is accepted.
  EXPECT_EQ(term.beeps(), 3);

  const size_t list = shot_with("Distribution Type");
  ASSERT_NE(list, std::string::npos);
  // Back on Type, cleared, with no description.
  EXPECT_TRUE(cursor_at(list + 1, 7, 15));
  EXPECT_EQ(at(list + 1, 7, 15, 30), std::string(30, ' '));
  // The last shot is the screen that waited for CTRL-ESC, so the cursor was still held on the
  // amount.
  EXPECT_TRUE(cursor_at(term.shots.size() - 1, 8, 15));
  EXPECT_TRUE(filed().empty());
  EXPECT_EQ(app->distr_count, 0);
  EXPECT_EQ(questions(), 0u);
}

TEST_F(DistrForm, APerShareAmountTooLargeIsRefusedAtTheAmount) {
  SecRec s = security("IBM");
  // 1000 / 0.0001 shares would be 10,000,000 a share, more than the field takes.
  s.OPN_SHARES = Shares::parse("0.0001").value();
  ASSERT_EQ(app->data().sec.put(app->data().sec.find(s).pos, s), Rc::kOk);
  const int result = run_form(kAdd, {"12/15/26", kEnter, kEnter, "1000", kEnter, kSpace, kCtrlEsc});
  EXPECT_EQ(result, kAdd);
  const size_t error = shot_with("Per share amount too large for the field");
  ASSERT_NE(error, std::string::npos);
  // The space only ends the message, so the shot after it shows the form again, back at the
  // amount.
  EXPECT_TRUE(cursor_at(error + 1, 8, 15));
  EXPECT_TRUE(filed().empty());
}

TEST_F(DistrForm, ASecurityNotOnFileStopsAGivenDistribution) {
  symbol = "NONE";
  // No keys are queued: the form has to give up before it waits for one, and it hands back the
  // action as it does on a cancel.
  EXPECT_EQ(run_form(kAdd, {}), kAdd);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_TRUE(stops[0].starts_with("Security: ")) << stops[0];
  EXPECT_TRUE(filed().empty());
}

TEST_F(DistrForm, AFeeHasNoPerShareAmountAndIsNotReinvested) {
  // A dividend first proposes a per-share amount; turned into a fee, the amount skips to Notes.
  const int result =
      run_form(kAdd, {"12/15/26", kEnter, kEnter, "100", kEnter, kEsc, kEsc, "fee", kEnter, kEnter, kEnter});
  EXPECT_EQ(result, 0);
  const size_t last = term.shots.size() - 1;
  EXPECT_TRUE(cursor_at(last, 10, 15));
  // The 0.3333 proposed while the type was still DIV has to be gone by the time the cursor reaches
  // Notes.
  EXPECT_EQ(at(last, 9, 15, 11), "     0.0000");
  EXPECT_EQ(at(last, 7, 20, 3), "Fee");
  const std::vector<DisRec> d = filed();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].TYPE, "FEE");
  EXPECT_TRUE(d[0].PER_SHARE.is_zero());
  EXPECT_EQ(questions(), 0u);
  EXPECT_EQ(term.keys_left(), 0u);
}

TEST_F(DistrForm, ThePerShareAmountDividesByTheOpenShares) {
  struct Case {
    const char* shares;
    const char* per_share;
  };
  // With 300 shares 100.00 gives 0.3333; with no open shares there is nothing to divide by and the
  // amount stays 0.0000.
  for (const Case& c : {Case{"300", "0.3333"}, Case{"0", "0.0000"}}) {
    SCOPED_TRACE(c.shares);
    SecRec s = security("IBM");
    s.OPN_SHARES = Shares::parse(c.shares).value();
    ASSERT_EQ(app->data().sec.put(app->data().sec.find(s).pos, s), Rc::kOk);
    // Both rounds file the same symbol and date, so the record of the first must go for the size
    // of 1 below to hold.
    clear_distributions();

    EXPECT_EQ(run_form(kAdd, {"12/15/26", kEnter, kEnter, "100", kEnter, kEnter, kEnter, kEsc}), 0);
    ASSERT_EQ(filed().size(), 1u);
    EXPECT_EQ(filed()[0].PER_SHARE.to_string(), c.per_share);
  }
}

// 200.00 over 300 shares would come to 0.6667, but the per-share amount of a recorded distribution
// is kept at 0.5000. A change also leaves the count alone and asks nothing about reinvesting.
TEST_F(DistrForm, AChangedAmountKeepsThePerShareAmount) {
  store_and_read("DIV", "100.00", "0.5000");
  symbol = "IBM";
  const int result = run_form(kChange, {kEnter, kEnter, "200", kEnter, kEnter, kEnter});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(at(0, 2, 11, 30), "     Change Distribution      ");
  EXPECT_EQ(at(0, 2, 48, 2), "  ");
  EXPECT_TRUE(cursor_at(0, 6, 15));  // the security of a recorded distribution stays

  const std::vector<DisRec> d = filed();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].AMT.to_string(), "200.00");
  EXPECT_EQ(d[0].PER_SHARE.to_string(), "0.5000");
  EXPECT_EQ(d[0].NOTES, "Midyear");
  // The date went in as 0, so this value was taken from the record in DIS.
  EXPECT_EQ(date, make_date(2026, 6, 30));
  EXPECT_EQ(app->distr_count, 0);
  EXPECT_EQ(questions(), 0u);
}

TEST_F(DistrForm, OnlyADividendGivesASecurityItsFirstDividendPerYear) {
  struct Case {
    const char* type;
    int16_t before;
    int16_t after;
  };
  // Only a DIV on a security that has 0 moves the number, to 1; a 4 already there stays, and the
  // other two types leave the 0.
  const Case cases[] = {{"DIV", 0, 1}, {"DIV", 4, 4}, {"STCG", 0, 0}, {"FEE", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.before));
    SecRec s = security("IBM");
    s.DIV_PER_YEAR = c.before;
    ASSERT_EQ(app->data().sec.put(app->data().sec.find(s).pos, s), Rc::kOk);
    // Without the question the script can end with the CTRL-ENTER that files the record.
    app->settings.reinvest = false;
    EXPECT_EQ(run_form(kAdd, {"12/15/26", kEnter, c.type, kEnter, "10", kEnter, kCtrlEnter}), 0);
    EXPECT_EQ(security("IBM").DIV_PER_YEAR, c.after);
  }
  // All four share one symbol and date, two of them even the type, and each is kept as a record of
  // its own.
  EXPECT_EQ(filed().size(), 4u);
  EXPECT_EQ(app->distr_count, 4);
}

TEST_F(DistrForm, ADeclinedAddStillAsksAboutReinvestingWhenTheSettingIsOn) {
  for (const char reinvest : {'Y', 'N'}) {
    SCOPED_TRACE(reinvest);
    app->settings.confirm_add = true;
    app->settings.reinvest = reinvest == 'Y';
    // The second round must not find the question that the first one left among the shots.
    const size_t from = term.shots.size();
    Script script = {"12/15/26", kEnter, kEnter, "100", kEnter, kCtrlEnter, kEsc};  // declined
    // With the setting on there is one more prompt to leave, so this round needs one key more;
    // keys_left() below would show a key too many.
    if (reinvest == 'Y') script.push_back(kEsc);
    EXPECT_EQ(run_form(kAdd, script), kAdd);
    EXPECT_EQ(shot_with(kQuestion, from) != std::string::npos, reinvest == 'Y');
    EXPECT_NE(shot_with("Confirm Add", from), std::string::npos);
    EXPECT_TRUE(filed().empty());
    EXPECT_EQ(app->distr_count, 0);
    EXPECT_EQ(term.keys_left(), 0u);
  }
}

TEST_F(DistrForm, DeleteWaitsOnThePauseAndRemovesTheRecord) {
  store_and_read("DIV", "100.00", "0.5000");
  // Keys other than ENTER beep on the pause; the delete is confirmed.
  const int result = run_form(kDelete, {"x", kEsc, kEnter, kEnter});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(at(0, 2, 11, 30), "     Delete Distribution      ");
  EXPECT_EQ(at(0, 5, 21, 13), "Intl Business");
  EXPECT_EQ(at(0, 8, 15, 11), "     100.00");
  EXPECT_EQ(at(0, 10, 15, 7), "Midyear");
  // The "x" and the ESC each beep and leave the pause standing. Of the two ENTERs the first ends
  // the pause and the second confirms.
  EXPECT_EQ(term.beeps(), 2);
  EXPECT_NE(shot_with("Confirm Delete"), std::string::npos);
  EXPECT_TRUE(filed().empty());
  EXPECT_EQ(questions(), 0u);
  // The record was a dividend, yet removing it does not give the security a first dividend per
  // year as adding one would.
  EXPECT_EQ(security("IBM").DIV_PER_YEAR, 0);
}

// An empty symbol starts the form on Symbol. Each entry ends with an ESC that leaves the
// reinvestment question; the CTRL-ESC at the end leaves the form.
TEST_F(DistrForm, AddManyEntersOneAfterAnotherKeepingTheProposals) {
  add_security("XYZ", "Xylem Zinc", "100");
  symbol = Str<5>();
  const int result = run_form(
      kAddMany, {"ibm", kEnter, "12/15/26", kEnter, kEnter, "100", kEnter, kEnter, "Q4", kEnter, kEsc,
                 // an unknown symbol opens the lookup: left, then picked
                 "zz", kEnter, kEsc, kEnter, kEnter,
                 // everything else as proposed
                 kEnter, kEnter, kEnter, kEnter, kEnter, kEsc, kCtrlEsc});
  // CTRL-ESC hands back the action although two distributions were filed, so the file and the
  // count tell what was entered, not the result.
  EXPECT_EQ(result, kAddMany);

  const std::vector<DisRec> d = filed();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].SYMBOL, "IBM");
  EXPECT_EQ(d[0].PER_SHARE.to_string(), "0.3333");
  EXPECT_EQ(d[1].SYMBOL, "XYZ");
  EXPECT_EQ(d[1].DATE, make_date(2026, 12, 15));
  EXPECT_EQ(d[1].TYPE, "DIV");
  EXPECT_EQ(d[1].AMT.to_string(), "100.00");
  // Worked out anew for the second security and not carried over with the rest: 100.00 / 100
  // shares = 1.0000, where IBM had 0.3333.
  EXPECT_EQ(d[1].PER_SHARE.to_string(), "1.0000");
  EXPECT_EQ(d[1].NOTES, "Q4");
  EXPECT_EQ(symbol, "XYZ");
  EXPECT_EQ(app->distr_count, 2);
  EXPECT_EQ(questions(), 2u);

  // After the lookup was left the cursor stayed on Symbol; the one picked replaced the entry.
  const size_t lookup = shot_with("Select Security");
  ASSERT_NE(lookup, std::string::npos);
  EXPECT_TRUE(cursor_at(lookup + 1, 5, 15));
  const size_t again = shot_with("Select Security", lookup + 1);
  ASSERT_NE(again, std::string::npos);
  // The pick takes a single key, so the next shot is the form with the chosen security filled in.
  const size_t picked = again + 1;
  EXPECT_EQ(at(picked, 5, 21, 10), "Xylem Zinc");
  EXPECT_EQ(at(picked, 5, 15, 5), "XYZ  ");
  EXPECT_TRUE(cursor_at(picked, 6, 15));
  EXPECT_EQ(at(term.shots.size() - 1, 2, 48, 2), " 2");
  EXPECT_EQ(term.keys_left(), 0u);
}

// The question needs no security or distribution, so the plain application fixture is enough.
class ReinvestForm : public test::AppFixture {};

TEST_F(ReinvestForm, AnswersByKeys) {
  struct Case {
    const char* what;
    Script keys;
    bool result;
    int beeps;
    const char* price;
  };
  const Case cases[] = {
      {"Y and a price", {kEnter, "12.5", kEnter}, true, 0, "12.5000"},
      {"N goes to the end", {"N", kEnter}, false, 0, "0.0000"},
      {"a price of 0 stays", {kEnter, kEnter, "3", kEnter}, true, 1, "3.0000"},
      {"ESC", {kEsc}, false, 0, "0.0000"},
      {"CTRL-ESC", {kEnter, "12", kCtrlEsc}, false, 0, "0.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The terminal's beep count runs on through all the cases, so each one compares the
    // difference.
    const int beeps = term.beeps();
    test::push_script(term, c.keys);
    Price price;
    EXPECT_EQ(REINVEST_FOR(*app, price), c.result);
    EXPECT_EQ(term.beeps() - beeps, c.beeps);
    // The price means something only when the answer was to reinvest; otherwise it is not
    // compared.
    if (c.result) {
      EXPECT_EQ(price.to_string(), c.price);
    }
    EXPECT_EQ(term.keys_left(), 0u);
  }
  // Shot 0 belongs to the first case before its first key: "Y" is offered, and the price proposed
  // is the 0 passed in.
  const VirtualTerminal& first = term.shots.at(0);
  EXPECT_NE(first.dump().find("Reinvest Distribution ?    Y N"), std::string::npos);
  EXPECT_NE(first.dump().find("Price :      0.0000"), std::string::npos);
}

TEST_F(ReinvestForm, WithTheSettingOffNothingIsAsked) {
  app->settings.reinvest = false;
  Price price = Price::parse("5").value();
  EXPECT_FALSE(REINVEST_FOR(*app, price));
  // No shot means that no key was waited for, so the function returned without opening its window.
  EXPECT_TRUE(term.shots.empty());
}

}  // namespace
}  // namespace quorix

namespace quorix {
namespace {

// A dividend reinvested: the question proposes the latest price, the purchase form proposes shares of the
// amount at the price, and the new lot enters the security's totals.
TEST_F(DistrForm, ADividendReinvestedBecomesALot) {
  add_price("IBM", make_date(2026, 12, 1), "12.5000");
  const int result = run_form(kAdd, {"12/15/26", kEnter, kEnter, "100", kEnter, kEnter, kEnter, kEnter,
                                     kEnter,        // reinvest "Y" at the proposed 12.5000
                                     kCtrlEnter});  // the purchase form as proposed
  EXPECT_EQ(result, 0);
  EXPECT_EQ(term.keys_left(), 0u);
  ASSERT_NE(shot_with("Reinvest Distribution"), std::string::npos);
  std::vector<OpnRec> lots;
  app->data().opn.scan([&lots](const OpnRec& l, int64_t) {
    lots.push_back(l);
    return true;
  });
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_EQ(lots[0].DATE, make_date(2026, 12, 15));
  // 100.00 / 12.5000 = 8 shares, which also takes the security from 300 to 308 open shares.
  EXPECT_EQ(lots[0].SHARES, Shares::whole(8));
  EXPECT_EQ(lots[0].PRICE, Price::parse("12.5").value());
  EXPECT_EQ(lots[0].AMT, Money::whole(100));
  EXPECT_EQ(lots[0].NOTES, "REINVEST DIV");
  EXPECT_EQ(security("IBM").OPN_SHARES, Shares::whole(308));
  EXPECT_EQ(security("IBM").OPN_AMT, Money::whole(100));
  // The dividend and the purchase both update the security's record; the 1 beside the new totals
  // shows that neither wrote over the other.
  EXPECT_EQ(security("IBM").DIV_PER_YEAR, 1);
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
