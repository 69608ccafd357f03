#include "book/reports/report_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "book/reports/report_jobs.h"
#include "support/as_other_user.h"
#include "support/golden_text.h"
#include "support/temp_dir.h"

namespace quorix::test {
namespace {

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_all(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> lines(int n, const std::string& text) {
  return std::vector<std::string>(static_cast<size_t>(n), text);
}

class ReportPrinterTest : public ::testing::Test {
 protected:
  ReportPrinterTest() : book(dir.path()) {
    book.settings.lines_per_page = 50;
    book.settings.line_draw = false;
  }
  // A two-line header naming its page.
  void header(ReportPrinter& p) {
    p.set_header([](int page) {
      return std::vector<std::string>{"xHeader page " + std::to_string(page), "--"};
    });
  }

  TempDir dir;
  Book book;
};

TEST_F(ReportPrinterTest, SeparatorAndClosingLines) {
  struct Case {
    char draw;
    int kind;
    std::string line;
  };
  std::string closing = "  " + std::string(30, '*');
  closing += " End of Report ";
  closing += std::string(30, '*');
  closing += "\f  ";
  const Case cases[] = {
      {'Y', 1,
       [] {
         std::string s;
         for (int i = 0; i < 80; ++i) s += "\u2550";
         return s;
       }()},
      {'Y', 2,
       [] {
         std::string s;
         for (int i = 0; i < 80; ++i) s += "\u2500";
         return s;
       }()},
      {'N', 1, std::string(80, '=')},
      {'N', 2, std::string(80, '-')},
      {'Y', 3, closing},
      {'N', 3, closing},
  };
  for (const Case& c : cases) {
    book.settings.line_draw = c.draw == 'Y';
    EXPECT_EQ(SET_LINE(book, c.kind), c.line) << c.draw << " " << c.kind;
  }
  EXPECT_EQ(closing.size(), 80u);
}

TEST_F(ReportPrinterTest, DeviceNames) {
  EXPECT_EQ(SET_DEV("PRN"), "PRN");
  EXPECT_EQ(SET_DEV("FILE"), "QUORIX.TMP");
}

TEST_F(ReportPrinterTest, PrintLinePlacesTextsAtColumns) {
  PrintLine l(10);
  l.put(3, "ab").put(9, "xyz").put(1, "\u2550");
  EXPECT_EQ(l.str(), "\u2550 ab    xyz");
}

// A group goes on the page while the lines on it plus its need stay within the limit.
TEST_F(ReportPrinterTest, PagingRule) {
  struct Case {
    int on_page;  // lines on the page before the group, header included
    int need;
    bool new_page;
  };
  const Case cases[] = {{46, 4, false}, {46, 5, true}, {50, 0, false}, {2, 48, false}, {2, 49, true}};
  for (const Case& c : cases) {
    ReportPrinter p(book);
    header(p);
    p.print(lines(c.on_page - 2, "a"));  // after the two header lines
    ASSERT_EQ(p.lines_on_page(), c.on_page);
    p.print(lines(c.need, "b"), c.need);
    EXPECT_EQ(p.page(), c.new_page ? 3 : 2) << c.on_page << " + " << c.need;
  }
}

// The closing group (an empty line and "End of Report") is page-checked as one group of two lines: no page
// ever holds more than "Lines Per Page" lines.
TEST_F(ReportPrinterTest, ClosingGroupIsPageChecked) {
  for (const int on_page : {48, 49, 50}) {
    ReportPrinter p(book);
    header(p);
    p.print(lines(on_page - 2, "a"));
    p.finish();
    EXPECT_EQ(p.page(), on_page == 48 ? 2 : 3) << on_page;
    EXPECT_EQ(p.lines_on_page(), on_page == 48 ? 50 : 4) << on_page;
    const std::string text = stream_to_text(p.stream());
    EXPECT_TRUE(text.ends_with("\r\n\r\n" + SET_LINE(book, 3).substr(0, 78) + "\r\n")) << on_page;
  }
  // A report without a page check ends without one.
  ReportPrinter p(book);
  header(p);
  p.print_unchecked(lines(50, "a"));
  p.finish_unchecked();
  EXPECT_EQ(p.page(), 1);
  EXPECT_EQ(stream_to_text(p.stream()).find("Header"), std::string::npos);
}

TEST_F(ReportPrinterTest, FirstPageBlankLaterPagesFormFeed) {
  book.settings.lines_per_page = 6;
  ReportPrinter p(book);
  header(p);
  for (int i = 1; i <= 5; ++i) p.print({"line " + std::to_string(i), ""}, 2);
  p.finish();
  EXPECT_TRUE(matches_golden_text(stream_to_text(p.stream()), "three_pages"));
}

TEST_F(ReportPrinterTest, NewPageIsForcedAndNeedMayDifferFromTheLines) {
  ReportPrinter p(book);
  header(p);
  p.print({"a"});
  p.new_page();
  p.print({"b", "", ""}, 2);
  EXPECT_EQ(p.page(), 3);
  EXPECT_EQ(p.lines_on_page(), 5);
}

TEST_F(ReportPrinterTest, EscapeAbortsWithoutClosingLine) {
  int checks = 0;
  ReportPrinter p(book, [&checks] { return ++checks == 3; });
  header(p);
  EXPECT_TRUE(p.print({"one"}));
  EXPECT_TRUE(p.print({"two"}));
  EXPECT_FALSE(p.print({"three"}));
  EXPECT_FALSE(p.print({"four"}));
  p.finish();
  EXPECT_TRUE(p.aborted());
  const std::string text = stream_to_text(p.stream());
  EXPECT_EQ(text, " Header page 1\r\n--\r\none\r\ntwo\r\n");
}

TEST_F(ReportPrinterTest, PrinterStreamEndsLinesWithLfCrAndGroupsWithCr) {
  ReportPrinter p(book);
  p.print_unchecked({"a", "b "});
  EXPECT_EQ(p.stream(), "a\n\rb \n\r\r");
}

// Every golden report text kept under tests/ (the report tests' and the end-to-end runs') fits the 80
// columns of a print line; a text that does not is refused before it is compared or blessed.
TEST(GoldenReports, EveryLineWithin80Columns) {
  namespace fs = std::filesystem;
  const fs::path tests = fs::path(QUORIX_REPORTS_DIR).parent_path().parent_path();
  int files = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(tests)) {
    const fs::path folder = e.path().parent_path().filename();
    if (!e.is_regular_file() || e.path().extension() != ".txt" || (folder != "reports" && folder != "golden"))
      continue;
    // The golden form back to the text: "<FF>" is a form feed, each line ends with CR LF.
    std::string text;
    const std::string golden = read_all(e.path());
    for (size_t i = 0; i < golden.size(); ++i) {
      if (golden.compare(i, 4, "<FF>") == 0) {
        text += '\f';
        i += 3;
      } else if (golden[i] == '\n') {
        text += "\r\n";
      } else if (golden[i] != '\r') {
        text += golden[i];
      }
    }
    EXPECT_EQ(line_past_80_columns(text), "") << e.path();
    ++files;
  }
  EXPECT_GT(files, 10);
  EXPECT_NE(line_past_80_columns(std::string(80, '=') + "\r\n\f" + std::string(80, '-') + "\r\n"), "");
  EXPECT_EQ(line_past_80_columns(std::string(80, '=') + "\r\n\f" + std::string(79, '-') + "\r\n"), "");
}

TEST(StreamToText, LinesOfTheFile) {
  struct Case {
    std::string stream;
    std::string text;
  };
  const Case cases[] = {
      {"a  \n\rb\n\r\r", "a\r\nb\r\n"},  // trailing blanks go; the closing CRs are no line
      {"abc\rX\n", "Xbc\r\n"},           // a CR returns to the start of the line
      {"\fpage 2\n\r", "\fpage 2\r\n"},  // form feeds stay
      {"\n\r\n\r", "\r\n\r\n"},          // empty lines stay
      {"tail", "tail\r\n"},              // the last piece without LF is a line when it shows something
      {"\u2550\u2550 x\n", "\u2550\u2550 x\r\n"},  // line drawing characters as they are
  };
  for (const Case& c : cases) EXPECT_EQ(stream_to_text(c.stream), c.text) << c.stream;
}

class FileOutputTest : public ReportPrinterTest {
 protected:
  std::filesystem::path target() const { return dir.path() / "OUT.TXT"; }
  bool finish_file(char append) {
    PRT_FILE_BEG(book, "FILE", Str<30>("OUT.TXT"), append == 'Y');
    send_report(book, SET_DEV("FILE"), "new line  \n\r\r");
    return PRT_FILE_END(book, "FILE", Str<30>("OUT.TXT"), append == 'Y');
  }
  std::vector<std::string> stops;
};

TEST_F(FileOutputTest, AppendOrReplace) {
  struct Case {
    char append;
    bool old_file;
    std::string text;
  };
  const Case cases[] = {
      {'Y', true, "old\r\nnew line\r\n"},
      {'N', true, "new line\r\n"},
      {'Y', false, "new line\r\n"},
      {'N', false, "new line\r\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(target());
    if (c.old_file) write_all(target(), "old\r\n");
    EXPECT_TRUE(finish_file(c.append));
    EXPECT_EQ(read_all(target()), c.text) << c.append << c.old_file;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "QUORIX.TMP"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
  }
}

TEST_F(FileOutputTest, StaleTemporaryFileIsDeletedFirst) {
  write_all(dir.path() / "QUORIX.TMP", "stale\n");
  PRT_FILE_BEG(book, "FILE", Str<30>("OUT.TXT"), false);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "QUORIX.TMP"));
  PRT_FILE_BEG(book, "PRN", Str<30>("OUT.TXT"), false);  // the printer leaves files alone
}

// A file that cannot be written stops with its name and the reason, and keeps what it held.
TEST_F(FileOutputTest, UnwritableFileKeepsItsText) {
  for (char append : {'Y', 'N'}) {
    write_all(target(), "old\r\n");
    ::chmod(target().c_str(), 0644);
    write_all(dir.path() / "QUORIX.TMP", "new\n");
    const std::string result = run_as_ordinary_user([&] {
      Book b(dir.path());
      std::string stop;
      b.stop = [&stop](const std::string& m) { stop = m; };
      const bool ok = PRT_FILE_END(b, "FILE", Str<30>("OUT.TXT"), append == 'Y');
      return (ok ? "ok " : "failed ") + stop;
    });
    EXPECT_EQ(result, "failed " + Str<30>("OUT.TXT").padded() + " : Permission denied") << append;
    EXPECT_EQ(read_all(target()), "old\r\n");
  }
}

// A name that cannot be written stops with it and the system's reason under either append setting (a folder
// once ended the program when its old text was to be read); the printed text stays in QUORIX.TMP.
TEST_F(FileOutputTest, FolderOrMissingFolderStops) {
  book.stop = [this](const std::string& m) { stops.push_back(m); };
  std::filesystem::create_directory(dir.path() / "SUBDIR");
  const struct {
    const char* name;
    const char* why;
  } cases[] = {{"SUBDIR", "Is a directory"}, {"NODIR/OUT.TXT", "No such file or directory"}};
  for (const auto& c : cases) {
    for (char append : {'Y', 'N'}) {
      stops.clear();
      send_report(book, SET_DEV("FILE"), "x\n\r\r");
      EXPECT_FALSE(PRT_FILE_END(book, "FILE", Str<30>(c.name), append == 'Y'));
      EXPECT_EQ(stops, std::vector<std::string>{Str<30>(c.name).padded() + " : " + c.why}) << append;
      EXPECT_TRUE(std::filesystem::exists(dir.path() / "QUORIX.TMP"));  // the text is not lost
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "SUBDIR"));
}

// None of the folder's own files is ever written, also through a link; a link to a file of the user's is
// followed and its file replaced.
TEST_F(FileOutputTest, OwnFilesRefusedLinksFollowed) {
  book.stop = [this](const std::string& m) { stops.push_back(m); };
  write_all(dir.path() / "OPEN.DAT", "records");
  std::filesystem::create_symlink("OPEN.DAT", dir.path() / "LINK.TXT");
  for (const char* name : {"OPEN.DAT", "LINK.TXT", "QUORIX.TX"}) {
    stops.clear();
    send_report(book, SET_DEV("FILE"), "x\n\r\r");
    EXPECT_FALSE(PRT_FILE_END(book, "FILE", Str<30>(name), true));
    EXPECT_EQ(stops, std::vector<std::string>{std::string(name) + " is one of the data folder's own files"});
  }
  EXPECT_EQ(read_all(dir.path() / "OPEN.DAT"), "records");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "QUORIX.TX"));

  std::filesystem::create_symlink("OUT.TXT", dir.path() / "TO_OUT.TXT");
  write_all(target(), "old\r\n");
  send_report(book, SET_DEV("FILE"), "new\n\r\r");
  EXPECT_TRUE(PRT_FILE_END(book, "FILE", Str<30>("TO_OUT.TXT"), true));
  EXPECT_EQ(read_all(target()), "old\r\nnew\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "TO_OUT.TXT"));
}

class SpoolerTest : public ReportPrinterTest {
 protected:
  void TearDown() override { ::unsetenv("QUORIX_PRINT"); }
  void use(const std::string& command) { ::setenv("QUORIX_PRINT", command.c_str(), 1); }
};

TEST_F(SpoolerTest, TextGoesToTheCommandsStandardInput) {
  const std::filesystem::path script = dir.path() / "spool";
  write_all(script, "#!/bin/sh\ncat > \"$1\"\n");
  ::chmod(script.c_str(), 0755);
  const std::string text = "$(touch pwned); `x` 'quoted' \"q\"\n\r\r";
  use(script.string() + " " + (dir.path() / "printed").string());
  EXPECT_EQ(spool_text(text), "");
  EXPECT_EQ(read_all(dir.path() / "printed"), text);
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(SpoolerTest, FailuresAreToldNotHidden) {
  struct Case {
    std::string command;
    std::string message;
  };
  const Case cases[] = {
      {"/nonexistent/lp -d office",
       "No print spooler: /nonexistent/lp cannot be run (No such file or directory)"},
      {"false", "Printing failed: false ended with status 1"},
  };
  for (const Case& c : cases) {
    use(c.command);
    EXPECT_EQ(spool_text(std::string(100000, 'x')), c.message);
  }
}

}  // namespace
}  // namespace quorix::test
