#include "book/sell_methods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/types.h"

namespace quorix {
namespace {

class SellMethodsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BLD_SEC_TYPE(app);
    BLD_SEL_METH(app);
  }

  ShowMessage recorder() {
    return [this](const std::string& m) { shown.push_back(m); };
  }

  Book app{"/nonexistent"};
  std::vector<std::string> shown;
};

TEST_F(SellMethodsTest, TableHoldsTheSevenMethodsInOrderAfterEveryBuild) {
  struct Row {
    std::string code, description;
    int fund_only;
  };
  const std::vector<Row> expected = {
      {"FIFO", "First In / First Out", 0},
      {"LIFO", "Last In / Last Out", 0},
      {"MAX", "Max Gain / Min Loss", 0},
      {"MIN", "Min Gain / Max Loss", 0},
      {"SCAT", "Single Category", 1},
      {"DCAT", "Double Category", 1},
      {"ID", "Identify", 0},
  };
  app.codes.sell_methods.push_back(SellMethod{"XX", "left over", 0});
  BLD_SEL_METH(app);  // a rebuild starts from an empty table
  ASSERT_EQ(app.codes.sell_methods.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const SellMethod& m = app.codes.sell_methods[i];
    EXPECT_EQ(m.code.str(), expected[i].code) << i;
    EXPECT_EQ(m.description.str(), expected[i].description) << i;
    EXPECT_EQ(m.fund_only, expected[i].fund_only) << i;
    EXPECT_TRUE(m.description.fits()) << i;
  }
}

TEST_F(SellMethodsTest, LookupsLeaveTheEntryFoundOrClearIt) {
  EXPECT_EQ(GET_SEL_METH(app, "DCAT"), 5);
  EXPECT_EQ(app.codes.sell_method.description, "Double Category");
  EXPECT_EQ(app.codes.sell_method.fund_only, 1);

  EXPECT_EQ(GET_SEL_METH(app, "FIF"), -1);
  EXPECT_TRUE(app.codes.sell_method.code.empty());
  EXPECT_TRUE(app.codes.sell_method.description.empty());
  EXPECT_EQ(app.codes.sell_method.fund_only, 0);

  EXPECT_EQ(GET_SMT_DESC(app, "ID"), "Identify");
  EXPECT_EQ(GET_SMT_DESC(app, ""), "");
  EXPECT_EQ(GET_SMT_DESC(app, "dcat"), "");
}

TEST_F(SellMethodsTest, CategoryMethodsAreScatAndDcat) {
  for (const char* code : {"SCAT", "DCAT"}) EXPECT_EQ(CAT_METHOD(code), 1) << code;
  for (const char* code : {"FIFO", "LIFO", "MAX", "MIN", "ID", "", "CAT", "dcat"}) {
    EXPECT_EQ(CAT_METHOD(code), 0) << code;
  }
}

TEST_F(SellMethodsTest, FundOnlyMethodsAreRefusedOutsideTheFundGroups) {
  struct Case {
    const char* type;
    const char* method;
    int allowed;
  } cases[] = {
      {"S", "SCAT", 0},    {"S", "DCAT", 0},    {"B", "DCAT", 0},
      {"OTHR", "SCAT", 0}, {"XXXX", "SCAT", 0},  // an unknown type is no fund
      {"SF", "DCAT", 1},   {"BF", "SCAT", 1},   {"F", "DCAT", 1},
      {"TFF", "SCAT", 1},  {"S", "FIFO", 1},    {"S", "ID", 1},
      {"XXXX", "LIFO", 1}, {"S", "ZZZ", 1},  // no entry: not fund-only
  };
  for (const Case& c : cases) {
    shown.clear();
    EXPECT_EQ(CHK_METHOD(app, c.type, c.method, recorder()), c.allowed) << c.type << " " << c.method;
    const std::vector<std::string> message =
        c.allowed ? std::vector<std::string>{}
                  : std::vector<std::string>{"This sell method is only valid for Mutual Funds."};
    EXPECT_EQ(shown, message) << c.type << " " << c.method;
  }
  CHK_METHOD(app, "S", "MAX", recorder());
  EXPECT_EQ(app.codes.sell_method.code, "MAX");
}

}  // namespace
}  // namespace quorix
