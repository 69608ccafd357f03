// The symbol field that the purchase, sale and distribution forms share in their entries of any security: a
// security added from the lookup is written in a transaction of its own, and the entry goes on inside one of
// its own again.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "data/transaction.h"
#include "screens/holdings/buy_form.h"
#include "screens/holdings/sell_form.h"
#include "screens/income/distr_form.h"
#include "security_data.h"

namespace quorix {
namespace {

using namespace test::keys;

struct EntryForm {
  const char* topic;  // the form's help topic
  std::function<int(App&, Str<5>&, Date&)> run;
};

void PrintTo(const EntryForm& f, std::ostream* os) {
  *os << f.topic;
}

const EntryForm kForms[] = {
    {"BUY", [](App& a, Str<5>& s, Date& d) { return BUY_FOR(a, s, kAddMany, Price{}, d); }},
    {"SELL", [](App& a, Str<5>& s, Date& d) { return SELL_FOR(a, s, kAddMany, d); }},
    {"DISTR", [](App& a, Str<5>& s, Date& d) { return DISTR_FOR(a, s, kAddMany, d); }},
};

class EntryTransaction : public test::SecurityData, public ::testing::WithParamInterface<EntryForm> {
 protected:
  void SetUp() override {
    SecurityData::SetUp();
    app->settings.log_tx = true;
    // F1 tells whether a transaction is open where it is pressed.
    const auto help = dir.path() / "QUORIX.HLP";
    std::fclose(std::fopen(help.c_str(), "w"));
    app->ui.set_help_file(help);
    app->ui.set_help_viewer([this](Ui&, const std::string& topic) {
      seen.push_back(topic + (app->data().db().in_transaction() ? " open" : ""));
    });
  }
  std::vector<std::string> seen;
};

TEST_P(EntryTransaction, ASecurityAddedFromTheLookupLeavesTheEntryInsideATransaction) {
  keys({"NEW", kEnter, kIns});  // the lookup, then the security form
  keys(add_form("NEW", "New Holding"));
  keys({kEnter});                                   // the new security picked in the lookup
  keys({test::Input(Key::function(1)), kCtrlEsc});  // on Date: is a transaction open? Then rejected
  Str<5> symbol;
  Date date = make_date(2026, 12, 1);
  EXPECT_EQ(GetParam().run(*app, symbol, date), kAddMany);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_EQ(seen, std::vector<std::string>{std::string(GetParam().topic) + " open"});
  // The security's own transaction was committed; the rejected entry's rolled back.
  SecRec key;
  key.SYMBOL = "NEW";
  EXPECT_EQ(app->data().sec.find(key).record.NAME, "New Holding");
  EXPECT_FALSE(app->data().db().in_transaction());
  EXPECT_FALSE(tx_log_exists(dir.path()));
  EXPECT_TRUE(stops.empty());
}

INSTANTIATE_TEST_SUITE_P(Forms, EntryTransaction, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.topic); });

}  // namespace
}  // namespace quorix
