#include "screens/holdings/security_summary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "book/state/tags.h"
#include "screens/holdings/security.h"
#include "security_data.h"
#include "support/golden.h"

namespace quorix {
namespace {

Money money(const char* s) {
  return *Money::parse(s);
}

// AAA, a money fund, with a long-term and a short-term lot, a sale at a loss and a short-term one at a gain,
// the four kinds of distribution and prices before and in the range 7/1/25 to 12/31/26; each kind also has a
// record before the range. BBB and CCC follow it in the list. Today is 12/20/2026, the holding period a year.
class SecuritySummary : public test::SecurityData {
 protected:
  void SetUp() override {
    SecurityData::SetUp();
    app->settings.hold_days = 365;
    app->settings.line_draw = true;
    app->settings.append_reports = false;
    add_security("AAA", "Alpha Money Fund", "130", "1600.00", "16.00", 12);
    change_type("AAA", "TMMF");  // "Tax Free Money Market Fund": one character too many for the screen
    add_security("BBB", "Bravo");
    add_security("CCC", "Charlie");
    lot("AAA", make_date(2025, 3, 1), "40", "400.00", "4.00");
    lot("AAA", make_date(2025, 8, 1), "80", "1000.00", "10.00");
    lot("AAA", make_date(2026, 2, 1), "50", "600.00", "6.00");
    sale("AAA", make_date(2025, 5, 1), "N", "5", "60.00", "1.00", "50.00", "1.00");
    sale("AAA", make_date(2026, 5, 1), "Y", "10", "120.00", "1.00", "110.00", "1.00");
    sale("AAA", make_date(2026, 6, 1), "N", "20", "200.00", "2.00", "250.00", "2.00");
    distr("AAA", make_date(2025, 3, 31), "DIV", "5.00", "0.04");
    distr("AAA", make_date(2026, 3, 31), "DIV", "15.00", "0.1");
    distr("AAA", make_date(2026, 6, 30), "STCG", "5.00", "0.03");
    distr("AAA", make_date(2026, 9, 30), "LTCG", "7.00", "0.05");
    distr("AAA", make_date(2026, 10, 31), "FEE", "2.00", "0.01");
    add_price("AAA", make_date(2025, 6, 30), "9");
    add_price("AAA", make_date(2025, 7, 15), "10");
    add_price("AAA", make_date(2026, 12, 18), "12.5");
  }
  void change_type(const char* symbol, const char* type) {
    SecRec key;
    key.SYMBOL = symbol;
    Found<SecRec> f = app->data().sec.find(key);
    ASSERT_TRUE(f);
    f.record.TYPE = type;
    ASSERT_EQ(app->data().sec.put(f.pos, f.record), Rc::kOk);
  }
  void lot(const char* symbol, Date date, const char* shares, const char* amt, const char* comm) {
    app->OPN = OpnRec{};
    app->OPN.SYMBOL = symbol;
    app->OPN.DATE = date;
    app->OPN.SHARES = *Shares::parse(shares);
    app->OPN.AMT = money(amt);
    app->OPN.COMM = Comm(money(comm));
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
  }
  void sale(const char* symbol, Date date, const char* st, const char* shares, const char* amt,
            const char* comm, const char* opn_amt, const char* opn_comm) {
    app->CLS = ClsRec{};
    app->CLS.SYMBOL = symbol;
    app->CLS.DATE = date;
    app->CLS.ST_FLAG = st;
    app->CLS.SHARES = *Shares::parse(shares);
    app->CLS.AMT = money(amt);
    app->CLS.COMM = Comm(money(comm));
    app->CLS.OPN_AMT = money(opn_amt);
    app->CLS.OPN_COMM = Comm(money(opn_comm));
    ASSERT_EQ(app->data().cls.add(), Rc::kOk);
  }
  void distr(const char* symbol, Date date, const char* type, const char* amt, const char* per_share) {
    app->DIS = DisRec{};
    app->DIS.SYMBOL = symbol;
    app->DIS.DATE = date;
    app->DIS.TYPE = type;
    app->DIS.AMT = money(amt);
    app->DIS.PER_SHARE = *Price::parse(per_share);
    ASSERT_EQ(app->data().dis.add(), Rc::kOk);
  }
  int64_t position_of(const char* symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    return app->data().sec.find(key).pos;
  }
};

// Over the range: the lot and sale before it are left out (130 shares open, 80 of them long term), the
// total sold side is a loss and the short-term one a gain, the total return runs from 10.00 to 12.50 with
// 0.18 of distributions. A key other than the three quit keys changes nothing.
TEST_F(SecuritySummary, FiguresOfARange) {
  keys({"R", KeyCode::kEnter, "07/01/25", KeyCode::kEnter, "12/31/26", KeyCode::kEnter});
  const size_t shown = keys({"X", Key::function(3)});
  const size_t last = keys({KeyCode::kCtrlEnter});
  SEC_SUMM(*app, "AAA");
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(test::shows_screen(term.shots.at(shown), "security_summary"));
  EXPECT_EQ(term.shots.at(last).dump(), term.shots.at(shown).dump());
  EXPECT_TRUE(stops.empty());
}

// F2 prints the summary of this security alone to the file chosen, with the range of the screen (here all
// dates: today's date), and the screen comes back as it was.
TEST_F(SecuritySummary, F2PrintsTheFiguresOnScreen) {
  TAG_ALL(*app);
  keys({KeyCode::kEnter});  // "For Dates :" ALL
  const size_t before = keys({Key::function(2)});
  keys({"F", KeyCode::kEnter, "SUMM.TXT", KeyCode::kEnter});
  const size_t after = keys({KeyCode::kEsc});
  SEC_SUMM(*app, "AAA");
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(term.shots.at(after).dump(), term.shots.at(before).dump());
  EXPECT_EQ(app->reports.summary, nullptr);
  EXPECT_FALSE(ALL_TAGGED(*app));
  EXPECT_TRUE(IS_TAG(*app, position_of("AAA")));
  EXPECT_FALSE(IS_TAG(*app, position_of("BBB")));

  std::ifstream in(dir.path() / "SUMM.TXT", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(text.find(" Symbol : AAA   Alpha Money Fund            For 12/20/26 "), std::string::npos)
      << text;
  // All dates: 170 shares open, 50 of them short term.
  EXPECT_NE(text.find("Open : Shares    :        170.0000   Open : Shares    :         50.0000"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Grand Totals"), std::string::npos);
  EXPECT_NE(text.find("End of Report"), std::string::npos);
  EXPECT_TRUE(stops.empty());
}

// From the list: ESC in "For Dates :" shows nothing; the summary, printed or not, leaves the list on its
// security and the list goes on from there.
TEST_F(SecuritySummary, TheListStaysOnItsSecurity) {
  keys({KeyCode::kDown, Key::function(3), KeyCode::kEsc, Key::function(3), KeyCode::kEnter});
  const size_t summary = keys({Key::function(2), "F", KeyCode::kEnter, "LIST.TXT", KeyCode::kEnter});
  keys({KeyCode::kCtrlEsc});
  const size_t back = keys({KeyCode::kDown});
  const size_t next = keys({KeyCode::kEsc});
  SECURITY_TAB(*app);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_NE(term.shots.at(summary).row_text(2).find("Symbol :BBB"), std::string::npos);
  const auto symbol_on = [&](size_t shot) {
    const std::vector<int> rows = highlighted_rows(term.shots.at(shot));
    return rows.empty() ? std::string() : test::text_at(term.shots.at(shot), rows.front(), 11, 3);
  };
  EXPECT_EQ(symbol_on(back), "BBB");
  EXPECT_EQ(symbol_on(next), "CCC");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "LIST.TXT"));
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
