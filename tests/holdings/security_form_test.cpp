#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "book/state/sell_methods.h"
#include "book/state/types.h"
#include "data/transaction.h"
#include "screens/holdings/security.h"
#include "support/app_fixture.h"
#include "support/golden.h"
#include "support/key_script.h"

namespace quorix {
namespace {

using namespace test::keys;
using test::Input;
using test::Script;

// Every field of a security, for comparing records with a readable difference.
std::string fields_of(const SecRec& sec) {
  std::string out;
  SecRec::visit(sec, [&out](FieldTag tag, const auto& value) {
    out += tag.name;
    out += '=';
    if constexpr (requires { value.to_string(); }) {
      out += value.to_string();
    } else if constexpr (requires { value.str(); }) {
      out += value.str();
    } else {
      out += std::to_string(value);
    }
    out += ' ';
  });
  return out;
}

constexpr const char* kDeleteQuestion = "Confirm Delete (will also delete logs)";
constexpr const char* kFundOnly = "This sell method is only valid for Mutual Funds.";

// The form opens at screen row 2, column 2 (the area last written is row 1, column 1): window row r and
// column c are screen row r + 1 and column c + 1.
constexpr int kTop = 2;
constexpr int kLeft = 2;
int row_of(int window_row) {
  return kTop + window_row - 1;
}
int col_of(int window_col) {
  return kLeft + window_col - 1;
}

class SecurityForm : public test::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    BLD_SEC_TYPE(*app);
    BLD_SEL_METH(*app);
    app->BRK = BrkRec{};
    app->BRK.NAME = "Acme Brokers";
    ASSERT_EQ(app->data().brk.add(), Rc::kOk);
  }

  // The form, opened where the tests look for it.
  int run_form(FormAction action) {
    app->ui.screen().set_area_last_written(Area{1, 1, 1});
    return SECURITY_FOR(*app, action);
  }

  void keys(const Script& script) { test::push_script(term, script); }

  // Stores a security as the list would leave it for a change: read into SEC.
  SecRec store(const char* symbol, const char* type, const char* method, int32_t sold_flags = 0) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->SEC.NAME = "Fund";
    app->SEC.BROKER = "Acme Brokers";
    app->SEC.TYPE = type;
    app->SEC.SELL_METHOD = method;
    app->SEC.IRA = "N";
    app->SEC.DCAT_SEL_FLG = sold_flags;
    EXPECT_EQ(app->data().sec.add(), Rc::kOk);
    return app->SEC;
  }
  std::optional<SecRec> filed(const char* symbol) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    if (app->data().sec.get_by_key() != Rc::kOk) return std::nullopt;
    return app->SEC;
  }
  int64_t securities() {
    int64_t n = 0;
    app->data().sec.count(n);
    return n;
  }
  std::string at(size_t key, int window_row, int window_col, int width) {
    return test::text_at(term.shots.at(key), row_of(window_row), col_of(window_col), width);
  }
  bool shown(size_t key, const std::string& text) {
    return term.shots.at(key).dump().find(text) != std::string::npos;
  }
  // The first key from `from` on at which the screen showed the text; npos when none.
  size_t shot_with(const std::string& text, size_t from = 0) {
    for (size_t i = from; i < term.shots.size(); ++i) {
      if (shown(i, text)) return i;
    }
    return std::string::npos;
  }
};

TEST_F(SecurityForm, AddShowsTheFormAndWritesEveryField) {
  keys({"ibm",  kEnter, "Intl Business", kEnter, "Acme Brokers", kEnter, "12-345",
        kEnter, "lcs",  kEnter,          "4",    kEnter,         "fifo", kEnter,
        "Y",    kEnter, "12/01/26",      kEnter, "101.5",        kEnter});
  EXPECT_EQ(run_form(kAdd), 0);

  EXPECT_TRUE(test::shows_screen(term.shots[0], "add_security"));
  EXPECT_EQ(term.shots[0].colour_at(row_of(5), col_of(4)), (Colour{1, 7}));

  // The codes upper-cased and shown with their descriptions, the entries as typed.
  const size_t last = term.shots.size() - 1;
  EXPECT_TRUE(test::shows_screen(term.shots[last], "add_security_typed"));

  const std::optional<SecRec> s = filed("IBM");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->NAME, "Intl Business");
  EXPECT_EQ(s->BROKER, "Acme Brokers");
  EXPECT_EQ(s->ACCT_NO, "12-345");
  EXPECT_EQ(s->TYPE, "LCS");
  EXPECT_EQ(s->DIV_PER_YEAR, 4);
  EXPECT_EQ(s->SELL_METHOD, "FIFO");
  EXPECT_EQ(s->IRA, "Y");
  EXPECT_EQ(s->MIG_DATE, 0);
  EXPECT_EQ(app->work_date, make_date(2026, 12, 1));
  app->PRC = PrcRec{};
  app->PRC.SYMBOL = "IBM";
  app->PRC.PRICE_DATE = make_date(2026, 12, 1);
  ASSERT_EQ(app->data().prc.get_by_key(), Rc::kOk);
  EXPECT_EQ(app->PRC.PRICE.to_string(), "101.5000");
  EXPECT_FALSE(app->dcat_in_use);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_TRUE(stops.empty());
}

TEST_F(SecurityForm, TitlesAndTheDeletePause) {
  store("IBM", "S", "FIFO");
  // Deleting: the cursor waits on the pause field, where other keys beep, and ESC leaves.
  keys({"x", kEsc});
  EXPECT_EQ(run_form(kDelete), 3);
  EXPECT_EQ(at(0, 2, 15, 30), "       Delete Security        ");
  EXPECT_EQ(at(0, 5, 21, 5), "IBM  ");
  EXPECT_EQ(at(0, 9, 26, 5), "Stock");
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_TRUE(filed("IBM"));

  term.push(kCtrlEsc);
  EXPECT_EQ(run_form(kChange), 2);
  EXPECT_EQ(at(2, 2, 15, 30), "       Change Security        ");
  EXPECT_EQ(at(2, 11, 26, 20), "First In / First Out");
}

TEST_F(SecurityForm, ADuplicateSymbolIsRefused) {
  store("AAA", "S", "FIFO");
  const SecRec ibm = store("IBM", "S", "FIFO");

  // Adding: the error window, then the cursor back on Symbol.
  keys({"aaa", kEnter, kSpace, kCtrlEsc});
  EXPECT_EQ(run_form(kAdd), 1);
  EXPECT_TRUE(shown(4, "Creates duplicate key"));
  EXPECT_TRUE(shown(4, "(Hit Any Key)"));
  EXPECT_EQ(term.shots.at(5).cursor_row(), row_of(5));
  EXPECT_EQ(term.shots.at(5).cursor_col(), col_of(21));
  EXPECT_EQ(securities(), 2);

  // Changing: its own symbol is no duplicate; another's is, and what was typed stays in the form.
  app->SEC = ibm;
  keys({kEnter, kEsc, "aaa", kEnter, kSpace, kCtrlEsc});
  const size_t first = term.shots.size();
  EXPECT_EQ(run_form(kChange), 2);
  EXPECT_FALSE(shown(first + 1, "Creates duplicate key"));
  EXPECT_TRUE(shown(first + 6, "Creates duplicate key"));
  EXPECT_EQ(app->SEC.SYMBOL, "AAA");
  EXPECT_EQ(app->SEC.NAME, "Fund");
  EXPECT_EQ(fields_of(*filed("IBM")), fields_of(ibm));
}

TEST_F(SecurityForm, AnUnknownBrokerOpensTheBrokerLookup) {
  app->BRK = BrkRec{};
  app->BRK.NAME = "Zeta Invest";
  ASSERT_EQ(app->data().brk.add(), Rc::kOk);
  // Opened at the name typed, and picked: on to Account Number.
  keys({"A", kEnter, "N", kEnter, "Ze", kEnter, kEnter, kCtrlEsc});
  EXPECT_EQ(run_form(kAdd), 1);
  size_t list = shot_with("Select Broker/Inv Co");
  ASSERT_NE(list, std::string::npos);
  EXPECT_EQ(at(list + 1, 7, 21, 30), Str<30>("Zeta Invest").padded());
  EXPECT_EQ(term.shots[list + 1].cursor_row(), row_of(8));

  // Opened on a blank entry and left: the cursor stays on Broker.
  const size_t first = term.shots.size();
  keys({"A", kEnter, "N", kEnter, kEnter, kEsc, kCtrlEsc});
  EXPECT_EQ(run_form(kAdd), 1);
  list = shot_with("Select Broker/Inv Co", first);
  ASSERT_NE(list, std::string::npos);
  EXPECT_FALSE(shown(list + 1, "Select Broker/Inv Co"));
  EXPECT_EQ(term.shots[list + 1].cursor_row(), row_of(7));
  EXPECT_TRUE(app->SEC.BROKER.empty());
}

TEST_F(SecurityForm, WithoutAPriceDateThePriceIsSkipped) {
  keys({"A", kEnter, "N", kEnter, "Acme Brokers", kEnter, kEnter, "S", kEnter, kEnter, "FIFO", kEnter, "N",
        kEnter, kEnter});
  EXPECT_EQ(run_form(kAdd), 0);
  EXPECT_EQ(term.keys_left(), 0u);
  int64_t prices = 0;
  app->data().prc.count(prices);
  EXPECT_EQ(prices, 0);
  EXPECT_EQ(app->work_date, 0);
}

// A price typed to be recorded that the interval rule leaves out (a day inside a short gap between two stored
// prices) is said so once the security is written; a price that is kept says nothing.
TEST_F(SecurityForm, APriceTheHistoryDoesNotKeepIsSaidSo) {
  for (Date d : {make_date(2026, 12, 1), make_date(2026, 12, 20)}) {
    app->PRC = PrcRec{"A", d, Price::whole(10)};
    ASSERT_EQ(app->data().prc.add(), Rc::kOk);
  }
  const std::vector<Input> to_price = {"A", kEnter, "N",    kEnter, "Acme Brokers", kEnter, kEnter,
                                       "S", kEnter, kEnter, "FIFO", kEnter,         "N",    kEnter};
  const struct {
    const char* date;
    bool said;
  } cases[] = {{"12/10/26", true}, {"06/01/26", false}};
  for (const auto& c : cases) {
    term.shots.clear();
    keys(to_price);
    keys({c.date, kEnter, "11", kEnter});
    if (c.said) keys({kEnter});  // the message's key
    EXPECT_EQ(run_form(kAdd), 0) << c.date;
    EXPECT_EQ(term.keys_left(), 0u) << c.date;
    EXPECT_EQ(shot_with("Price not kept in the price history: interval is 28 days") != std::string::npos,
              c.said)
        << c.date;
    ASSERT_EQ(app->data().sec.erase(), Rc::kOk);
  }
  int64_t prices = 0;
  app->data().prc.count(prices);
  EXPECT_EQ(prices, 3);  // the two stored and the one kept
}

TEST_F(SecurityForm, RequiredEntriesBeepAndKeepTheCursor) {
  const std::vector<Input> to_ira = {"A",    kEnter, "N",    kEnter, "Acme Brokers", kEnter,
                                     kEnter, "S",    kEnter, kEnter, "FIFO",         kEnter};
  const struct {
    const char* what;
    std::vector<Input> before;  // the keys that reach the field
    std::vector<Input> script;
  } cases[] = {
      {"symbol", {}, {kEnter}},
      {"name", {"A", kEnter}, {kEnter}},
      {"IRA left blank by Form Accept", to_ira, {kCtrlEnter}},
      {"a price date without a price", to_ira, {"N", kEnter, "12/01/26", kEnter, kEnter}},
  };
  for (const auto& c : cases) {
    keys(c.before);
    keys(c.script);
    keys({kCtrlEsc});
    const int beeps = term.beeps();
    EXPECT_EQ(run_form(kAdd), 1) << c.what;
    EXPECT_EQ(term.beeps() - beeps, 1) << c.what;
  }
  EXPECT_EQ(securities(), 0);
}

// What the cursor shows is what the keys act on: the blank Tax Exempt (IRA) proposes its first item, and a
// refused date stays in view with the first character typed replacing it.
TEST_F(SecurityForm, TheCursorShowsWhatTheNextKeyActsOn) {
  const std::vector<Input> to_ira = {"A",    kEnter, "N",    kEnter, "Acme Brokers", kEnter,
                                     kEnter, "S",    kEnter, kEnter, "FIFO",         kEnter};
  const size_t at_ira = test::push_script(term, to_ira);  // the screen as the key after them is read
  keys({test::keys::kLeft, kEnter, "02/30/25", kEnter, kEnter, "1", kCtrlEsc});
  EXPECT_EQ(run_form(kAdd), 1);

  const VirtualTerminal& ira = term.shots.at(at_ira);
  EXPECT_TRUE(ira.cursor_visible());
  EXPECT_EQ(ira.cursor_row(), row_of(12));
  EXPECT_EQ(ira.cursor_col(), col_of(23));  // under "N"
  const VirtualTerminal& left = term.shots.at(at_ira + 1);
  EXPECT_FALSE(left.cursor_visible());
  const Colour form = app->ui.colours(WinKind::kForms, Subject::kSecurity);
  EXPECT_EQ(left.colour_at(row_of(12), col_of(25)), (Colour{form.bg, form.fg})) << "Y marked";
  EXPECT_EQ(left.colour_at(row_of(12), col_of(23)), form);

  // 02/30/25, ENTER: "Invalid date"; after the message the date is still shown, the cursor on its first
  // column, and "1" replaces it.
  const size_t refused = shot_with("Invalid date");
  ASSERT_NE(refused, std::string::npos);
  const VirtualTerminal& after = term.shots.at(refused + 1);
  EXPECT_EQ(at(refused + 1, 15, 16, 8), "02/30/25");
  EXPECT_EQ(after.cursor_col(), col_of(16));
  EXPECT_EQ(at(refused + 2, 15, 16, 8), "1       ");
}

TEST_F(SecurityForm, AnUnknownTypeOpensTheTypeList) {
  // Leaving the list beeps and keeps the cursor on Type; picking from it fills the code and description.
  keys({"A", kEnter, "N", kEnter, "Acme Brokers", kEnter, kEnter, "xx", kEnter, kEsc, kEnter, kDown, kEnter,
        kCtrlEsc});
  EXPECT_EQ(run_form(kAdd), 1);
  const size_t list = shot_with("Security Type");
  ASSERT_NE(list, std::string::npos);
  EXPECT_FALSE(shown(list + 1, "Security Type"));  // left with ESC: back on Type
  EXPECT_EQ(term.shots[list + 1].cursor_row(), row_of(9));
  EXPECT_TRUE(shown(list + 2, "Security Type"));  // open again at the second ENTER
  EXPECT_EQ(term.beeps(), 1);
  const size_t last = term.shots.size() - 1;
  EXPECT_EQ(term.shots[last].row_text(row_of(9)),
            " ║  Type            :S    Stock                          ║");
  EXPECT_EQ(term.shots[last].cursor_row(), row_of(10));
  EXPECT_EQ(app->SEC.TYPE, "S");
}

TEST_F(SecurityForm, ANewTypeBlanksTheSellMethodWhoseListOpensOnAccept) {
  store("VF", "F", "SCAT");
  // CTRL-ENTER on the new type: the run stops on the blank method with the list open; FIFO is picked.
  keys({kEnter, kEnter, kEnter, kEnter, "s", kCtrlEnter, kEnter});
  EXPECT_EQ(run_form(kChange), 0);
  const size_t list = term.shots.size() - 1;
  EXPECT_TRUE(shown(list, "Method  Description"));
  EXPECT_EQ(at(list, 9, 21, 4), "S   ");
  EXPECT_EQ(at(list, 11, 21, 4), "    ");
  const std::optional<SecRec> s = filed("VF");
  EXPECT_EQ(s->TYPE, "S");
  EXPECT_EQ(s->SELL_METHOD, "FIFO");
  EXPECT_EQ(term.keys_left(), 0u);
}

TEST_F(SecurityForm, AMethodKeptThroughANewTypeMustSuitIt) {
  store("VF", "F", "SCAT");
  // SCAT picked again for a stock is refused and stays the working method until another is chosen.
  keys({kEnter, kEnter, kEnter, kEnter, "s", kCtrlEnter, kDown, kDown, kDown, kDown, kEnter, kSpace, kEnter,
        kSpace, "fifo", kCtrlEnter});
  EXPECT_EQ(run_form(kChange), 0);
  EXPECT_TRUE(shown(11, kFundOnly));
  EXPECT_EQ(at(12, 11, 21, 4), "SCAT");
  EXPECT_TRUE(shown(13, kFundOnly));
  EXPECT_EQ(filed("VF")->SELL_METHOD, "FIFO");
  EXPECT_EQ(term.keys_left(), 0u);
}

TEST_F(SecurityForm, CategoryMethodsOnlyForFunds) {
  const struct {
    const char* type;
    const char* method;
    bool refused;
  } cases[] = {
      {"S", "SCAT", true},   {"LCS", "DCAT", true},  {"B", "SCAT", true},     {"OTHR", "DCAT", true},
      {"SF", "SCAT", false}, {"MMF", "DCAT", false}, {"BALF", "SCAT", false}, {"S", "FIFO", false},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.type) + " " + c.method;
    const size_t first = term.shots.size();
    keys(
        {"A", kEnter, "N", kEnter, "Acme Brokers", kEnter, kEnter, c.type, kEnter, kEnter, c.method, kEnter});
    if (c.refused) keys({kSpace});
    keys({kCtrlEsc});
    EXPECT_EQ(run_form(kAdd), 1) << what;
    EXPECT_EQ(shot_with(kFundOnly, first) != std::string::npos, c.refused) << what;
    // Refused: the method goes back to what the security had (none yet) and the cursor stays on it.
    const size_t last = term.shots.size() - 1;
    EXPECT_EQ(at(last, 11, 21, 4), c.refused ? "    " : Str<4>(c.method).padded()) << what;
    // Accepted: on to the IRA choice, nothing chosen yet, with the cursor on its first item.
    EXPECT_TRUE(term.shots[last].cursor_visible()) << what;
    EXPECT_EQ(term.shots[last].cursor_row(), row_of(c.refused ? 11 : 12)) << what;
    if (!c.refused) {
      EXPECT_EQ(term.shots[last].cursor_col(), col_of(23)) << what;
    }
  }
}

TEST_F(SecurityForm, ACategoryMethodWithSalesCannotBeChanged) {
  const struct {
    const char* symbol;
    const char* method;
    int32_t sold;
    bool refused;
  } cases[] = {
      {"VS", "SCAT", 3, true}, {"VN", "SCAT", 0, false}, {"VD", "DCAT", 2, true},  // long-term sales
  };
  for (const auto& c : cases) {
    store(c.symbol, "F", c.method, c.sold);
    const size_t first = term.shots.size();
    keys({kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, "fifo", kEnter});
    // Refused: the method is back to what it was, and the form is rejected.
    keys(c.refused ? std::vector<Input>{kSpace, kCtrlEsc} : std::vector<Input>{kCtrlEnter});
    EXPECT_EQ(run_form(kChange), c.refused ? 2 : 0) << c.symbol;
    EXPECT_EQ(shot_with("Can't change sell method from category method.", first) != std::string::npos,
              c.refused)
        << c.symbol;
    if (c.refused) {
      EXPECT_EQ(at(term.shots.size() - 1, 11, 21, 4), c.method) << c.symbol;
    }
    EXPECT_EQ(filed(c.symbol)->SELL_METHOD, c.refused ? c.method : "FIFO") << c.symbol;
  }
}

// A fund bought 30 days (10 shares) and 400 days (5 shares) before today, sold by FIFO.
TEST_F(SecurityForm, SwitchingToDcatFillsTheShortTermCategoryAtOnce) {
  app->settings.hold_days = 365;
  const Date today = app->today();
  for (const auto& [days, shares, amt, comm] : {std::tuple{30, 10, 100, 1}, std::tuple{400, 5, 40, 2}}) {
    app->OPN = OpnRec{};
    app->OPN.SYMBOL = "VF";
    app->OPN.DATE = today - days;
    app->OPN.SHARES = Shares::from_units(shares * 10000);
    app->OPN.AMT = Money::from_units(amt * 100);
    app->OPN.COMM = Comm::from_units(comm * 100);
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
  }
  const auto store_fund = [&] {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = "VF";
    if (app->data().sec.get_by_key() == Rc::kOk) {
      EXPECT_EQ(app->data().sec.erase(), Rc::kOk);
    }
    store("VF", "F", "FIFO");
    app->SEC.OPN_SHARES = Shares::from_units(150000);
    app->SEC.OPN_AMT = Money::from_units(14000);
    app->SEC.OPN_COMM = Money::from_units(300);
    EXPECT_EQ(app->data().sec.put(), Rc::kOk);
    return app->SEC;
  };
  const auto categories = [](const SecRec& s) {
    return std::tuple{s.SELL_METHOD.str(), s.ST_OPN_SHARE.to_string(), s.ST_OPN_AMT.to_string(),
                      s.ST_OPN_COMM.to_string(), s.MIG_DATE};
  };
  const auto migrated = std::tuple{std::string("DCAT"), std::string("10.0000"), std::string("100.00"),
                                   std::string("1.00"), today};

  // Logging on: rejecting the form undoes the migration with the rest.
  app->settings.log_tx = true;
  const SecRec before = store_fund();
  keys({kEnter, "Renamed", kEnter, kEnter, kEnter, kEnter, kEnter, "dcat", kEnter, kCtrlEsc});
  EXPECT_EQ(run_form(kChange), 2);
  EXPECT_EQ(fields_of(*filed("VF")), fields_of(before));
  EXPECT_FALSE(tx_log_exists(dir.path()));

  // Logging off: the migration stands on its own, and it wrote nothing else that was typed.
  app->settings.log_tx = false;
  store_fund();
  keys({kEnter, "Renamed", kEnter, kEnter, kEnter, kEnter, kEnter, "dcat", kEnter, kCtrlEsc});
  EXPECT_EQ(run_form(kChange), 2);
  EXPECT_EQ(categories(*filed("VF")), migrated);
  EXPECT_EQ(filed("VF")->NAME, "Fund");
  EXPECT_FALSE(app->dcat_in_use);

  // Accepted: the categories and the name are saved, and DCAT is in use.
  app->settings.log_tx = true;
  store_fund();
  keys({kEnter, "Renamed", kEnter, kEnter, kEnter, kEnter, kEnter, "dcat", kCtrlEnter});
  EXPECT_EQ(run_form(kChange), 0);
  EXPECT_EQ(categories(*filed("VF")), migrated);
  EXPECT_EQ(filed("VF")->NAME, "Renamed");
  EXPECT_TRUE(app->dcat_in_use);

  // A new symbol typed as well: the lots are still filed under the old one when the migration runs.
  store_fund();
  keys({"VG", kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, "dcat", kCtrlEnter});
  EXPECT_EQ(run_form(kChange), 0);
  EXPECT_FALSE(filed("VF"));
  EXPECT_EQ(categories(*filed("VG")), migrated);
  EXPECT_TRUE(stops.empty());
}

TEST_F(SecurityForm, ANewDcatSecurityStartsItsCategoriesToday) {
  keys({"vf", kEnter, "Fund", kEnter, "Acme Brokers", kEnter, kEnter, "F", kEnter, kEnter, "dcat", kEnter,
        "N", kCtrlEnter});
  EXPECT_EQ(run_form(kAdd), 0);
  EXPECT_EQ(filed("VF")->SELL_METHOD, "DCAT");
  EXPECT_EQ(filed("VF")->MIG_DATE, app->today());
  EXPECT_TRUE(app->dcat_in_use);
}

TEST_F(SecurityForm, ConfirmationsFollowTheSettings) {
  const std::vector<Input> add = {"new", kEnter, "Name", kEnter, "Acme Brokers", kEnter, kEnter,
                                  "S",   kEnter, kEnter, "FIFO", kEnter,         "N",    kCtrlEnter};
  const std::vector<Input> change = {kEnter, "Renamed", kCtrlEnter};
  const std::vector<Input> erase = {kEnter};
  const struct {
    const char* what;
    FormAction action;
    bool Settings::*setting;
    bool value;
    const std::vector<Input>& script;
    std::vector<Input> answer;  // none: no question is asked
    const char* question;
    bool written;
  } cases[] = {
      {"add asked, yes", kAdd, &Settings::confirm_add, true, add, {"Y"}, "Confirm Add", true},
      {"add asked, no", kAdd, &Settings::confirm_add, true, add, {"N"}, "Confirm Add", false},
      {"add not asked", kAdd, &Settings::confirm_add, false, add, {}, nullptr, true},
      {"change asked, no", kChange, &Settings::confirm_update, true, change, {"N"}, "Confirm Update", false},
      {"change asked, ESC",
       kChange,
       &Settings::confirm_update,
       true,
       change,
       {kEsc},
       "Confirm Update",
       false},
      {"change not asked", kChange, &Settings::confirm_update, false, change, {}, nullptr, true},
      {"delete always asked",
       kDelete,
       &Settings::confirm_delete,
       false,
       erase,
       {"N"},
       kDeleteQuestion,
       false},
  };
  for (const char log_tx : {'N', 'Y'}) {
    for (const auto& c : cases) {
      const std::string what = std::string(c.what) + ", logging " + log_tx;
      app->SEC = SecRec{};
      app->data().sec.set_start();
      while (app->data().sec.next() == Rc::kOk) app->data().sec.erase();
      const SecRec old = store("OLD", "S", "FIFO");
      app->settings = Settings{};
      app->settings.log_tx = log_tx == 'Y';
      app->settings.*c.setting = c.value;

      const size_t first = term.shots.size();
      keys(c.script);
      keys(c.answer);
      EXPECT_EQ(run_form(c.action), c.written ? 0 : c.action) << what;
      EXPECT_EQ(term.keys_left(), 0u) << what;
      if (c.question) {
        EXPECT_NE(shot_with(c.question, first), std::string::npos) << what;
      } else {
        EXPECT_EQ(shot_with("Confirm", first), std::string::npos) << what;
      }
      // Declined: the files are as they were.
      EXPECT_EQ(filed("NEW").has_value(), c.action == 1 && c.written) << what;
      if (c.action != 3 || !c.written) {
        ASSERT_TRUE(filed("OLD")) << what;
        EXPECT_EQ(filed("OLD")->NAME, c.action == 2 && c.written ? "Renamed" : old.NAME.str()) << what;
      }
      EXPECT_FALSE(tx_log_exists(dir.path())) << what;
    }
  }
}

TEST(SecurityName, TheIraMarkFollowsTheTrimmedName) {
  test::TempDir dir;
  VirtualTerminal term;
  App app(dir.path(), term);
  const struct {
    const char* name;
    const char* ira;
    const char* shown;
  } cases[] = {
      {"Growth Fund", "Y", "Growth Fund (IRA)"},
      {"Growth Fund", "N", "Growth Fund              "},
      {"", "Y", " (IRA)"},
      {"A name of all 25 letters!", "Y", "A name of all 25 letters! (IRA)"},
  };
  for (const auto& c : cases) {
    app.SEC.NAME = c.name;
    app.SEC.IRA = c.ira;
    EXPECT_EQ(GET_SEC_NM(app), c.shown) << c.name << " " << c.ira;
  }
}

}  // namespace
}  // namespace quorix
