// The broker list and the broker lookup: their rows and key lines, the maintenance through the broker form,
// the lookup's choice in the BRK buffer, and the empty file.
#include <gtest/gtest.h>

#include "broker_fixture.h"
#include "support/golden.h"
#include "ui/menu.h"

namespace quorix {
namespace {

using namespace test;

constexpr int kListRows = 22, kListCols = 66;
constexpr int kLookRows = 21, kLookCols = 35;

class BrokerLists : public BrokerFixture {
 protected:
  std::vector<std::string> shown(size_t shot, int rows, int cols) {
    const VirtualTerminal& t = term.shots.at(shot);
    return window_rows(t, find_window(t, rows, cols), rows, cols);
  }
  // The window rows from `first` to `last` that carry the highlight (at column 3).
  std::vector<int> highlighted(size_t shot, int rows, int cols, int first, int last) {
    const VirtualTerminal& t = term.shots.at(shot);
    const Position at = find_window(t, rows, cols);
    const Colour bar = selected_colour(app->ui.colours(WinKind::kTables, Subject::kBroker));
    std::vector<int> out;
    for (int r = first; r <= last; ++r) {
      if (t.colour_at(at.top + r - 1, at.left + 2) == bar) out.push_back(r);
    }
    return out;
  }
  void four_brokers() {
    for (const char* name : {"ALPHA", "BETA", "DELTA", "GAMMA"}) add_broker(brk(name));
  }
};

TEST_F(BrokerLists, BrokerListShowsFourRowsPerBrokerAndSwitchesItsKeyLine) {
  add_broker(brk("ALPHA", "1 Main St", "Suite 5", "Springfield", "IL", "62701", "217-555-0100"));
  add_broker(brk("BETA", "9 Elm", "", "Boston", "", "02101"));
  for (const char* name : {"DELTA", "EPSILON", "GAMMA"}) add_broker(brk(name));
  // F2 asks where to print the broker report (ESC cancels); F3 shows the accounts at the broker: none, the
  // notice, which ESC ends.
  term.push({Key::function(10), Key::function(10), Key::function(2), kEsc, Key::function(3), kEsc,
             Key::of(KeyCode::kCtrlPgDn), kEsc});
  BROKER_TAB(*app);
  EXPECT_EQ(term.keys_left(), 0u);

  EXPECT_TRUE(test::shows_screen(term.shots.at(0), "broker_list"));
  EXPECT_EQ(highlighted(0, kListRows, kListCols, 4, 19), (std::vector<int>{4, 5, 6}));
  EXPECT_TRUE(test::shows_screen(term.shots.at(1), "broker_list_more_keys"));
  // Back to the first line; the report and the accounts keys leave the list as it was.
  for (size_t shot : {2u, 4u, 6u})
    EXPECT_TRUE(test::shows_screen(term.shots.at(shot), "broker_list")) << shot;
  EXPECT_NE(term.shots.at(3).dump().find("Print to"), std::string::npos);

  // The last page ends at the last broker.
  EXPECT_TRUE(test::shows_screen(term.shots.at(7), "broker_list_last_page"));
  EXPECT_EQ(highlighted(7, kListRows, kListCols, 4, 19), (std::vector<int>{16, 17, 18}));
  EXPECT_TRUE(stops.empty());
}

TEST_F(BrokerLists, BrokerListMaintainsThroughTheForm) {
  for (const char* name : {"ALPHA", "BETA", "DELTA"}) add_broker(brk(name));
  term.push(kIns);  // 0
  term.type("CHARLIE");
  term.push({kCtrlEnter, kEnter});  // 8, 9: the list at CHARLIE; change it
  term.type("ZULU");
  term.push({kCtrlEnter, kDel});      // 14, 15: the list at ZULU; delete it
  term.push({kEnter, kEnter, kEsc});  // 16 the pause, 17 "Confirm Delete", 18: the list after the delete
  BROKER_TAB(*app);
  EXPECT_EQ(term.keys_left(), 0u);

  auto names = [&](size_t shot) {
    const std::vector<std::string> rows = shown(shot, kListRows, kListCols);
    std::vector<std::string> out;
    for (int r = 4; r <= 16; r += 4) out.push_back(rows[r - 1].substr(rows[r - 1].find("║") + 4, 7));
    return out;
  };
  EXPECT_EQ(names(9), (std::vector<std::string>{"ALPHA  ", "BETA   ", "CHARLIE", "DELTA  "}));
  EXPECT_EQ(highlighted(9, kListRows, kListCols, 4, 19), (std::vector<int>{12, 13, 14}));
  EXPECT_EQ(names(15), (std::vector<std::string>{"ALPHA  ", "BETA   ", "DELTA  ", "ZULU   "}));
  EXPECT_EQ(highlighted(15, kListRows, kListCols, 4, 19), (std::vector<int>{16, 17, 18}));
  EXPECT_EQ(names(18), (std::vector<std::string>{"ALPHA  ", "BETA   ", "DELTA  ", "       "}));
  EXPECT_EQ(highlighted(18, kListRows, kListCols, 4, 19), (std::vector<int>{12, 13, 14}));
  EXPECT_EQ(broker_names(), (std::vector<std::string>{"ALPHA", "BETA", "DELTA"}));
  EXPECT_TRUE(stops.empty());
}

TEST_F(BrokerLists, LookupOpensAtTheCallersBrokerAndReturnsTheChoice) {
  const BrkRec gamma = brk("GAMMA", "5 Gamma Ct", "", "Austin", "TX", "78701", "512-555-0199");
  for (const char* name : {"ALPHA", "BETA", "DELTA"}) add_broker(brk(name));
  add_broker(gamma);

  // What the security form does with a broker name that is not on file.
  int mode = kLookupMode;
  app->BRK = BrkRec{};
  app->BRK.NAME = "C";
  ASSERT_EQ(app->data().brk.get_by_key(), Rc::kNotFound);
  term.push({kDown, kEnter});
  EXPECT_EQ(BRKLOOK_TAB(*app, mode), 0);
  EXPECT_TRUE(test::shows_screen(term.shots.at(0), "broker_lookup"));
  EXPECT_EQ(highlighted(0, kLookRows, kLookCols, 4, 19), std::vector<int>{6});
  EXPECT_EQ(highlighted(1, kLookRows, kLookCols, 4, 19), std::vector<int>{7});
  EXPECT_EQ(fields(app->BRK), fields(gamma));

  // A name after every broker opens at the last; ESC chooses nothing.
  app->BRK.NAME = "ZZZ";
  term.push(kCtrlEsc);
  EXPECT_EQ(BRKLOOK_TAB(*app, mode), kLookupMode);
  EXPECT_EQ(highlighted(2, kLookRows, kLookCols, 4, 19), std::vector<int>{7});

  // Outside lookup mode it opens at the first broker and ENTER changes the broker.
  int other = 1;
  term.push({kEnter, kCtrlEsc, kEsc});
  EXPECT_EQ(BRKLOOK_TAB(*app, other), 1);
  EXPECT_EQ(highlighted(3, kLookRows, kLookCols, 4, 19), std::vector<int>{4});
  EXPECT_NE(term.shots.at(4).dump().find("Change Broker/Inv Co"), std::string::npos);
  EXPECT_TRUE(stops.empty());
}

TEST_F(BrokerLists, LookupAddsAndDeletesThroughTheForm) {
  four_brokers();
  int mode = kLookupMode;
  app->BRK.NAME = "GAMMA";
  term.push(kIns);
  term.type("EPSILON");
  // 9: at EPSILON, deleted; 12: at DELTA, the entry above it, selected.
  term.push({kCtrlEnter, kDel, kEnter, kEnter, kEnter});
  EXPECT_EQ(BRKLOOK_TAB(*app, mode), 0);
  EXPECT_TRUE(test::shows_screen(term.shots.at(9), "broker_lookup_added"));
  EXPECT_EQ(highlighted(9, kLookRows, kLookCols, 4, 19), std::vector<int>{7});
  EXPECT_EQ(highlighted(12, kLookRows, kLookCols, 4, 19), std::vector<int>{6});
  EXPECT_EQ(app->BRK.NAME, "DELTA");
  EXPECT_EQ(broker_names(), (std::vector<std::string>{"ALPHA", "BETA", "DELTA", "GAMMA"}));
}

TEST_F(BrokerLists, AnEmptyFileShowsTheNoRecordsNotice) {
  int mode = kLookupMode;
  term.push({kEnter, kEsc});  // ENTER keeps the notice; ESC leaves
  EXPECT_EQ(BRKLOOK_TAB(*app, mode), kLookupMode);
  for (size_t shot : {0u, 1u}) {
    EXPECT_EQ(shown(shot, kLookRows, kLookCols)[3], "║ No Records                      ║") << shot;
  }

  // INS there adds the first broker, and the list shows it.
  const size_t first = term.shots.size();
  term.push(kIns);
  term.type("ALPHA");
  term.push({kCtrlEnter, kEsc});
  BROKER_TAB(*app);
  EXPECT_EQ(shown(first, kListRows, kListCols)[3],
            "║ No Records                                                     ║");
  EXPECT_EQ(shown(first + 7, kListRows, kListCols)[3],
            "║ ALPHA                                                          ║");
  EXPECT_EQ(broker_names(), std::vector<std::string>{"ALPHA"});
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
