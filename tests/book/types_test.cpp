#include "book/types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/utf8.h"

namespace quorix {
namespace {

class TypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BLD_SEC_TYPE(app);
    BLD_DIS_TYPE(app);
  }

  // A pick list that records its calls and picks the entry with the given index of the table, or leaves.
  CodePickList picker(int pick, bool sec) {
    return [this, pick, sec](int& mode) {
      Book& a = app;
      ++pick_calls;
      pick_mode = mode;
      if (pick < 0) return mode;
      if (sec) {
        a.codes.sec_type = a.codes.sec_types[pick];
      } else {
        a.codes.dis_type = a.codes.dis_types[pick];
      }
      return 0;
    };
  }

  Book app{"/nonexistent"};
  int pick_calls = 0;
  int pick_mode = -1;
};

struct SecRow {
  int number;
  std::string code;
  std::string description;
  int taxable;
};

const std::vector<SecRow> kExpectedSecTypes = {
    {100, "****", "»»»»»»»» STOCK TYPES «««««««««", 1},
    {101, "S", "Stock", 1},
    {102, "SCS", "Small Company Stock", 1},
    {103, "LCS", "Large Company Stock", 1},
    {104, "FS", "Foreign Stock", 1},
    {105, "GS", "Gold/Mining Stock", 1},
    {200, "****", "»»»»»» STOCK FUND TYPES ««««««", 1},
    {201, "SF", "Stock Fund", 1},
    {202, "INSF", "Income Stock Fund", 1},
    {203, "GRSF", "Growth Stock Fund", 1},
    {204, "LCSF", "Large Company Stock Fund", 1},
    {205, "SCSF", "Small Company Stock Fund", 1},
    {206, "FSF", "Foreign Stock Fund", 1},
    {207, "GLSF", "Global Stock Fund", 1},
    {208, "SIF", "Stock Index Fund", 1},
    {209, "GSF", "Gold/Mining Stock Fund", 1},
    {210, "SECF", "Sector Fund", 1},
    {211, "CLSF", "Closed-End Stock Fund", 1},
    {300, "****", "»»»»»»»»» BOND TYPES «««««««««", 1},
    {301, "B", "Bond", 1},
    {302, "LTB", "Long Term Bond", 1},
    {303, "MTB", "Medium Term Bond", 1},
    {304, "STB", "Short Term Bond", 1},
    {305, "MB", "Tax Free Municipal Bond", 0},
    {306, "BILL", "Treasury Bill", 1},
    {307, "NOTE", "Treasury Note", 1},
    {308, "TB", "Treasury Bond", 1},
    {309, "FAB", "Federal Agency Bond", 1},
    {310, "FOB", "Foreign Bond", 1},
    {311, "CVB", "Convertible Bond", 1},
    {400, "****", "»»»»»»» BOND FUND TYPES ««««««", 1},
    {401, "BF", "Bond Fund", 1},
    {402, "MMF", "Money Market Fund", 1},
    {403, "TMMF", "Tax Free Money Market Fund", 0},
    {404, "LTBF", "Long Term Bond Fund", 1},
    {405, "MTBF", "Medium Term Bond Fund", 1},
    {406, "STBF", "Short Term Bond Fund", 1},
    {407, "TFBF", "Tax Free Bond Fund", 0},
    {408, "TFLF", "Tax Free Long Term Bond Fund", 0},
    {409, "TFMF", "Tax Free Med Term Bond Fund", 0},
    {410, "TFSF", "Tax Free Short Term Bond Fund", 0},
    {411, "BIF", "Bond Index Fund", 1},
    {412, "GBF", "Government Bond Fund", 1},
    {413, "FABF", "Federal Agency Bond Fund", 1},
    {414, "FOBF", "Foreign Bond Fund", 1},
    {415, "GLBF", "Global Bond Fund", 1},
    {416, "HYBF", "High-Yield Bond Fund", 1},
    {417, "CLBF", "Closed-End Bond Fund", 1},
    {418, "CVBF", "Convertible Bond Fund", 1},
    {419, "UNIT", "Unit Trust", 1},
    {500, "****", "»»»»»»»»» OTHER TYPES ««««««««", 1},
    {501, "OTHR", "Other", 1},
    {502, "TFOT", "Tax Free Other", 0},
    {600, "****", "»»»»»» OTHER FUND TYPES ««««««", 1},
    {601, "F", "Mutual Fund", 1},
    {602, "TFF", "Tax Free Mutual Fund", 0},
    {603, "PAF", "Portfolio Allocation Fund", 1},
    {604, "BALF", "Balanced Fund", 1},
};

TEST_F(TypesTest, SecurityTypesAreExactlyTheBuiltInRows) {
  BLD_SEC_TYPE(app);  // a rebuild empties the table first
  const std::vector<SecType>& t = app.codes.sec_types;
  ASSERT_EQ(t.size(), 58u);
  ASSERT_EQ(kExpectedSecTypes.size(), 58u);
  for (size_t i = 0; i < t.size(); ++i) {
    const SecRow& e = kExpectedSecTypes[i];
    SCOPED_TRACE(e.number);
    EXPECT_EQ(t[i].number, e.number);
    EXPECT_EQ(t[i].code, Str<4>(e.code));
    EXPECT_EQ(t[i].description, Str<30>(e.description));
    EXPECT_EQ(t[i].taxable, e.taxable);
    EXPECT_TRUE(t[i].code.fits());
    EXPECT_TRUE(t[i].description.fits());
    const std::u32string shown = from_utf8(t[i].description.str());
    if (t[i].number % 100 == 0) {
      EXPECT_EQ(shown.size(), 30u);
      EXPECT_EQ(shown.front(), U'\u00BB');  // the screen's guillemets
      EXPECT_EQ(shown.back(), U'\u00AB');
    } else {
      EXPECT_LE(shown.size(), 30u);
    }
  }
}

TEST_F(TypesTest, DistributionTypesAreExactlyTheBuiltInRows) {
  BLD_DIS_TYPE(app);
  const std::vector<DisType>& t = app.codes.dis_types;
  ASSERT_EQ(t.size(), 4u);
  const char* expected[][2] = {{"DIV", "Dividend"},
                               {"STCG", "Short Term Capital Gain"},
                               {"LTCG", "Long Term Capital Gain"},
                               {"FEE", "Fee"}};
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].code, Str<4>(expected[i][0]));
    EXPECT_EQ(t[i].description, Str<25>(expected[i][1]));
    EXPECT_TRUE(t[i].description.fits());
  }
}

TEST_F(TypesTest, SecurityTypeLookups) {
  struct Case {
    const char* code;
    int index;  // -1: not found
    const char* description;
    int taxable;
  } cases[] = {
      {"S", 1, "Stock", 1},
      {"S   ", 1, "Stock", 1},  // blank-padded values compare equal
      {"MB", 23, "Tax Free Municipal Bond", 0},
      {"TMMF", 33, "Tax Free Money Market Fund", 0},
      {"BALF", 57, "Balanced Fund", 1},
      {"s", -1, "", 0},  // exact comparison
      {" S", -1, "", 0},
      {"XXXX", -1, "", 0},
      {"****", -1, "", 0},  // a heading is not a type
      {"", -1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    GET_SEC_TYPE(app, "S");  // a current entry to be replaced or cleared
    EXPECT_EQ(GET_SEC_TYPE(app, c.code), c.index);
    if (c.index >= 0) {
      EXPECT_EQ(app.codes.sec_type.number, app.codes.sec_types[c.index].number);
      EXPECT_EQ(app.codes.sec_type.code, app.codes.sec_types[c.index].code);
    } else {
      EXPECT_TRUE(app.codes.sec_type.code.empty());
      EXPECT_EQ(app.codes.sec_type.number, 0);
    }
    EXPECT_EQ(GET_STY_DESC(app, c.code), Str<30>(c.description));
    EXPECT_EQ(TAXABLE(app, c.code), c.taxable);
  }
}

TEST_F(TypesTest, DistributionTypeLookups) {
  EXPECT_EQ(GET_DIS_TYPE(app, "LTCG"), 2);
  EXPECT_EQ(app.codes.dis_type.code, Str<4>("LTCG"));
  EXPECT_EQ(GET_DTY_DESC(app, "FEE"), Str<25>("Fee"));
  EXPECT_EQ(GET_DIS_TYPE(app, "INT"), -1);
  EXPECT_TRUE(app.codes.dis_type.code.empty());
  EXPECT_EQ(GET_DTY_DESC(app, "INT"), Str<25>(""));
}

TEST_F(TypesTest, LookupsOnEmptyTablesFindNothing) {
  app.codes = CodeTables{};
  EXPECT_EQ(GET_SEC_TYPE(app, "S"), -1);
  EXPECT_EQ(TAXABLE(app, "S"), 0);
  EXPECT_EQ(GET_DIS_TYPE(app, "DIV"), -1);
}

TEST(IsFundTest, ByGroup) {
  struct Case {
    int number;
    int fund;
  } cases[] = {{201, 1}, {101, 0}, {450, 1}, {600, 1}, {200, 1}, {699, 1}, {300, 0},
               {311, 0}, {400, 1}, {500, 0}, {599, 0}, {700, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(IS_FUND(c.number), c.fund) << c.number;
}

TEST_F(TypesTest, CheckSecurityTypeOpensThePickListOnlyWhenNeeded) {
  EXPECT_EQ(CHK_SEC_TYPE(app, "GBF", picker(-1, true)), 1);
  EXPECT_EQ(pick_calls, 0);
  EXPECT_EQ(app.codes.sec_type.code, Str<4>("GBF"));

  for (const char* code : {"", "XYZ", "****"}) {
    SCOPED_TRACE(code);
    pick_calls = 0;
    EXPECT_EQ(CHK_SEC_TYPE(app, code, picker(2, true)), 1);
    EXPECT_EQ(pick_calls, 1);
    EXPECT_EQ(pick_mode, kLookupMode);
    EXPECT_EQ(app.codes.sec_type.code, Str<4>("SCS"));  // the caller takes the picked code
  }

  EXPECT_EQ(CHK_SEC_TYPE(app, "XYZ", picker(-1, true)), 0);
  EXPECT_TRUE(app.codes.sec_type.code.empty());
}

TEST_F(TypesTest, CheckDistributionType) {
  EXPECT_EQ(CHK_DIS_TYPE(app, "DIV", picker(-1, false)), 1);
  EXPECT_EQ(pick_calls, 0);
  EXPECT_EQ(CHK_DIS_TYPE(app, "", picker(3, false)), 1);
  EXPECT_EQ(pick_calls, 1);
  EXPECT_EQ(app.codes.dis_type.code, Str<4>("FEE"));
  EXPECT_EQ(CHK_DIS_TYPE(app, "", picker(-1, false)), 0);
  EXPECT_EQ(pick_calls, 2);
}

}  // namespace
}  // namespace quorix
