/*
 * Checks the in-memory tables of security and distribution types and the lookups over them. A
 * lookup returns the index of a code and also makes that entry the book's current type, or returns
 * -1 and clears the current type. The check functions build on this: a code that is found passes
 * at once, anything else opens a pick list whose choice becomes the current type. The tables have
 * to be built before any lookup, which SetUp does for each test.
 */
#include "book/state/types.h"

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
      // Handing the mode back unchanged stands for leaving the list without a choice; 0 says that
      // an entry was picked. The pick itself travels through the current type in the book's code
      // tables, not through the return value.
      if (pick < 0) return mode;
      if (sec) {
        a.codes.sec_type = a.codes.sec_types[pick];
      } else {
        a.codes.dis_type = a.codes.dis_types[pick];
      }
      return 0;
    };
  }

  // The folder need not exist, because these tests touch only the code tables in memory.
  Book app{"/nonexistent"};
  int pick_calls = 0;
  int pick_mode = -1;
};

// What the type list shows: the six groups in order, each opened by its heading, and every code found as
// itself (no two alike, none cut to fit).
TEST_F(TypesTest, SecurityTypesComeInTheirGroupsEachAfterItsHeading) {
  BLD_SEC_TYPE(app);  // a rebuild starts from an empty table
  const std::vector<SecType>& t = app.codes.sec_types;
  std::vector<std::string> headings;
  std::vector<int> types_per_group;
  for (size_t i = 0; i < t.size(); ++i) {
    SCOPED_TRACE(t[i].number);
    EXPECT_TRUE(t[i].code.fits());
    EXPECT_TRUE(t[i].description.fits());
    EXPECT_FALSE(t[i].description.empty());
    if (t[i].code == Str<4>("****")) {
      // A heading's number is 100 times its place: the first is met with no headings collected and
      // must be 100, the sixth 600.
      EXPECT_EQ(t[i].number, 100 * static_cast<int>(headings.size() + 1));
      // The name between the screen's guillemets, 30 characters in all.
      const std::u32string shown = from_utf8(t[i].description.str());
      // Counted in code points, since each guillemet takes two bytes in UTF-8 and a byte count
      // would come out higher.
      EXPECT_EQ(shown.size(), 30u);
      EXPECT_EQ(shown.front(), U'\u00BB');
      EXPECT_EQ(shown.back(), U'\u00AB');
      const size_t from = shown.find_first_not_of(U"\u00BB "), to = shown.find_last_not_of(U"\u00AB ");
      headings.push_back(to_utf8(shown.substr(from, to - from + 1)));
      types_per_group.push_back(0);
    } else {
      // The table must open with a heading. This has to stop the test, because the lines below
      // read the entry before this one and the last group's counter.
      ASSERT_FALSE(headings.empty());
      // Integer division gives the group: 201 / 100 = 2, so it must follow the second heading.
      EXPECT_EQ(t[i].number / 100, static_cast<int>(headings.size()));  // in its own group
      EXPECT_GT(t[i].number, t[i - 1].number);
      // The lookup must lead back to this very index; an earlier entry with the same code would be
      // found instead.
      EXPECT_EQ(GET_SEC_TYPE(app, t[i].code), static_cast<int>(i)) << t[i].code.str();
      ++types_per_group.back();
    }
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"STOCK TYPES", "STOCK FUND TYPES", "BOND TYPES",
                                                "BOND FUND TYPES", "OTHER TYPES", "OTHER FUND TYPES"}));
  for (int n : types_per_group) EXPECT_GT(n, 0);
}

TEST_F(TypesTest, DistributionTypesAreTheFourCodesOfTheLogs) {
  BLD_DIS_TYPE(app);
  std::vector<std::string> codes;
  for (const DisType& d : app.codes.dis_types) {
    codes.push_back(d.code.str());
    EXPECT_TRUE(d.description.fits()) << d.code.str();
    EXPECT_FALSE(d.description.empty()) << d.code.str();
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"DIV", "STCG", "LTCG", "FEE"}));
}

TEST_F(TypesTest, SecurityTypeLookups) {
  struct Case {
    const char* code;
    const char* description;  // "": not found
    bool taxable;
  } cases[] = {
      {"S", "Stock", 1},
      {"S   ", "Stock", 1},  // blank-padded values compare equal
      {"MB", "Tax Free Municipal Bond", 0},
      {"TMMF", "Tax Free Money Market Fund", 0},
      {"GBF", "Government Bond Fund", 1},
      {"BALF", "Balanced Fund", 1},
      {"s", "", 0},  // exact comparison
      {" S", "", 0},
      {"XXXX", "", 0},
      {"****", "", 0},  // a heading is not a type
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    GET_SEC_TYPE(app, "S");  // a current entry to be replaced or cleared
    const int index = GET_SEC_TYPE(app, c.code);
    if (*c.description) {
      ASSERT_GE(index, 0);
      EXPECT_EQ(app.codes.sec_types[index].code, Str<4>(c.code));
      EXPECT_EQ(app.codes.sec_type.number, app.codes.sec_types[index].number);
      EXPECT_EQ(app.codes.sec_type.code, app.codes.sec_types[index].code);
    } else {
      EXPECT_EQ(index, -1);
      EXPECT_TRUE(app.codes.sec_type.code.empty());
      EXPECT_EQ(app.codes.sec_type.number, 0);
    }
    EXPECT_EQ(GET_STY_DESC(app, c.code), Str<30>(c.description));
    // A code that is not found counts as not taxable, so false alone does not tell a tax free type
    // from an unknown one.
    EXPECT_EQ(TAXABLE(app, c.code), c.taxable);
  }
}

TEST_F(TypesTest, DistributionTypeLookups) {
  // Index 2 follows from the table order DIV, STCG, LTCG, FEE.
  EXPECT_EQ(GET_DIS_TYPE(app, "LTCG"), 2);
  EXPECT_EQ(app.codes.dis_type.code, Str<4>("LTCG"));
  EXPECT_EQ(GET_DTY_DESC(app, "FEE"), Str<25>("Fee"));
  EXPECT_EQ(GET_DIS_TYPE(app, "INT"), -1);
  EXPECT_TRUE(app.codes.dis_type.code.empty());
  EXPECT_EQ(GET_DTY_DESC(app, "INT"), Str<25>(""));
}

TEST_F(TypesTest, LookupsOnEmptyTablesFindNothing) {
  // Throws away the tables that SetUp built.
  app.codes = CodeTables{};
  EXPECT_EQ(GET_SEC_TYPE(app, "S"), -1);
  EXPECT_FALSE(TAXABLE(app, "S"));
  EXPECT_EQ(GET_DIS_TYPE(app, "DIV"), -1);
}

TEST(IsFundTest, ByGroup) {
  // Funds are the groups 200, 400 and 600, each running to its 99. An even hundreds digit is not
  // enough: 0, the number of a cleared current type, must not count as a fund.
  struct Case {
    int number;
    bool fund;
  } cases[] = {{201, 1}, {101, 0}, {450, 1}, {600, 1}, {200, 1}, {699, 1}, {300, 0},
               {311, 0}, {400, 1}, {500, 0}, {599, 0}, {700, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(IS_FUND(c.number), c.fund) << c.number;
}

TEST_F(TypesTest, CheckSecurityTypeOpensThePickListOnlyWhenNeeded) {
  // This picker would leave without a choice, so success shows that the known code was accepted
  // without it.
  EXPECT_TRUE(CHK_SEC_TYPE(app, "GBF", picker(-1, true)));
  EXPECT_EQ(pick_calls, 0);
  EXPECT_EQ(app.codes.sec_type.code, Str<4>("GBF"));

  for (const char* code : {"", "XYZ", "****"}) {
    SCOPED_TRACE(code);
    // Reset for each code, so that the count of 1 belongs to this call alone.
    pick_calls = 0;
    EXPECT_TRUE(CHK_SEC_TYPE(app, code, picker(2, true)));
    EXPECT_EQ(pick_calls, 1);
    EXPECT_EQ(pick_mode, kLookupMode);
    EXPECT_EQ(app.codes.sec_type.code, app.codes.sec_types[2].code);  // the caller takes the picked code
  }

  // Leaving the list fails the check, and the current type stays cleared by the failed lookup.
  EXPECT_FALSE(CHK_SEC_TYPE(app, "XYZ", picker(-1, true)));
  EXPECT_TRUE(app.codes.sec_type.code.empty());
}

TEST_F(TypesTest, CheckDistributionType) {
  EXPECT_TRUE(CHK_DIS_TYPE(app, "DIV", picker(-1, false)));
  EXPECT_EQ(pick_calls, 0);
  EXPECT_TRUE(CHK_DIS_TYPE(app, "", picker(3, false)));
  EXPECT_EQ(pick_calls, 1);
  EXPECT_EQ(app.codes.dis_type.code, Str<4>("FEE"));
  EXPECT_FALSE(CHK_DIS_TYPE(app, "", picker(-1, false)));
  // The counter is not reset here: the second call has to raise it from 1 to 2.
  EXPECT_EQ(pick_calls, 2);
}

}  // namespace
}  // namespace quorix
