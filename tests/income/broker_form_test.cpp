// The broker form: adding, changing with the rename carried into the securities, deleting with their broker
// blanked, the duplicate name, and the transaction around it all.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <utility>

#include "broker_fixture.h"
#include "data/transaction.h"
#include "support/golden.h"

namespace quorix {
namespace {

using namespace test;

constexpr int kRows = 15;
constexpr int kCols = 48;

const BrkRec kAlpha = brk("ALPHA", "1 Alpha Way", "", "Albany", "", "", "518-555-0101");

class BrokerForm : public BrokerFixture {
 protected:
  // ALPHA with two securities, BETA with one, and a security without a broker.
  void two_brokers() {
    add_broker(kAlpha);
    add_broker(brk("BETA", "2 Beta Rd"));
    add_security("A1", "ALPHA");
    add_security("A2", "ALPHA");
    add_security("B1", "BETA");
    add_security("N1", "");
  }
};

TEST_F(BrokerForm, AddShowsTheFormAndWritesTheBroker) {
  for (const char* text : {"Acme Brokerage", "1 Main St", "Suite 5", "Springfield", "IL", "62701"}) {
    term.type(text);
    term.push(kEnter);
  }
  term.type("217-555-0100");
  term.push(kEnter);  // the last entry: on to the invisible last field, which accepts
  EXPECT_EQ(BROKER_FOR(*app, kAdd), 0);
  EXPECT_EQ(term.keys_left(), 0u);

  EXPECT_TRUE(test::shows_screen(term.shots.at(0), "broker_add"));
  const BrkRec want =
      brk("Acme Brokerage", "1 Main St", "Suite 5", "Springfield", "IL", "62701", "217-555-0100");
  EXPECT_TRUE(test::shows_screen(term.shots.back(), "broker_add_typed"));
  EXPECT_EQ(broker_names(), std::vector<std::string>{"Acme Brokerage"});
  EXPECT_EQ(fields(broker("Acme Brokerage")), fields(want));
  EXPECT_EQ(fields(app->BRK), fields(want));
  EXPECT_TRUE(stops.empty());
}

TEST_F(BrokerForm, RenameCarriesTheNewNameIntoItsSecurities) {
  two_brokers();
  app->SEC.SYMBOL = "ZZZ";  // the caller's security stays in the buffer
  load("ALPHA");
  const int64_t pos = app->data().brk.position();
  term.type("GAMMA");
  term.push(kCtrlEnter);
  EXPECT_EQ(BROKER_FOR(*app, kChange), 0);

  EXPECT_TRUE(test::shows_screen(term.shots.at(0), "broker_change"));
  EXPECT_EQ(app->SEC.SYMBOL, "ZZZ");
  EXPECT_EQ(broker_names(), (std::vector<std::string>{"BETA", "GAMMA"}));
  load("GAMMA");
  EXPECT_EQ(app->data().brk.position(), pos);  // the same record, rewritten
  BrkRec renamed = kAlpha;
  renamed.NAME = "GAMMA";
  EXPECT_EQ(fields(app->BRK), fields(renamed));
  for (const auto& [symbol, want] : {std::pair{"A1", "GAMMA"}, {"A2", "GAMMA"}, {"B1", "BETA"}, {"N1", ""}}) {
    EXPECT_EQ(broker_of(symbol), want) << symbol;
  }
  EXPECT_TRUE(stops.empty());
}

TEST_F(BrokerForm, DeleteBlanksTheBrokerInItsSecurities) {
  two_brokers();
  load("ALPHA");
  // The cursor waits on the pause field: other keys beep; ENTER accepts; "Confirm Delete" is asked (the
  // default settings ask only before deleting) and declined.
  term.push({Key::character('x'), kEnter, Key::character('N')});
  EXPECT_EQ(BROKER_FOR(*app, kDelete), 3);
  EXPECT_EQ(term.shots.at(1).beeps(), term.shots.at(0).beeps() + 1);
  EXPECT_TRUE(test::shows_screen(term.shots.at(0), "broker_delete"));
  EXPECT_NE(term.shots.at(2).row_text(24).find("Confirm Delete ?"), std::string::npos);
  const int top = find_window(term.shots.at(0), kRows, kCols).top;  // the form stays in view
  EXPECT_EQ(term.shots.at(2).row_text(top + 1), term.shots.at(0).row_text(top + 1));
  EXPECT_EQ(fields(app->BRK), fields(kAlpha));
  EXPECT_EQ(broker_names(), (std::vector<std::string>{"ALPHA", "BETA"}));

  load("ALPHA");
  term.push({kCtrlEnter, kEnter});
  EXPECT_EQ(BROKER_FOR(*app, kDelete), 0);
  EXPECT_EQ(broker_names(), std::vector<std::string>{"BETA"});
  for (const auto& [symbol, want] : {std::pair{"A1", ""}, {"A2", ""}, {"B1", "BETA"}, {"N1", ""}}) {
    EXPECT_EQ(broker_of(symbol), want) << symbol;
  }
  EXPECT_TRUE(stops.empty());
}

TEST_F(BrokerForm, AnotherBrokersNameIsRefusedAndTheOwnNameKept) {
  two_brokers();
  // Changing ALPHA to BETA: the message, and ALPHA's other values stay on the screen; ENTER ends the
  // message and the cursor is back on the name.
  load("ALPHA");
  term.type("BETA");
  term.push({kEnter, kEnter, kCtrlEsc});
  EXPECT_EQ(BROKER_FOR(*app, kChange), 2);
  const VirtualTerminal message = term.shots.at(5);
  EXPECT_EQ(message.row_text(24),
            "║                   Creates duplicate key.                        (Hit Any Key)║");
  const VirtualTerminal after = term.shots.at(6);
  EXPECT_TRUE(test::shows_screen(after, "broker_change_refused"));
  EXPECT_EQ(after.beeps(), message.beeps() + 1);  // the beep after the message
  const Position at = find_window(after, kRows, kCols);
  EXPECT_EQ(after.cursor_row(), at.top + 4);
  EXPECT_EQ(after.cursor_col(), at.left + 12);
  EXPECT_EQ(fields(app->BRK), fields(kAlpha));  // a form that wrote nothing leaves the buffer as it was
  EXPECT_EQ(fields(broker("ALPHA")), fields(kAlpha));

  // Adding a second BETA is refused the same way.
  const size_t first = term.shots.size();
  term.type("BETA");
  term.push({kEnter, kEnter, kCtrlEsc});
  EXPECT_EQ(BROKER_FOR(*app, kAdd), 1);
  EXPECT_EQ(term.shots.at(first + 5).row_text(24), message.row_text(24));
  EXPECT_EQ(broker_names(), (std::vector<std::string>{"ALPHA", "BETA"}));

  // Keeping its own name is no duplicate.
  load("BETA");
  term.push(kEnter);
  term.type("9 Beta Rd");
  term.push(kCtrlEnter);
  EXPECT_EQ(BROKER_FOR(*app, kChange), 0);
  EXPECT_EQ(broker("BETA").ADDRESS1, "9 Beta Rd");
  EXPECT_EQ(broker_of("B1"), "BETA");
  EXPECT_TRUE(stops.empty());
}

TEST_F(BrokerForm, ABlankNameBeepsAndKeepsTheCursor) {
  term.push({kEnter, kCtrlEnter, kCtrlEsc});
  EXPECT_EQ(BROKER_FOR(*app, kAdd), 1);
  for (size_t i : {1u, 2u}) {
    const VirtualTerminal& t = term.shots.at(i);
    EXPECT_EQ(t.beeps(), static_cast<int>(i));
    const Position at = find_window(t, kRows, kCols);
    EXPECT_EQ(t.cursor_row(), at.top + 4) << i;
  }
  EXPECT_TRUE(broker_names().empty());
}

// With logging on the form runs inside a logged transaction; either way a form that fails part-way keeps
// nothing of what it wrote.
class BrokerFormLogging : public BrokerForm, public ::testing::WithParamInterface<char> {
 protected:
  void SetUp() override {
    BrokerForm::SetUp();
    app->settings.log_tx = GetParam() == 'Y';
    // F1 in the form shows what the transaction is while the form is open.
    const auto help = dir.path() / "QUORIX.HLP";
    std::FILE* f = std::fopen(help.c_str(), "w");
    std::fclose(f);
    app->ui.set_help_file(help);
    app->ui.set_help_viewer([this](Ui&, const std::string& topic) {
      seen.push_back(topic + (tx_log_exists(dir.path()) ? " marker" : "") +
                     (app->data().db().in_transaction() ? " open" : ""));
    });
  }
  bool logging() const { return GetParam() == 'Y'; }
  void expect_closed() {
    EXPECT_FALSE(tx_log_exists(dir.path()));
    EXPECT_FALSE(app->data().db().in_transaction());
  }
  std::vector<std::string> seen;
};

TEST_P(BrokerFormLogging, ARejectedFormLeavesNothing) {
  term.type("ALPHA");
  term.push({Key::function(1), kCtrlEsc});
  EXPECT_EQ(BROKER_FOR(*app, kAdd), 1);
  EXPECT_EQ(seen, std::vector<std::string>{logging() ? "BROKER marker open" : "BROKER"});
  expect_closed();
  EXPECT_TRUE(broker_names().empty());
}

TEST_P(BrokerFormLogging, AFailedSecurityWriteUndoesTheBrokerAndEverySecurity) {
  two_brokers();
  add_security("A3", "ALPHA");
  // The second of ALPHA's securities cannot be written.
  ASSERT_EQ(sqlite3_exec(app->data().db().handle(),
                         "CREATE TEMP TRIGGER no_a2 BEFORE UPDATE ON security WHEN NEW.SYMBOL = 'A2' "
                         "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  struct Case {
    FormAction action;
    std::vector<Key> keys;
  };
  const Case cases[] = {{kChange, {Key::character('G'), kCtrlEnter}}, {kDelete, {kEnter, kEnter}}};
  for (const Case& c : cases) {
    stops.clear();
    load("ALPHA");
    for (const Key& k : c.keys) term.push(k);
    EXPECT_EQ(BROKER_FOR(*app, c.action), c.action);
    ASSERT_EQ(stops.size(), 1u) << c.action;
    EXPECT_EQ(stops[0].rfind("Security : ", 0), 0u) << stops[0];
    EXPECT_NE(stops[0].find("disk full"), std::string::npos) << stops[0];
    expect_closed();
    EXPECT_EQ(broker_names(), (std::vector<std::string>{"ALPHA", "BETA"}));
    for (const char* symbol : {"A1", "A2", "A3"}) EXPECT_EQ(broker_of(symbol), "ALPHA") << symbol;
  }
}

INSTANTIATE_TEST_SUITE_P(LogTransactions, BrokerFormLogging, ::testing::Values('Y', 'N'),
                         [](const auto& info) { return info.param == 'Y' ? "On" : "Off"; });

}  // namespace
}  // namespace quorix
