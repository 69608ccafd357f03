#include "screens/holdings/category_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/golden.h"

namespace quorix {
namespace {

class CategoryProgress : public test::AppFixture {
 protected:
  // A "DCAT" security whose migration cannot be rewritten (the short-term amount left after its old lot moves
  // out would not fit the field), so that the stop prompt comes while the window is open.
  void store_failing_security() {
    const Date mig = app->today() - 30;
    app->OPN = OpnRec{};
    app->OPN.SYMBOL = "BBB";
    app->OPN.DATE = mig - 360;
    app->OPN.SHARES = Shares::whole(1);
    app->OPN.AMT = Money::whole(1);
    ASSERT_EQ(app->files->opn.add(), Rc::kOk);
    app->SEC = SecRec{};
    app->SEC.SYMBOL = "BBB";
    app->SEC.TYPE = "F";
    app->SEC.SELL_METHOD = "DCAT";
    app->SEC.MIG_DATE = mig;
    app->SEC.OPN_SHARES = Shares::whole(2);
    app->SEC.OPN_AMT = Money::whole(2);
    app->SEC.ST_OPN_SHARE = Shares::whole(2);
    app->SEC.ST_OPN_AMT = Money::from_units(-Money::kMaxUnits);
    ASSERT_EQ(app->files->sec.add(), Rc::kOk);
  }
};

TEST_F(CategoryProgress, TheWindowStaysInViewWhileTheWorkGoesOn) {
  store_failing_security();
  std::vector<VirtualTerminal> at_stop;  // the screen when the stop prompt came
  app->stop = [&](const std::string& m) {
    stops.push_back(m);
    at_stop.push_back(term);
  };
  DCAT_MIG(*app, 1, app->today());
  ASSERT_EQ(at_stop.size(), 1u);
  DCAT_CHG(*app, 365, 180);
  ASSERT_EQ(at_stop.size(), 2u);
  for (const VirtualTerminal& shown : at_stop) {
    EXPECT_TRUE(test::shows_rows(shown, 23, R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║ -->                       Double Category Migration                      <-- ║
╚══════════════════════════════════════════════════════════════════════════════╝
)"));
  }
  app->ui.screen().flush(term);
  EXPECT_EQ(term.row_text(24), "");  // closed with the call
}

}  // namespace
}  // namespace quorix
