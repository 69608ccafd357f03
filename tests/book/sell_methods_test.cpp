#include "book/state/sell_methods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/state/types.h"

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

// The fund-only methods are the two category methods; every method is found as itself (no two alike) and its
// description fits the list's column.
TEST_F(SellMethodsTest, OnlyTheCategoryMethodsAreForFundsAlone) {
  app.codes.sell_methods.push_back(SellMethod{"XX", "left over", false});
  BLD_SEL_METH(app);  // a rebuild starts from an empty table
  EXPECT_EQ(GET_SEL_METH(app, "XX"), -1);
  std::vector<std::string> fund_only;
  const std::vector<SellMethod>& t = app.codes.sell_methods;
  for (size_t i = 0; i < t.size(); ++i) {
    const std::string code = t[i].code.str();
    EXPECT_EQ(GET_SEL_METH(app, t[i].code), static_cast<int>(i)) << code;
    EXPECT_TRUE(t[i].description.fits()) << code;
    EXPECT_FALSE(t[i].description.empty()) << code;
    EXPECT_EQ(t[i].fund_only, CAT_METHOD(t[i].code)) << code;
    if (t[i].fund_only) fund_only.push_back(code);
  }
  EXPECT_EQ(fund_only, (std::vector<std::string>{"SCAT", "DCAT"}));
}

TEST_F(SellMethodsTest, LookupsLeaveTheEntryFoundOrClearIt) {
  EXPECT_GE(GET_SEL_METH(app, "DCAT"), 0);
  EXPECT_EQ(app.codes.sell_method.description, "Double Category");
  EXPECT_TRUE(app.codes.sell_method.fund_only);

  EXPECT_EQ(GET_SEL_METH(app, "FIF"), -1);
  EXPECT_TRUE(app.codes.sell_method.code.empty());
  EXPECT_TRUE(app.codes.sell_method.description.empty());
  EXPECT_FALSE(app.codes.sell_method.fund_only);

  EXPECT_EQ(GET_SMT_DESC(app, "ID"), "Identify");
  EXPECT_EQ(GET_SMT_DESC(app, ""), "");
  EXPECT_EQ(GET_SMT_DESC(app, "dcat"), "");
}

TEST_F(SellMethodsTest, CategoryMethodsAreScatAndDcat) {
  for (const char* code : {"SCAT", "DCAT"}) EXPECT_TRUE(CAT_METHOD(code)) << code;
  for (const char* code : {"FIFO", "LIFO", "MAX", "MIN", "ID", "", "CAT", "dcat"}) {
    EXPECT_FALSE(CAT_METHOD(code)) << code;
  }
}

// Each stored code names its method and back; a code in small letters, cut short or behind a blank names
// none.
TEST_F(SellMethodsTest, AStoredCodeNamesItsMethod) {
  for (const SellMethodInfo& m : kSellMethodTable) {
    EXPECT_EQ(sell_method_kind(Str<4>(m.code)), m.kind) << m.code;
    EXPECT_EQ(method_code(m.kind).view(), m.code);
    EXPECT_TRUE(is_method(Str<4>(m.code), m.kind)) << m.code;
  }
  for (const char* code : {"", "fifo", "FIF", "DCA", "IDX", "XX"}) {
    EXPECT_EQ(sell_method_kind(code), std::nullopt) << code;
  }
  EXPECT_FALSE(is_method("SCAT", SellMethodKind::kDcat));
  EXPECT_EQ(sell_method_kind(" ID"), std::nullopt);
}

TEST_F(SellMethodsTest, FundOnlyMethodsAreRefusedOutsideTheFundGroups) {
  struct Case {
    const char* type;
    const char* method;
    bool allowed;
  } cases[] = {
      {"S", "SCAT", false},    {"S", "DCAT", false},    {"B", "DCAT", false},
      {"OTHR", "SCAT", false}, {"XXXX", "SCAT", false},  // an unknown type is no fund
      {"SF", "DCAT", true},    {"BF", "SCAT", true},    {"F", "DCAT", true},
      {"TFF", "SCAT", true},   {"S", "FIFO", true},     {"S", "ID", true},
      {"XXXX", "LIFO", true},  {"S", "ZZZ", true},  // no entry: not fund-only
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

// A category method stays once a sale was made under it; for "DCAT" a sale from either category counts (the
// short-term average alone takes the pool away from the lots' own amounts).
TEST_F(SellMethodsTest, ACategoryMethodStaysOnceEitherCategoryHasHadASale) {
  const struct {
    const char* filed;
    int sold_flag;
    const char* wanted;
    bool refused;
  } cases[] = {
      {"DCAT", 0, "FIFO", false}, {"DCAT", 1, "MIN", true},   {"DCAT", 2, "MAX", true},
      {"DCAT", 3, "SCAT", true},  {"DCAT", 1, "DCAT", false}, {"SCAT", 0, "LIFO", false},
      {"SCAT", 3, "FIFO", true},  {"FIFO", 3, "SCAT", false},
  };
  for (const auto& c : cases) {
    SecRec s;
    s.SELL_METHOD = c.filed;
    s.DCAT_SEL_FLG = c.sold_flag;
    const Verdict v = check_method_change(s, Str<4>(c.wanted));
    EXPECT_EQ(v.has_value(), c.refused) << c.filed << " " << c.sold_flag << " to " << c.wanted;
    if (v) {
      EXPECT_EQ(v->field, "method");
      EXPECT_EQ(v->message, "Can't change sell method from category method.");
    }
  }
}

}  // namespace
}  // namespace quorix
