/*
 * Checks the date, minimum and maximum, file name and entry text helpers against tables of inputs
 * and expected results. The holding-period rule is tested first with the period passed in, then
 * through a Book whose settings supply it. File names are judged and rewritten in one call, so
 * those tests compare the variable afterwards as well as the result. Entry text is left alone, and
 * a refusal comes back as a field name and a message, both compared exactly. A change to a limit
 * or to a message's wording therefore has to be made in these tables too.
 */
#include "book/state/checks.h"

#include <gtest/gtest.h>

#include <string>

#include "data/decimal.h"

namespace quorix {
namespace {

// The last day of the period counts as short term: with 365, a sale 365 days after the purchase is
// short term and one after 366 days is not. With a period of zero or less nothing is, not even a
// sale on the purchase day.
TEST(ShortTermTest, HoldingPeriodBoundary) {
  const Date d = make_date(2024, 3, 1);
  struct Case {
    Date sale;
    int hold_days;
    bool short_term;
  } cases[] = {
      {d, 365, true},    {d + 365, 365, true}, {d + 366, 365, false},   {d, 0, false},
      {d + 1, 0, false}, {d + 1, -5, false},   {d + 30000, 365, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(short_term(d, c.sale, c.hold_days), c.short_term)
        << "sale " << c.sale - d << " H " << c.hold_days;
  }
}

TEST(ShortTermTest, TakesThePeriodFromTheSettings) {
  Book app("/nonexistent");
  const Date d = make_date(2024, 3, 1);
  app.settings.hold_days = 30;
  EXPECT_TRUE(SHORT_TERM(app, d, d + 30));
  EXPECT_FALSE(SHORT_TERM(app, d, d + 31));
  // The same Book is used again, so the new period must take effect on the next call.
  app.settings.hold_days = 0;
  EXPECT_FALSE(SHORT_TERM(app, d, d));
}

TEST(ChecksTest, DateBoundsAndMinMax) {
  EXPECT_EQ(MIN_DATE(), make_date(1801, 1, 1));
  EXPECT_EQ(MAX_DATE(), make_date(2099, 12, 31));
  EXPECT_EQ(MIN_VAL(5.0, 5.0), 5.0);
  EXPECT_EQ(MAX_VAL(5.0, 5.0), 5.0);
  EXPECT_EQ(MIN_VAL(-1.5, 2.0), -1.5);
  EXPECT_EQ(MAX_VAL(-1.5, 2.0), 2.0);
  // The two values differ by one in the fourth decimal, so a comparison that rounded to cents
  // would see them as equal.
  EXPECT_EQ(MIN_VAL(*Shares::parse("10.0001"), *Shares::parse("10.0002")), *Shares::parse("10.0001"));
  EXPECT_EQ(MAX_VAL(*Money::parse("-3.00"), *Money::parse("-2.99")), *Money::parse("-2.99"));
}

// A name may have up to 8 characters and an extension up to 3. Leading blanks move to the end, so
// the length stays the same: "  REPORT" becomes "REPORT  ".
TEST(ValidFnameTest, AcceptsAndRejectsAndShiftsInPlace) {
  struct Case {
    std::string name;
    bool ok;
    std::string after;  // the variable afterwards
  } cases[] = {
      {"C:\\DATA\\REPORT.TXT", 1, "C:\\DATA\\REPORT.TXT"},
      {"A:", 1, "A:"},
      {"DIR.EXT\\FILE", 1, "DIR.EXT\\FILE"},
      {"  REPORT", 1, "REPORT  "},
      {"  REPORT.TXT   ", 1, "REPORT.TXT     "},
      {"c:report", 1, "c:report"},
      {"A:12345678", 1, "A:12345678"},  // the drive is not part of the name
      {"12345678.123", 1, "12345678.123"},
      {"MY FILE.T X", 1, "MY FILE.T X"},  // inner blanks are characters
      {"A.B\\C.D", 1, "A.B\\C.D"},        // one dot per component
      {".TXT", 1, ".TXT"},
      {"\u00C4\u00D6\u00DC12345.\u00E9", 1, "\u00C4\u00D6\u00DC12345.\u00E9"},  // characters, not bytes
      {"1:REPORT", 0, "1:REPORT"},
      {"REPORT.TEXT", 0, "REPORT.TEXT"},
      {"LONGNAME9.TXT", 0, "LONGNAME9.TXT"},
      {"A:123456789", 0, "A:123456789"},
      {"DIR\\123456789", 0, "DIR\\123456789"},
      {"A.B.C", 0, "A.B.C"},
      {"AB:C", 0, "AB:C"},
      {" A:X", 1, "A:X "},  // the drive is looked for after the shift
      {"   ", 0, "   "},
      {"", 0, ""},
      {"  LONGNAME9", 0, "LONGNAME9  "},  // shifted whatever the result
      {"C:\\A:B", 0, "C:\\A:B"},
      {"REP*RT", 0, "REP*RT"},
      {"A/B", 0, "A/B"},
      {"F'", 0, "F'"},
      {"F\"", 0, "F\""},
      {"[F]", 0, "[F]"},
      {"F|G", 0, "F|G"},
      {"<F>", 0, "<F>"},
      {"F+G=H", 0, "F+G=H"},
      {"F;G", 0, "F;G"},
      {"F,G", 0, "F,G"},
      {"F?", 0, "F?"},
      {"{F}", 0, "{F}"},
  };
  for (const Case& c : cases) {
    // The call changes its argument, so it gets a copy and the table keeps the input for the
    // failure message.
    std::string name = c.name;
    EXPECT_EQ(VALID_FNAME(name), c.ok) << '"' << c.name << '"';
    EXPECT_EQ(name, c.after) << '"' << c.name << '"';
  }
}

TEST(ValidFnameTest, TextFieldLosesLeadingBlanks) {
  Str<12> name("   OUT.PRN");
  EXPECT_TRUE(VALID_FNAME(name));
  EXPECT_EQ(name, Str<12>("OUT.PRN"));
}

// A text from elsewhere is refused unless a text field of its width could have been typed full of it.
TEST(EntryTextCheck, TakesWhatTheFieldTakes) {
  using namespace std::string_literals;
  const struct {
    // A std::string can hold a NUL in the middle; the s suffix keeps all four characters of that
    // case, where a plain literal would end at "AB".
    std::string text;
    // Counted in characters, not bytes: three two-byte letters fit a width of 3.
    size_t width;
    const char* refusal;  // "" when taken
  } cases[] = {
      {"", 5, ""},
      {"ACME", 5, ""},
      {"Caf\xC3\xA9 \xC3\x9F \xE2\x95\x90 \xEF\xBF\xBD", 10, ""},  // a replacement character is a character
      {"ACME12", 5, "longer than 5 characters"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, ""},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, "longer than 3 characters"},
      {"AB\0C"s, 5, "holds the control character \\x00"},
      {"a\x1B[31m", 20, "holds the control character \\x1B"},
      {"del\x7F", 20, "holds the control character \\x7F"},
      {"\xC2\x85next", 20, "holds the control character \\u0085"},
      {"caf\xE9", 20, "is not UTF-8 text: \"caf\\xE9\""},
      {"\xED\xA0\x80", 20, "is not UTF-8 text: \"\\xED\\xA0\\x80\""},
      {"\xE4\xB8\xAD", 20, "holds U+4E2D, which is not one column wide"},
      {"e\xCC\x81", 20, "holds U+0301, which is not one column wide"},
      {"zero\xE2\x80\x8Bwidth", 20, "holds U+200B, which is not one column wide"},
  };
  for (const auto& c : cases) {
    const Verdict v = check_entry_text("notes", c.text, c.width);
    if (*c.refusal == '\0') {
      // The message is read only when the expectation fails, which is when v holds a refusal.
      EXPECT_FALSE(v) << c.text << ": " << v->message;
      continue;
    }
    // Stops the test here if nothing was refused, as the next lines dereference v.
    ASSERT_TRUE(v) << c.refusal;
    EXPECT_EQ(v->field, "notes");
    EXPECT_EQ(v->message, c.refusal);
  }
}

}  // namespace
}  // namespace quorix
