#include "holdings/category_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"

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
  std::vector<std::string> shown;  // rows 23 to 25 when the stop prompt came
  app->stop = [&](const std::string& m) {
    stops.push_back(m);
    for (int r = 23; r <= 25; ++r) shown.push_back(term.row_text(r));
  };
  const std::vector<std::string> window = {
      test::frame_line(80, "╔", "═", "╗"),
      test::row_with({{1, "║"}, {3, "-->"}, {29, "Double Category Migration"}, {76, "<--"}, {80, "║"}}),
      test::frame_line(80, "╚", "═", "╝"),
  };
  DCAT_MIG(*app, 1, app->today());
  EXPECT_EQ(shown, window);
  shown.clear();
  DCAT_CHG(*app, 365, 180);
  EXPECT_EQ(shown, window);
  EXPECT_EQ(stops.size(), 2u);
  app->ui.screen().flush(term);
  EXPECT_EQ(term.row_text(24), "");  // closed with the call
}

}  // namespace
}  // namespace quorix
