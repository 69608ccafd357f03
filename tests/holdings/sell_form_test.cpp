#include "screens/holdings/sell_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/prices/prices.h"
#include "book/state/sell_methods.h"
#include "data/display_format.h"
#include "security_data.h"
#include "support/golden.h"
#include "support/screen_shots.h"

namespace quorix {
namespace {

using namespace test::keys;

Shares sh(const char* s) {
  return *Shares::parse(s);
}
Money m(const char* s) {
  return *Money::parse(s);
}

const Date kOldLot = make_date(2025, 1, 10);  // long term by the sale
const Date kNewLot = make_date(2026, 3, 1);   // short term by the sale
const Date kSaleDate = make_date(2026, 12, 15);

// ABC holds 100 @10.00 (1,000.00, commission 10.00) and 100 @12.00 (1,200.00, commission 12.00).
class SellForm : public test::SecurityData {
 protected:
  void SetUp() override {
    SecurityData::SetUp();
    add_security("ABC", "Abc Industries", "200", "2200.00", "22.00");
    sec_pos = app->data().sec.position();
    add_open_lot(kOldLot, "10", "1000.00", "10.00");
    add_open_lot(kNewLot, "12", "1200.00", "12.00");
    add_price("ABC", make_date(2026, 12, 18), "14.0000");
  }

  void add_open_lot(Date date, const char* price, const char* amt, const char* comm) {
    app->OPN = OpnRec{};
    app->OPN.SYMBOL = "ABC";
    app->OPN.DATE = date;
    app->OPN.SHARES = sh("100");
    app->OPN.PRICE = *Price::parse(price);
    app->OPN.AMT = m(amt);
    app->OPN.COMM = Comm(m(comm));
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
  }
  // The security filed with another type, method and category-sales flags.
  void refile(const char* type, const char* method, int32_t sold_flags = 0) {
    SecRec s = security();
    s.TYPE = type;
    s.SELL_METHOD = method;
    s.DCAT_SEL_FLG = sold_flags;
    ASSERT_EQ(app->data().sec.put(sec_pos, s), Rc::kOk);
  }

  int sell(FormAction action, const char* symbol = "ABC") {
    app->ui.screen().set_area_last_written(Area{1, 1, 1});
    Str<5> s(symbol);
    return SELL_FOR(*app, s, action, date);
  }
  SecRec security() { return app->data().sec.find_at(sec_pos).record; }
  template <class R>
  std::vector<R> all(RecordFile<R>& file) {
    std::vector<R> out;
    file.scan([&](const R& r, int64_t) {
      out.push_back(r);
      return true;
    });
    return out;
  }
  std::vector<OpnRec> open_lots() { return all(app->data().opn); }
  std::vector<ClsRec> closed_lots() { return all(app->data().cls); }
  // Reads the closed lot into CLS, as the closed-lot log does before a change or delete.
  void read_closed(Date opened) {
    app->CLS = ClsRec{};
    app->CLS.SYMBOL = "ABC";
    app->CLS.DATE = kSaleDate;
    app->CLS.OPN_DATE = opened;
    app->data().cls.set();
    ASSERT_EQ(app->data().cls.next(), Rc::kOk);
    ASSERT_EQ(app->CLS.OPN_DATE, opened);
  }
  ClsRec closed_of(Date opened) {
    for (const ClsRec& c : closed_lots()) {
      if (c.OPN_DATE == opened) return c;
    }
    ADD_FAILURE() << "no closed lot bought " << fmt_date(opened);
    return {};
  }
  bool shown(const std::string& text) {
    for (const VirtualTerminal& shot : term.shots) {
      if (shot.dump().find(text) != std::string::npos) return true;
    }
    return false;
  }
  // The worked example: 150 shares at 15.00 with a commission of 20.00, confirmed.
  void sell_150() {
    keys({kEnter, kEnter, "150", kEnter, "15", kEnter, kEnter, "20", kEnter, "sold", kEnter});
    keys({kEnter, kEnter});  // the display, the confirmation
    ASSERT_EQ(sell(kAdd), 0);
    ASSERT_EQ(term.keys_left(), 0u);
    restart_keys();
  }

  int64_t sec_pos = 0;
  Date date = kSaleDate;  // the working date the form gets
};

TEST_F(SellForm, ASaleIsMatchedShownAndWrittenWhenConfirmed) {
  keys({kEnter, kEnter, "150", kEnter, "15", kEnter, kEnter, "20", kEnter, "sold"});
  const size_t typed = keys({kEnter});
  const size_t display = keys({kEnter});
  const size_t confirm = keys({kEnter});  // "Confirm Sell Shares"
  EXPECT_EQ(sell(kAdd), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.at(typed), "sell_shares_typed"));
  EXPECT_TRUE(test::shows_screen(term.shots.at(display), "sale_display"));
  // The question is asked over the lots and the gain.
  EXPECT_TRUE(test::shows_screen(term.shots.at(confirm), "confirm_sale"));

  const std::vector<ClsRec> closed = closed_lots();
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[0].OPN_DATE, kOldLot);
  EXPECT_EQ(closed[0].SHARES, sh("100"));
  EXPECT_EQ(closed[0].AMT, m("1500.00"));
  EXPECT_EQ(Money(closed[0].COMM), m("20.00"));
  EXPECT_EQ(closed[0].OPN_AMT, m("1000.00"));
  EXPECT_EQ(closed[0].ST_FLAG, "N");
  EXPECT_EQ(closed[0].NOTES, "sold");
  EXPECT_EQ(closed[1].OPN_DATE, kNewLot);
  EXPECT_EQ(closed[1].SHARES, sh("50"));
  EXPECT_EQ(closed[1].AMT, m("750.00"));
  EXPECT_EQ(Money(closed[1].COMM), m("0.00"));
  EXPECT_EQ(closed[1].OPN_AMT, m("600.00"));
  EXPECT_EQ(Money(closed[1].OPN_COMM), m("12.00"));
  EXPECT_EQ(closed[1].ST_FLAG, "Y");

  const std::vector<OpnRec> left = open_lots();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].DATE, kNewLot);
  EXPECT_EQ(left[0].SHARES, sh("50"));
  EXPECT_EQ(left[0].AMT, m("600.00"));
  EXPECT_EQ(Money(left[0].COMM), m("0.00"));
  const SecRec s = security();
  EXPECT_EQ(s.OPN_SHARES, sh("50"));
  EXPECT_EQ(s.OPN_AMT, m("600.00"));
  EXPECT_EQ(s.OPN_COMM, m("0.00"));
  EXPECT_EQ(app->sell_count, 1);
  EXPECT_TRUE(stops.empty());
}

// F3 on the sale display: the preview of the same sale under each method; ESC goes back with nothing changed,
// ENTER on a line makes that method the sale's, matched again and shown, and the security's when written.
TEST_F(SellForm, ThePreviewShowsEachMethodAndOneCanBeChosen) {
  keys({kEnter, kEnter, "150", kEnter, "15", kEnter, kEnter, "20", kEnter, kEnter});
  const size_t preview = keys({Key::function(3)});
  keys({kEsc});  // back, nothing changed
  keys({Key::function(3), kDown});
  const size_t chosen = keys({kEnter});  // LIFO
  const size_t display = keys({kEnter});
  keys({kEnter});  // "Confirm Sell Shares"
  EXPECT_EQ(sell(kAdd), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.at(preview + 1), "sale_preview"));
  EXPECT_TRUE(test::shows_rows(term.shots.at(preview + 2), 5, R"(
║ Selling Price :    $15.0000          Sell Method : FIFO                      ║
)"));
  EXPECT_NE(term.shots.at(chosen).dump().find("LIFO"), std::string::npos);
  EXPECT_TRUE(test::shows_rows(term.shots.at(display), 5, R"(
║ Selling Price :    $15.0000          Sell Method : LIFO                      ║
)"));
  // LIFO: the newer lot whole, then 50 of the older one.
  const std::vector<ClsRec> closed = closed_lots();
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[0].OPN_DATE, kOldLot);
  EXPECT_EQ(closed[0].SHARES, sh("50"));
  EXPECT_EQ(closed[1].OPN_DATE, kNewLot);
  EXPECT_EQ(closed[1].SHARES, sh("100"));
  EXPECT_EQ(security().SELL_METHOD, "LIFO");
}

// 100 shares bought two weeks before a sale of 100 at a loss: the sale display and the preview tell the loss
// disallowed (all of 800.00 - 20.00 against 1,000.00 + 10.00) and the shares that replace those sold.
TEST_F(SellForm, TheDisplayAndThePreviewTellAWashSale) {
  add_open_lot(make_date(2026, 12, 1), "9", "900.00", "0.00");
  keys({kEnter, kEnter, "100", kEnter, "8", kEnter, kEnter, "20", kEnter, kEnter});
  const size_t display = keys({Key::function(3)});
  const size_t preview = keys({kEsc});
  keys({kEnter, "N"});
  EXPECT_EQ(sell(kAdd), kAdd);
  EXPECT_EQ(term.keys_left(), 0u);
  const std::string shown = term.shots.at(display).dump();
  EXPECT_NE(shown.find("Wash sale: $230.00 of the loss disallowed; replacement shares:"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("100.0000 sh bought 12/01/26"), std::string::npos) << shown;
  const std::string previewed = term.shots.at(preview).dump();
  EXPECT_NE(previewed.find("W: FIFO disallows $230.00 of the loss (a wash sale)"), std::string::npos)
      << previewed;
}

// A preview left with ESC and the sale then declined: every file as it was, byte for byte.
TEST_F(SellForm, APreviewWritesNothing) {
  auto files = [this] {
    std::string all;
    for (const char* f : {"SECURITY.DAT", "OPEN.DAT", "CLOSE.DAT", "PRC_HST.DAT"})
      all += test::read_file(dir / f);
    return all;
  };
  const std::string before = files();
  keys({kEnter, kEnter, "150", kEnter, "15", kEnter, kEnter, "20", kEnter, kEnter});
  keys({Key::function(3), kDown, kEsc, kEnter, "N"});
  EXPECT_EQ(sell(kAdd), kAdd);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(files(), before);
}

TEST_F(SellForm, ADeclinedSaleWritesNothing) {
  keys({kEnter, kEnter, "150", kEnter, "15", kCtrlEnter});
  keys({kEsc, "N"});  // the display, the confirmation
  EXPECT_EQ(sell(kAdd), kAdd);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(closed_lots().empty());
  EXPECT_EQ(open_lots().size(), 2u);
  EXPECT_EQ(security().OPN_SHARES, sh("200"));
  EXPECT_EQ(app->sell_count, 0);
}

// Every refusal keeps the cursor on its field and writes nothing; `field` is what the field shows afterwards
// (screen row, column, text).
TEST_F(SellForm, RefusalsKeepTheCursorOnTheirField) {
  constexpr const char* kFromCategory = "Can't change sell method from category method.";
  const struct {
    const char* what;
    Date date;
    const char* type;
    const char* method;
    int32_t sold_flags;
    test::Script script;
    int beeps;  // a message window beeps too
    const char* message;
    int row, col;
    const char* field;
  } cases[] = {
      {"no date", 0, "S", "FIFO", 0, {kEnter}, 1, nullptr, 8, 31, "        "},
      {"no shares", kSaleDate, "S", "FIFO", 0, {kEnter, kEnter, "0", kEnter}, 1, nullptr, 10, 31, "0.0000"},
      {"no price",
       kSaleDate,
       "S",
       "FIFO",
       0,
       {kEnter, kEnter, kEnter, "0", kEnter},
       1,
       nullptr,
       11,
       31,
       "0.0000"},
      {"no amount",
       kSaleDate,
       "S",
       "FIFO",
       0,
       {kEnter, kEnter, kEnter, kEnter, "0", kEnter},
       1,
       nullptr,
       12,
       31,
       "0.00"},
      {"more shares than open",
       kSaleDate,
       "S",
       "FIFO",
       0,
       {kEnter, kEnter, "300", kEnter, kEnter},
       1,
       "Can't sell more than the number of open shares.",
       10,
       31,
       "200.0000"},
      {"more shares than held on the sale date, before the newer lot was bought",
       make_date(2026, 2, 1),
       "S",
       "FIFO",
       0,
       {kEnter, kEnter, "150", kEnter, kEnter},
       1,
       "Can't sell more than the number of open shares.",
       10,
       31,
       "100.0000"},
      {"away from a category with sales",
       kSaleDate,
       "MMF",
       "SCAT",
       3,
       {kEnter, "FIFO", kEnter, kEnter},
       1,
       kFromCategory,
       9,
       31,
       "SCAT"},
      {"a fund-only method",
       kSaleDate,
       "S",
       "FIFO",
       0,
       {kEnter, "SCAT", kEnter, kEnter},
       1,
       "This sell method is only valid for Mutual Funds.",
       9,
       31,
       "FIFO"},
      {"a category method: a warning, then on",
       kSaleDate,
       "MMF",
       "FIFO",
       0,
       {kEnter, "SCAT", kEnter, kEnter, "0", kEnter},
       2,
       "This sell method can't be changed later.",
       10,
       31,
       "0.0000"},
  };
  for (const auto& c : cases) {
    refile(c.type, c.method, c.sold_flags);
    date = c.date;
    restart_keys();
    keys(c.script);
    const size_t last = keys({kCtrlEsc});
    const int beeps = term.beeps();
    EXPECT_EQ(sell(kAdd), kAdd) << c.what;
    EXPECT_EQ(term.keys_left(), 0u) << c.what;
    EXPECT_EQ(term.beeps() - beeps, c.beeps) << c.what;
    if (c.message) {
      EXPECT_TRUE(shown(c.message)) << c.what;
    }
    EXPECT_EQ(test::text_at(term.shots.at(last), c.row, c.col, static_cast<int>(std::string(c.field).size())),
              c.field)
        << c.what;
  }
  EXPECT_TRUE(closed_lots().empty());
  EXPECT_EQ(security().OPN_SHARES, sh("200"));
}

// A sale dated before the newer lot was bought: LIFO takes the older lot, the picker lists it alone, and an
// average-cost sale is valued at the pool as it stands, which the display says holds a later purchase.
struct BackDatedCase {
  const char* name;
  const char* type;
  const char* method;
  test::Script script;  // from the date to the last field
  const char* cost;
  const char* row23;  // of the sale display
};

const BackDatedCase kBackDated[] = {
    {"Lifo",
     "S",
     "FIFO",
     {kEnter, "LIFO", kEnter, "30", kEnter, "15", kEnter, kEnter, kEnter, kEnter},
     "300.00",
     "║                                                                              ║"},
    {"PickedLots",
     "S",
     "FIFO",
     {kEnter, "ID", kEnter, kEnter, "30", kEnter, kCtrlEnter, "15", kEnter, kEnter, kEnter, kEnter},
     "300.00",
     "║                                                                              ║"},
    {"SingleCategory",
     "MMF",
     "SCAT",
     {kEnter, kEnter, "30", kEnter, "15", kEnter, kEnter, kEnter, kEnter},
     "330.00",
     "║ Cost is today's average, which includes shares bought after the sale date.   ║"},
};

class BackDatedSale : public SellForm, public ::testing::WithParamInterface<BackDatedCase> {};

TEST_P(BackDatedSale, IsOfferedOnlyTheLotsHeldOnItsDate) {
  const BackDatedCase& c = GetParam();
  refile(c.type, c.method);
  date = make_date(2026, 2, 1);
  keys(c.script);
  const size_t display = keys({kEnter});
  keys({kEnter});  // "Confirm Sell Shares"
  ASSERT_EQ(sell(kAdd), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  for (const VirtualTerminal& shot : term.shots) {
    EXPECT_EQ(shot.dump().find("03/01/26"), std::string::npos) << "the newer lot was offered";
  }
  EXPECT_TRUE(test::shows_rows(term.shots.at(display), 23, c.row23));
  const std::vector<ClsRec> closed = closed_lots();
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].OPN_DATE, kOldLot);
  EXPECT_EQ(closed[0].DATE, make_date(2026, 2, 1));
  EXPECT_EQ(closed[0].SHARES, sh("30"));
  EXPECT_EQ(closed[0].OPN_AMT, m(c.cost));
  EXPECT_TRUE(stops.empty());
}

INSTANTIATE_TEST_SUITE_P(Methods, BackDatedSale, ::testing::ValuesIn(kBackDated),
                         [](const auto& info) { return std::string(info.param.name); });

// A closed lot's method and shares stay; a new date recomputes its short-term flag.
TEST_F(SellForm, AChangeKeepsMethodAndSharesAndFollowsTheDate) {
  sell_150();
  read_closed(kNewLot);
  keys({kEnter, kUp, "10", kEnter, kEnter});  // the date, then back to the shares
  keys({kUp, "LIFO", kEnter, kEnter, kCtrlEsc});
  EXPECT_EQ(sell(kChange), kChange);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(shown("Can't change number of shares. Delete record then resell."));
  EXPECT_TRUE(shown("Can't change sell method."));
  EXPECT_TRUE(shown("Change Closed Shares"));

  restart_keys();
  read_closed(kNewLot);
  keys({"03/10/27", kEnter, kCtrlEnter});  // a year after the purchase: long term
  EXPECT_EQ(sell(kChange), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  ASSERT_EQ(closed_lots().size(), 2u);
  const ClsRec changed = closed_of(kNewLot);
  EXPECT_EQ(changed.DATE, make_date(2027, 3, 10));
  EXPECT_EQ(changed.SHARES, sh("50"));
  EXPECT_EQ(changed.AMT, m("750.00"));
  EXPECT_EQ(changed.ST_FLAG, "N");
  EXPECT_EQ(app->sell_count, 1);  // changes do not count
}

// A closed lot's new date may not go before its purchase; nothing is written.
TEST_F(SellForm, AChangedSaleDateStaysOnOrAfterThePurchase) {
  sell_150();
  read_closed(kNewLot);
  keys({"02/28/26", kEnter, kEnter, kCtrlEsc});  // the day before the lot was bought; the error window
  EXPECT_EQ(sell(kChange), kChange);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(shown("A sale can't be dated before its purchase."));
  EXPECT_EQ(closed_of(kNewLot).DATE, kSaleDate);

  restart_keys();
  read_closed(kNewLot);
  keys({"03/01/26", kEnter, kCtrlEnter});  // the purchase day itself
  EXPECT_EQ(sell(kChange), 0);
  EXPECT_EQ(closed_of(kNewLot).DATE, kNewLot);
  EXPECT_TRUE(stops.empty());
}

TEST_F(SellForm, ADeleteAddsTheSharesBackOnlyWhenAsked) {
  sell_150();
  const struct {
    const char* answer;
    Date opened;
    size_t closed_left;
    const char* open_shares;
  } cases[] = {{"Y", kOldLot, 1, "150"}, {"N", kNewLot, 0, "150"}};
  for (const auto& c : cases) {
    restart_keys();
    read_closed(c.opened);
    keys({kEnter, kEnter, c.answer, kEnter});  // the pause, "Confirm Delete", "Add back open shares ?"
    EXPECT_EQ(sell(kDelete), 0) << c.answer;
    EXPECT_EQ(term.keys_left(), 0u) << c.answer;
    EXPECT_FALSE(shown("1/16=.0625")) << c.answer;
    EXPECT_TRUE(shown("Delete Closed Shares")) << c.answer;
    EXPECT_EQ(closed_lots().size(), c.closed_left) << c.answer;
    EXPECT_EQ(security().OPN_SHARES, sh(c.open_shares)) << c.answer;
  }
  // The sale's price went with its last closed lot; the price typed on 12/18 stays.
  EXPECT_EQ(find_price(*app, "ABC", kSaleDate, kOnOrAfter).record.PRICE_DATE, make_date(2026, 12, 18));
  // The 100 shares of the older lot came back; the 50 of the newer one did not.
  const std::vector<OpnRec> lots = open_lots();
  ASSERT_EQ(lots.size(), 2u);
  const OpnRec& back = lots[0].NOTES == "UNSOLD" ? lots[0] : lots[1];
  const OpnRec& kept = lots[0].NOTES == "UNSOLD" ? lots[1] : lots[0];
  EXPECT_EQ(back.NOTES, "UNSOLD");
  EXPECT_EQ(back.DATE, kOldLot);
  EXPECT_EQ(back.SHARES, sh("100"));
  EXPECT_EQ(back.AMT, m("1000.00"));
  EXPECT_EQ(kept.DATE, kNewLot);
  EXPECT_EQ(kept.SHARES, sh("50"));
}

// Shares added back from a sale older than the day the splits began to be recorded come with the notice that
// earlier splits may be missing; the split recorded after the sale converts them.
TEST_F(SellForm, AddingBackASaleConvertsItBySplitsAndSaysWhereSomeMayBeMissing) {
  sell_150();
  for (const SplRec& s : {SplRec{"ABC", kSaleDate + 1, SplitRatio{}, SplitRatio{}},
                          SplRec{"ABC", kSaleDate + 2, SplitRatio::whole(1), SplitRatio::whole(2)}}) {
    app->data().SPL = s;
    ASSERT_EQ(app->data().spl.add(), Rc::kOk);
  }
  read_closed(kOldLot);
  keys({kEnter, kEnter, "Y", kEnter, kEnter});  // the pause, "Confirm Delete", "Y", the notice
  EXPECT_EQ(sell(kDelete), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(shown("Earlier splits may not be applied: recorded from " + format_date(kSaleDate + 1) + "."));
  bool found = false;
  for (const OpnRec& lot : open_lots()) {
    if (lot.NOTES != "UNSOLD") continue;
    found = true;
    EXPECT_EQ(lot.SHARES, sh("200"));
    EXPECT_EQ(lot.PRICE, Price::whole(5));
  }
  EXPECT_TRUE(found);
}

// "ID": nothing picked keeps the cursor on the method; the picks, in any order, become the sale's shares.
TEST_F(SellForm, IdentifiedLotsArePickedOneByOne) {
  const int beeps = term.beeps();
  keys({kEnter, "ID", kEnter, kCtrlEnter});                  // the picker left with nothing picked
  keys({kEnter});                                            // "ID" again: the picker
  keys({kDown, kEnter, "30", kEnter});                       // the newer lot; the highlight stays on the last
  keys({kUp, kEnter, "150", kEnter, kEnter, "20", kEnter});  // too many, then 20 of the older lot
  const size_t picked = keys({kEnter, kEsc});                // the newer lot's pick proposed, left as it was
  keys({kCtrlEnter, "15", kEnter, kEnter, kEnter, kEnter});
  keys({kEnter, kEnter});  // the display, the confirmation
  EXPECT_EQ(sell(kAdd), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(term.beeps() - beeps, 2);  // nothing picked; the message
  EXPECT_TRUE(shown("Can't sell more than the number of open shares."));
  EXPECT_TRUE(test::shows_screen(term.shots.at(picked), "pick_lots"));
  EXPECT_TRUE(test::shows_screen(term.shots.at(picked + 1), "ask_sell_shares"));

  ASSERT_EQ(closed_lots().size(), 2u);
  EXPECT_EQ(closed_of(kOldLot).SHARES, sh("20"));
  EXPECT_EQ(closed_of(kNewLot).SHARES, sh("30"));
  EXPECT_EQ(closed_of(kNewLot).AMT, m("450.00"));  // the shares at the sale price, the rest to the last
  const std::vector<OpnRec> lots = open_lots();
  ASSERT_EQ(lots.size(), 2u);
  EXPECT_EQ(lots[0].SHARES, sh("80"));
  EXPECT_EQ(lots[1].SHARES, sh("70"));
  EXPECT_EQ(security().SELL_METHOD, "ID");
  EXPECT_EQ(security().OPN_SHARES, sh("150"));
}

// A method refused for a stock goes back to the one accepted earlier in the same sale, which the sale then
// takes; the security's filed method is not what comes back.
TEST_F(SellForm, ARefusedMethodGoesBackToTheOneTypedBefore) {
  keys({kEnter, "LIFO", kEnter, kEsc, "SCAT", kEnter});
  const size_t refused = keys({kEnter});  // the message
  keys({kEnter, "50", kEnter, "15", kEnter, kEnter, kEnter, kEnter});
  keys({kEnter, kEnter});  // the display, the confirmation
  EXPECT_EQ(sell(kAdd), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_NE(term.shots.at(refused).dump().find(kFundOnlyMessage), std::string::npos);
  EXPECT_NE(term.shots.at(refused + 1).row_text(9).find(":LIFO Last In"), std::string::npos);
  EXPECT_EQ(security().SELL_METHOD, "LIFO");
  ASSERT_EQ(closed_lots().size(), 1u);
  EXPECT_EQ(closed_lots()[0].OPN_DATE, kNewLot);
}

// The picker opened again starts from no pick: only the picks made in it are sold.
TEST_F(SellForm, TheLotPickerOpensEmptyEveryTime) {
  keys({kEnter, "ID", kEnter, kEnter, "20", kEnter, kCtrlEnter});  // 20 of the older lot
  const size_t reopened = keys({kEsc, kEsc, kEnter});              // back to the method, the picker again
  keys({kDown, kEnter, "30", kEnter, kCtrlEnter});                 // 30 of the newer lot
  keys({"15", kEnter, kEnter, kEnter, kEnter, kEnter, kEnter});
  EXPECT_EQ(sell(kAdd), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  const VirtualTerminal& picker = term.shots.at(reopened + 3);
  EXPECT_NE(picker.dump().find("0.0000   01/10/25     100.0000"), std::string::npos) << picker.dump();
  EXPECT_NE(picker.dump().find("Total Shares to Sell :       0.0000"), std::string::npos);
  const std::vector<ClsRec> closed = closed_lots();
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].OPN_DATE, kNewLot);
  EXPECT_EQ(closed[0].SHARES, sh("30"));
  EXPECT_EQ(security().OPN_SHARES, sh("170"));
}

// "DCAT": the categories are brought up to date (never migrated: to the sale's date); the question of which
// comes first is asked after the shares (ESC there keeps the cursor on them), and short term first sells the
// newer lot first.
TEST_F(SellForm, DoubleCategoryAsksWhichCategoryComesFirst) {
  refile("MMF", "DCAT");
  keys({kEnter, kEnter, "150", kEnter, kEsc});
  keys({kEnter, "ST", kEnter, "15", kEnter, kEnter, kEnter, kEnter});
  keys({kEnter, kEnter});  // the display, the confirmation
  EXPECT_EQ(sell(kAdd), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(shown("Select Category"));
  const std::vector<OpnRec> lots = open_lots();
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_EQ(lots[0].DATE, kOldLot);
  EXPECT_EQ(lots[0].SHARES, sh("50"));
  const SecRec s = security();
  EXPECT_EQ(s.MIG_DATE, kSaleDate);
  EXPECT_EQ(s.ST_OPN_SHARE, Shares{});  // the short-term lot is gone
  EXPECT_TRUE(app->dcat_in_use);
  EXPECT_TRUE(stops.empty());
}

// Categories current to today, as the start-up leaves them: a sale dated before today is told beside the
// category question that it takes them as of today, and is made so; one dated today is told nothing.
TEST_F(SellForm, ADoubleCategorySaleDatedBeforeItsCategoriesSaysSo) {
  SecRec s = security();
  s.TYPE = "MMF";
  s.SELL_METHOD = "DCAT";
  s.MIG_DATE = app->today();
  s.ST_OPN_SHARE = sh("100");  // the newer lot
  s.ST_OPN_AMT = m("1200.00");
  s.ST_OPN_COMM = m("12.00");
  ASSERT_EQ(app->data().sec.put(sec_pos, s), Rc::kOk);
  keys({kEnter, kEnter, "150", kEnter});
  const size_t asked = keys({"ST", kEnter, "15", kEnter, kEnter, kEnter, kEnter});
  keys({kEnter, kEnter});  // the display, the confirmation
  EXPECT_EQ(sell(kAdd), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.at(asked), "sell_dcat_categories_later"));
  EXPECT_EQ(security().MIG_DATE, app->today());
  EXPECT_EQ(closed_of(kNewLot).OPN_AMT, m("1200.00"));

  restart_keys();
  date = app->today();
  keys({kEnter, kEnter, "10", kEnter});
  const size_t today_asked = keys({kEsc, kCtrlEsc});
  EXPECT_NE(sell(kAdd), 0);
  EXPECT_TRUE(shown("Select Category"));
  EXPECT_EQ(term.shots.at(today_asked).dump().find("current to"), std::string::npos);
}

// Choosing "DCAT" for a sale that is then declined leaves the security as filed, also with logging off: the
// categories are worked out for the sale and reach the file only with it.
TEST_F(SellForm, ADeclinedCategorySaleLeavesTheMethodAsItWas) {
  refile("MMF", "FIFO");
  app->settings.log_tx = false;
  keys({kEnter, "DCAT", kEnter, kEnter});  // the method; the warning's key
  keys({kEnter, "ST", kEnter, "15", kEnter, kEnter, kEnter, kEnter});
  keys({kEnter, "N"});  // the display, the confirmation declined
  EXPECT_EQ(sell(kAdd), kAdd);
  EXPECT_EQ(term.keys_left(), 0u);
  const SecRec s = security();
  EXPECT_EQ(s.SELL_METHOD, "FIFO");
  EXPECT_EQ(s.MIG_DATE, 0);
  EXPECT_EQ(s.ST_OPN_SHARE, Shares{});
  EXPECT_TRUE(closed_lots().empty());
}

// A sale of many lots: the display pages through them; F2 left at its device question redraws the display
// as it was; declining writes nothing.
TEST_F(SellForm, TheDisplayPagesThroughManyLots) {
  for (int day = 1; day <= 28; ++day) {
    app->OPN = OpnRec{};
    app->OPN.SYMBOL = "ABC";
    app->OPN.DATE = make_date(2026, 4, day);
    app->OPN.SHARES = sh("1");
    app->OPN.PRICE = *Price::parse("11");
    app->OPN.AMT = m("11.00");
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
  }
  Sale sale;
  sale.method = "FIFO";
  sale.symbol = "ABC";
  sale.date = kSaleDate;
  sale.shares = sh("228");
  sale.price = *Price::parse("15");
  sale.amount = m("3420.00");
  const size_t first = keys({test::Input(Key::function(2)), kEsc, KeyCode::kPgDn});
  const size_t last = keys({KeyCode::kCtrlPgDn, kEsc, "N"});
  EXPECT_FALSE(SELL_SHARES(*app, sale));
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_NE(term.shots.at(first + 1).dump().find("Print to :"), std::string::npos);
  const VirtualTerminal& f2 = term.shots.at(first + 2);
  EXPECT_EQ(f2.dump(), term.shots.at(first).dump());
  EXPECT_EQ(test::text_at(f2, 8, 3, 8), "01/10/25");
  EXPECT_EQ(test::text_at(f2, 20, 3, 8), "04/11/26");
  EXPECT_EQ(test::text_at(term.shots.at(last + 1), 20, 3, 8), "04/28/26");
  EXPECT_EQ(test::text_at(f2, 21, 12, 12), "    228.0000");
  EXPECT_TRUE(closed_lots().empty());
  EXPECT_EQ(open_lots().size(), 30u);
}

// F2 prints the sell report of the sale as shown, before it is confirmed; the display comes back and the
// sale is still to be confirmed.
TEST_F(SellForm, F2PrintsTheSellReport) {
  Sale sale;
  sale.method = "FIFO";
  sale.symbol = "ABC";
  sale.date = kSaleDate;
  sale.shares = sh("60");
  sale.price = *Price::parse("15");
  sale.amount = m("900.00");
  app->reports.dialog_device = "FILE";
  keys({test::Input(Key::function(2)), kEnter, "SOLD.TXT", kEnter});
  keys({kEsc, "N"});
  EXPECT_FALSE(SELL_SHARES(*app, sale));
  EXPECT_EQ(term.keys_left(), 0u);
  const std::string text = test::read_file(dir / "SOLD.TXT");
  EXPECT_NE(text.find("Open Information for Shares Sold on"), std::string::npos);
  EXPECT_NE(text.find("Symbol : ABC"), std::string::npos);
  EXPECT_NE(text.find("Total:         60.0000"), std::string::npos);
  EXPECT_NE(text.find("End of Report"), std::string::npos);
  EXPECT_EQ(app->reports.sale, nullptr);  // only while it prints
  EXPECT_TRUE(closed_lots().empty());
}

// Sales one after another: an unknown symbol opens the lookup; each sale proposes what is open now.
TEST_F(SellForm, SalesOneAfterAnother) {
  keys({"NOPE", kEnter, kEsc});  // the lookup, left
  keys({"ABC", kEnter, kEnter, kEnter, "50", kEnter, "15", kEnter, kEnter, kEnter, kEnter, kEnter, kEnter});
  keys({"ABC", kEnter, kEnter, kEnter});
  const size_t proposed = keys({"30", kEnter, "16", kEnter, kEnter, kEnter, kEnter, kEnter, kEnter});
  keys({kCtrlEsc});
  EXPECT_EQ(sell(kAddMany, ""), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(shown("Select Security"));
  EXPECT_EQ(test::text_at(term.shots.at(proposed), 10, 31, 8), "150.0000");
  const std::vector<ClsRec> closed = closed_lots();
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[0].SHARES + closed[1].SHARES, sh("80"));
  EXPECT_EQ(security().OPN_SHARES, sh("120"));
  EXPECT_EQ(app->sell_count, 2);
}

}  // namespace
}  // namespace quorix
