// Text from outside: the import takes in a text column what the form's field takes, check finds in an old
// folder the texts no form could have typed, and a terminal sees a record's control characters as escapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "book/state/book.h"
#include "book/state/open_files.h"
#include "cli_fixture.h"

namespace quorix::test {
namespace {

using namespace std::string_literals;

// The line with the empty fields that make it as long as the header.
std::string full_line(const std::string& line) {
  const std::string header = with_header("");
  const size_t want = static_cast<size_t>(std::count(header.begin(), header.end(), ','));
  size_t commas = 0;
  bool quoted = false;
  for (const char ch : line) {
    if (ch == '"') quoted = !quoted;
    if (ch == ',' && !quoted) ++commas;
  }
  return line + std::string(want > commas ? want - commas : 0, ',');
}

class Text : public CliFixture {
 protected:
  void SetUp() override {
    clock = [] { return make_date(2025, 6, 1); };
    const Ran r = import_text(with_header(kBrokerAndStock));
    ASSERT_EQ(r.code, 0) << r.err;
  }

  // Records that an import before this rule could store, written past the checks.
  void store_old_records() {
    Book book(dir.path());
    open_data(book);
    SecRec s;
    s.SYMBOL = Str<5>("AB\0C"s);
    s.NAME = "Bad\x1B[2J Co";
    s.BROKER = "Main Street, Inc.";
    s.TYPE = "S";
    s.IRA = "N";
    s.SELL_METHOD = "FIFO";
    s.OPN_SHARES = Shares::whole(1);
    book.SEC = s;
    ASSERT_EQ(book.data().sec.add(), Rc::kOk);
    book.OPN = OpnRec{};
    book.OPN.SYMBOL = s.SYMBOL;
    book.OPN.DATE = make_date(2024, 5, 5);
    book.OPN.SHARES = Shares::whole(1);
    book.OPN.NOTES = "caf\xE9";  // Latin-1, not UTF-8
    ASSERT_EQ(book.data().opn.add(), Rc::kOk);
    CLOSE_FILES(book);
  }
};

// Each text a form's field cannot take refuses its line, and the files stay as they were.
TEST_F(Text, TheImportRefusesWhatNoFormTakes) {
  const struct {
    const char* name;
    std::string line;
    const char* says;
  } cases[] = {
      {"NulInSymbol", "buy,AC\0ME,2024-01-05,1,1"s, "column symbol: holds the control character \\x00"},
      {"EscapeInNotes", "buy,ACME,2024-01-05,1,1,,,a\x1B[31mred",
       "column notes: holds the control character \\x1B"},
      {"TabInsideName", "broker,,,,,,,,Tab\tBroker", "column name: holds the control character \\t"},
      {"C1InName",
       "security,NEW,,,,,,,New\xC2\x9B"
       "2J,S,FIFO,\"Main Street, Inc.\",N",
       "column name: holds the control character \\u009B"},
      {"Latin1Broker", "broker,,,,,,,,Caf\xE9", "column name: is not UTF-8 text: \"Caf\\xE9\""},
      {"WideCharacter", "buy,ACME,2024-01-05,1,1,,,\xE6\xA0\xAA", "column notes: holds U+682A"},
      {"CombiningMark", "buy,ACME,2024-01-05,1,1,,,e\xCC\x81", "column notes: holds U+0301"},
      {"TooLongInCharacters",
       "buy,ACME,2024-01-05,1,1,,,\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "column notes: longer than 20 characters"},
  };
  for (const auto& c : cases) {
    const auto before = snapshot();
    const Ran r = import_text(with_header(full_line(c.line) + "\n"));
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_NE(r.err.find("line 2, " + std::string(c.says)), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << c.name << ": a control character on stderr";
    EXPECT_TRUE(snapshot() == before) << c.name << ": the files changed";
  }
}

// What a form's field accepts, the import accepts: capitals where the field makes them, any character of one
// column elsewhere.
TEST_F(Text, TheImportTakesWhatTheFormsTakeWithTheirCapitals) {
  const Ran r = import_text(
      with_header("security,n\xC3\xa9w,,,,,,,Caf\xC3\xA9 \xC3\xBF Co,s,fifo,\"Main Street, Inc.\",N,,,,,,,\n"
                  "buy,acme,2024-01-05,1,1,,,\xC3\x9F and \xC2\xB5 stay,,,,,,,,,,,,\n"
                  "distribution,acme,2024-02-01,,,1,,,,,,,,,div,,,,,\n"));
  ASSERT_EQ(r.code, 0) << r.err;
  Book book(dir.path());
  open_data(book);
  SecRec key;
  key.SYMBOL = "N\xC3\x89W";
  const Found<SecRec> added = book.data().sec.find(key);
  ASSERT_TRUE(added) << "the symbol was not made capitals";
  EXPECT_EQ(added.record.NAME.str(), "Caf\xC3\xA9 \xC3\xBF Co") << "the name has no capitals made";
  EXPECT_EQ(added.record.TYPE.str(), "S");
  EXPECT_EQ(added.record.SELL_METHOD.str(), "FIFO");
  std::string notes;
  book.data().opn.scan([&](const OpnRec& l, int64_t) {
    notes = l.NOTES.str();
    return true;
  });
  EXPECT_EQ(notes, "\xC3\x9F and \xC2\xB5 stay");
  CLOSE_FILES(book);
}

TEST_F(Text, MessagesQuoteInputWithItsControlCharactersVisible) {
  const Ran kind = import_text(with_header(full_line("\x1B]0;pwned\x07,ACME") + "\n"));
  EXPECT_NE(kind.err.find("unknown kind \"\\x1B]0;pwned\\x07\""), std::string::npos) << kind.err;
  const Ran column = import_text("kind,col\x1B[1m\nbuy\n");
  EXPECT_NE(column.err.find("column col\\x1B[1m: unknown column"), std::string::npos) << column.err;
  const Ran command = run({"rep\x1Bort"});
  EXPECT_NE(command.err.find("unknown command \"rep\\x1Bort\""), std::string::npos) << command.err;
  for (const Ran& r : {kind, column, command}) EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
}

TEST_F(Text, CheckFindsTheTextsOfAnOldFolderThatNoFormTakes) {
  store_old_records();
  const Ran r = run({"check"});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("PROBLEM: SECURITY record 3 (\"AB\\x00C\"): SYMBOL holds the control character \\x00"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("NAME holds the control character \\x1B"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PROBLEM: OPEN record 1 (\"AB\\x00C\"): NOTES is not UTF-8 text: \"caf\\xE9\""),
            std::string::npos)
      << r.out;
  // The lot and its security agree on the key with the NUL in it.
  EXPECT_EQ(r.out.find("has no security"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(r.out.find('\0'), std::string::npos);
}

// The CSV file keeps the data; a terminal sees its control characters as escapes, and the report's own line
// ends and form feeds stay.
TEST_F(Text, ExportAndReportShowControlCharactersOnATerminalOnly) {
  store_old_records();
  const Ran raw = export_kind("securities");
  EXPECT_NE(raw.out.find("Bad\x1B[2J Co"), std::string::npos) << "the CSV lost the data";
  out_is_terminal = true;
  const Ran shown = export_kind("securities");
  EXPECT_NE(shown.out.find("AB\\x00C,"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Bad\\x1B[2J Co"), std::string::npos) << shown.out;
  const std::filesystem::path file = files / "secs.csv";
  ASSERT_EQ(run({"export", "securities", "--output", file.string()}).code, 0);
  EXPECT_EQ(read_file(file), raw.out) << "a file written while the terminal is standard output";

  const Ran report = run({"report", "broker"});
  ASSERT_EQ(report.code, 0) << report.err;
  EXPECT_NE(report.out.find("Bad\\x1B[2J Co"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("\r\n"), std::string::npos);
  EXPECT_NE(report.out.find("End of Report"), std::string::npos);
  for (const Ran& r : {shown, report}) {
    for (char c : r.out) {
      const bool allowed = c == '\n' || c == '\r' || c == '\f';
      EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || allowed) << "raw control " << int(c);
    }
  }
  out_is_terminal = false;
  EXPECT_NE(run({"report", "broker"}).out.find("Bad\x1B[2J Co"), std::string::npos);
}

}  // namespace
}  // namespace quorix::test
