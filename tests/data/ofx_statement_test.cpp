// The statement reader: both versions of the format give the same plain values, and a file the parser
// stops in is refused whole, with nothing printed.
#include "data/ofx_statement.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quorix::test {
namespace {

// Reads sample statements and flattens each into lines of text, so that one comparison covers its
// accounts, securities, transactions and positions. The SGML sample is held against a written-out
// list, and the XML one against the SGML reading. Files that must be refused are compared by their
// exact error text, and the number formatting and the check of a file's beginning are called
// directly.
const std::filesystem::path kDir = QUORIX_OFX_DIR;

// A transaction as one line, so that a table of them can be compared at a glance.
std::string line_of(const OfxTransaction& t) {
  // Each value is printed even when empty, so one that turns up where none belongs changes the
  // line. A kind without an income leaves two spaces after its name, as in "B1 BUYSTOCK  ", and a
  // transaction without a split ends in "r=/".
  return t.fitid + " " + ofx_tx_name(t.kind) + " " + ofx_income_name(t.income) + " " +
         std::to_string(t.date) + " " + t.security + " u=" + t.units + " p=" + t.unit_price +
         " t=" + t.total + " c=" + t.commission + " f=" + t.fees + " r=" + t.numerator + "/" + t.denominator;
}

std::vector<std::string> lines_of(const OfxStatement& st) {
  std::vector<std::string> lines;
  for (const OfxAccount& a : st.accounts) {
    lines.push_back("account " + a.id + " broker " + a.broker_id + " number " + a.number + " as of " +
                    std::to_string(a.as_of));
  }
  for (const OfxSecurity& s : st.securities) {
    // The kind is printed as its number, so reordering OfxSecurityKind changes the expected lines:
    // 1 for the stock, 2 for the fund.
    lines.push_back("security " + s.id + " " + s.id_type + " " + s.name + " " + s.ticker + " kind " +
                    std::to_string(static_cast<int>(s.kind)));
  }
  for (const OfxTransaction& t : st.transactions) lines.push_back(line_of(t));
  for (const OfxPosition& p : st.positions) lines.push_back("position " + p.security + " " + p.units);
  return lines;
}

TEST(OfxStatement, AnSgmlStatementIsReadIntoItsValues) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const OfxRead r = read_ofx(kDir / "history.ofx");
  // Both captures are ended before the first ASSERT: it may leave the test, and googletest allows
  // only one capture of a stream at a time.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(r.statement) << r.error;
  const OfxStatement& st = *r.statement;
  // Order counts too: security 222222222 is expected before 111111111, so the list is not sorted
  // by id. Signs are seen from the account: B1 costs 100 * 10.25 + 4.95 + 0.05 = 1030 and has the
  // total -1030, while S1 has -40 units and brings in 40 * 12 - 5 = 475.
  const std::vector<std::string> want = {
      "account example.com 12345 broker example.com number 12345 as of " +
          std::to_string(make_date(2024, 6, 30)),
      "security 222222222 CUSIP Example Total Market Index Fund EXFND kind 2",
      "security 111111111 CUSIP Acme Widgets & Co ACME kind 1",
      "B1 BUYSTOCK  " + std::to_string(make_date(2024, 1, 5)) +
          " 111111111 u=100 p=10.25 t=-1030 c=4.95 f=0.05 r=/",
      "B2 BUYMF  " + std::to_string(make_date(2024, 1, 10)) + " 222222222 u=50 p=20 t=-1000 c= f= r=/",
      "S1 SELLSTOCK  " + std::to_string(make_date(2024, 3, 1)) + " 111111111 u=-40 p=12 t=475 c=5 f= r=/",
      "D1 INCOME DIV " + std::to_string(make_date(2024, 3, 15)) + " 111111111 u= p= t=12.5 c= f= r=/",
      "R1 REINVEST CGLONG " + std::to_string(make_date(2024, 3, 20)) + " 222222222 u=1 p=20 t=-20 c= f= r=/",
      "D2 INCOME CGSHORT " + std::to_string(make_date(2024, 3, 21)) + " 222222222 u= p= t=7.5 c= f= r=/",
      "P1 SPLIT  " + std::to_string(make_date(2024, 4, 1)) + " 111111111 u= p= t= c= f= r=2/1",
      "M1 MARGININTEREST  " + std::to_string(make_date(2024, 4, 10)) + "  u= p= t=-3 c= f= r=/",
      "I1 INCOME INTEREST " + std::to_string(make_date(2024, 4, 15)) + " 222222222 u= p= t=3 c= f= r=/",
      "T1 TRANSFER  " + std::to_string(make_date(2024, 4, 20)) + " 111111111 u=10 p= t= c= f= r=/",
      "position 111111111 120",
      "position 222222222 51",
  };
  EXPECT_EQ(lines_of(st), want);
}

// The XML version of the same statement (one trade with a time and its zone) reads the same.
TEST(OfxStatement, AnXmlStatementReadsAsItsSgmlTwin) {
  const OfxRead sgml = read_ofx(kDir / "history.ofx");
  const OfxRead xml = read_ofx(kDir / "history-v2.qfx");
  ASSERT_TRUE(sgml.statement) << sgml.error;
  ASSERT_TRUE(xml.statement) << xml.error;
  // A mistake made in both readings would pass here; the written-out list in the test above is
  // what rules it out for the SGML side.
  EXPECT_EQ(lines_of(*xml.statement), lines_of(*sgml.statement));
}

TEST(OfxStatement, AFileThatIsNotAWholeStatementIsRefusedWithItsReason) {
  TempDir dir;
  write_file(dir / "notes.ofx", "kind,symbol\nbuy,ACME\n");
  write_file(dir / "empty.ofx", "");
  // This one begins as an OFX file should but holds only a sign-on, so it must fail for want of an
  // account, not for its beginning.
  write_file(dir / "signon.ofx",
             "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0"
             "<SEVERITY>INFO</STATUS><DTSERVER>20240101<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1></OFX>\n");
  // Errors name the file alone, except for one that cannot be opened, which gives the whole path.
  // The file missing.ofx is deliberately not created.
  struct Case {
    std::filesystem::path file;
    std::string error;
  } cases[] = {
      {kDir / "malformed.ofx",
       "malformed.ofx cannot be read as an OFX statement: \"INVSELL\" not finished but containing element "
       "ended"},
      {dir / "notes.ofx", "notes.ofx is not an OFX file (it begins with neither OFXHEADER nor <?OFX)"},
      {dir / "empty.ofx", "empty.ofx is not an OFX file (it begins with neither OFXHEADER nor <?OFX)"},
      {dir / "signon.ofx", "signon.ofx holds no statement of an account"},
      {dir / "missing.ofx", "cannot read " + (dir / "missing.ofx").string()},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const OfxRead r = read_ofx(c.file);
    // The captures end before the checks, so that a failure's own message is printed and not
    // swallowed, and the next case can start new ones.
    const std::string printed =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_FALSE(r.statement) << c.file;
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(printed, "") << c.file;
  }
}

TEST(OfxStatement, NumbersAndBeginningsAreRecognised) {
  // The text has no exponent, no trailing zeros and no minus sign on zero, and 0.1 does not show
  // its inexact binary value.
  const std::pair<double, const char*> numbers[] = {
      {10.25, "10.25"},
      {0.1, "0.1"},
      {-40, "-40"},
      {1234567.1234, "1234567.1234"},
      {1.12345, "1.12345"},
      {-0.0, "0"},
      {1e15, "1000000000000000"},
  };
  for (const auto& [v, text] : numbers) EXPECT_EQ(ofx_decimal_text(v), text) << v;
  // A byte order mark and blank lines may come before the header. An XML declaration alone is not
  // enough: the OFX instruction must follow it.
  EXPECT_TRUE(looks_like_ofx("\xEF\xBB\xBF\r\nOFXHEADER:100\n"));
  EXPECT_TRUE(looks_like_ofx("<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>"));
  EXPECT_FALSE(looks_like_ofx("<?xml version=\"1.0\"?>\n<html>"));
  EXPECT_FALSE(looks_like_ofx("kind,symbol\n"));
}

}  // namespace
}  // namespace quorix::test
