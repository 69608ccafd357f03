#include "app/upgrade.h"

#include <gtest/gtest.h>

#include "support/app_fixture.h"

namespace quorix {
namespace {

namespace fs = std::filesystem;

class Upgrade : public test::AppFixture {
 protected:
  void add_lot(const char* symbol, Date date, const char* price) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->data().sec.add();  // once per symbol; a second add is a harmless duplicate
    app->OPN = OpnRec{};
    app->OPN.SYMBOL = symbol;
    app->OPN.DATE = date;
    app->OPN.PRICE = Price::parse(price).value();
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
  }
  int64_t prices() {
    int64_t n = 0;
    app->data().prc.count(n);
    return n;
  }
};

TEST_F(Upgrade, NothingToConvertInAnEmptyDataSetOrTheSameVersion) {
  upgrade_step(*app, "    ");  // no lots: no window, no key read
  add_lot("AAA", 100, "1");
  upgrade_step(*app, " 2.2");
  EXPECT_EQ(term.shots.size(), 0u);
  EXPECT_EQ(prices(), 0);
}

TEST_F(Upgrade, LotsWithoutASettingsFileBuildThePriceHistoryOnce) {
  add_lot("AAA", 100, "1");
  add_lot("AAA", 109, "2");
  add_lot("AAA", 132, "3");
  CLOSE_FILES(*app);
  fs::remove(dir / "SETTINGS.DAT");
  // The interval (proposed 28, typed 28 again), then "Y" to the rebuild question.
  term.push({Key::of(KeyCode::kEnter), Key::character('Y')});
  OPEN_FILES(*app);
  ASSERT_GE(term.shots.size(), 1u);
  const std::string shown = term.shots[0].dump();
  for (const char* text : {"NEW!! - Security Price History", "Quorix now maintains security price histories.",
                           "a period of 0 saves all entered prices.", "from your buy/sell log entries.",
                           "Enter history interval: 28"}) {
    EXPECT_NE(shown.find(text), std::string::npos) << text;
  }
  // 1/1 and 2/1 kept, 1/10 falls in the short gap: days 100 and 132.
  EXPECT_EQ(prices(), 2);
  app->SEC.SYMBOL = "AAA";
  ASSERT_EQ(app->data().sec.get_by_key(), Rc::kOk);
  EXPECT_EQ(app->SEC.IRA, "N");
  EXPECT_EQ(app->settings.history_interval, 28);
  EXPECT_TRUE(stops.empty());

  const size_t seen = term.shots.size();
  CLOSE_FILES(*app);
  OPEN_FILES(*app);  // the next start no longer asks
  EXPECT_EQ(term.shots.size(), seen);
}

// Only a missing file or another version's brings the upgrade; one that cannot be read stays as it was.
TEST_F(Upgrade, ADamagedSettingsFileBringsNoUpgradeAndIsNotReplaced) {
  add_lot("AAA", 100, "1");
  CLOSE_FILES(*app);
  const std::string damaged = "SETTINGS 2.1" + std::string(88, 'x');
  test::write_file(dir / "SETTINGS.DAT", damaged);
  OPEN_FILES(*app);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0],
            "Settings : SETTINGS.DAT is too short (100 bytes); the defaults are in use and the file is kept");
  EXPECT_EQ(term.shots.size(), 0u);
  EXPECT_EQ(prices(), 0);
  EXPECT_EQ(test::read_file(dir / "SETTINGS.DAT"), damaged);
  EXPECT_FALSE(fs::exists(dir / "SETTINGS.DAT.bad"));
}

}  // namespace
}  // namespace quorix
