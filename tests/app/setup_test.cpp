/*
 * Runs INV_SETUP on a test application and checks what it leaves behind: the working date, the
 * built-in code tables, the "DCAT" flag and the transaction log on disk. Each test calls it twice,
 * to show which results are built afresh and which depend on the settings or an earlier run.
 */
#include "app/setup.h"

#include <gtest/gtest.h>

#include "data/transaction.h"
#include "support/app_fixture.h"

namespace quorix {
namespace {

class Setup : public test::AppFixture {
 protected:
  void add_security(const char* symbol, const char* method) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->SEC.TYPE = "MMF";
    app->SEC.SELL_METHOD = method;
    // A fatal assertion ends only this helper; the calling test goes on.
    ASSERT_EQ(app->data().sec.add(), Rc::kOk);
  }
};

TEST_F(Setup, BuildsTheTablesAndSetsTheWorkingDate) {
  // A wrong date first, so the check proves that INV_SETUP replaces it.
  app->work_date = 1;
  INV_SETUP(*app);
  EXPECT_EQ(app->work_date, make_date(2026, 12, 20));
  EXPECT_EQ(app->codes.sec_types.size(), 58u);
  EXPECT_EQ(app->codes.sell_methods.size(), 7u);
  EXPECT_EQ(app->codes.dis_types.size(), 4u);
  EXPECT_FALSE(app->dcat_in_use);
  INV_SETUP(*app);  // as after the DOS shell: exactly the built-in rows again
  EXPECT_EQ(app->codes.sec_types.size(), 58u);
  EXPECT_EQ(app->codes.sell_methods.size(), 7u);
  EXPECT_EQ(app->codes.dis_types.size(), 4u);
}

TEST_F(Setup, ADcatSecuritySetsTheFlagAndIsMigratedToToday) {
  add_security("AAA", "FIFO");
  add_security("FUND", "DCAT");
  INV_SETUP(*app);
  EXPECT_TRUE(app->dcat_in_use);
  app->SEC.SYMBOL = "FUND";
  ASSERT_EQ(app->data().sec.get_by_key(), Rc::kOk);
  EXPECT_EQ(app->SEC.MIG_DATE, make_date(2026, 12, 20));

  // Once set, the flag stays for the run although no security uses "DCAT" any more.
  app->SEC.SELL_METHOD = "SCAT";
  // Rewrites FUND, the record read above; "AAA" is "FIFO", so no "DCAT" security remains.
  ASSERT_EQ(app->data().sec.put(), Rc::kOk);
  INV_SETUP(*app);
  EXPECT_TRUE(app->dcat_in_use);
  EXPECT_TRUE(stops.empty());
}

TEST_F(Setup, AStaleLogIsRolledBackOnlyWithLoggingOn) {
  test::write_file(dir / kTxLogFile, "stale");
  app->settings.log_tx = false;
  // The run with logging off comes first, as the other removes the file checked here.
  INV_SETUP(*app);
  EXPECT_TRUE(tx_log_exists(dir.path()));
  app->settings.log_tx = true;
  INV_SETUP(*app);
  EXPECT_FALSE(tx_log_exists(dir.path()));
}

}  // namespace
}  // namespace quorix
