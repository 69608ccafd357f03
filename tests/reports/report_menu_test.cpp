#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "book/state/tags.h"
#include "screens/reports/reports.h"
#include "support/app_fixture.h"
#include "support/golden.h"
#include "support/key_script.h"

namespace quorix::test {
namespace {

using namespace keys;

class ReportMenuTest : public AppFixture {
 protected:
  void script(const Script& s) { push_script(term, s); }
};

TEST_F(ReportMenuTest, MenuAsShown) {
  script({kEsc});
  REPORT_MEN(*app);
  ASSERT_FALSE(term.shots.empty());
  EXPECT_TRUE(shows_screen(term.shots[0], "report_menu"));
}

TEST_F(ReportMenuTest, TaxYear) {
  struct Case {
    Script keys;
    int result;
    int year;
  };
  const Case cases[] = {
      {{kEnter}, 0, 2025},  // last year is proposed
      {{"91", kEnter}, 0, 1991},
      {{"2001", kEnter}, 0, 2001},
      {{kEsc}, 1, -1},
      {{kCtrlEsc}, 1, -1},
      // two digits in the window of typed dates, 1946 to 2045 in 2026; four stay as typed
      {{"05", kEnter}, 0, 2005},
      {{"25", kEnter}, 0, 2025},
      {{"45", kEnter}, 0, 2045},
      {{"46", kEnter}, 0, 1946},
      {{"0", kEnter}, 0, 2000},
      {{"1946", kEnter}, 0, 1946},
      {{"2045", kEnter}, 0, 2045},
  };
  for (const Case& c : cases) {
    script(c.keys);
    int year = -1;
    EXPECT_EQ(GET_TAX_YR(*app, 1, year), c.result);
    EXPECT_EQ(year, c.year);
  }
}

TEST_F(ReportMenuTest, FileNameIsCheckedAndProposedNextTime) {
  Str<30> file;
  script({"BAD*NAME", kEnter, kEnter, "OUT.TXT", kEnter});
  EXPECT_EQ(FILE_FOR(*app, 1, file), 0);
  EXPECT_EQ(file, Str<30>("OUT.TXT"));
  bool told = false;
  for (const VirtualTerminal& shot : term.shots)
    told |= shot.row_text(24).find("Invalid File Name") != std::string::npos;
  EXPECT_TRUE(told);

  Str<30> again;
  script({kEnter});
  EXPECT_EQ(FILE_FOR(*app, 1, again), 0);
  EXPECT_EQ(again, Str<30>("OUT.TXT"));
  script({kEsc});
  EXPECT_EQ(FILE_FOR(*app, 1, again), 1);
}

// One of the data folder's own files is refused in the dialog with its sentence, and the name is edited
// again.
TEST_F(ReportMenuTest, FileNameOfTheFoldersOwnIsRefused) {
  Str<30> file;
  script({"OPEN.DAT", kEnter, kEnter, "OUT.TXT", kEnter});
  EXPECT_EQ(FILE_FOR(*app, 1, file), 0);
  EXPECT_EQ(file, Str<30>("OUT.TXT"));
  bool told = false;
  for (const VirtualTerminal& shot : term.shots)
    told |= shot.row_text(24).find("OPEN.DAT is one of the data folder's own files") != std::string::npos;
  EXPECT_TRUE(told);
  EXPECT_EQ(term.keys_left(), 0u);
}

// A report to a name that cannot be written gives the stop message under either append setting, and the
// menu goes on.
// Form 8949: the tax year, then whether Form 1099-B came (kept for next time), then the device.
TEST_F(ReportMenuTest, Form8949AsksTheYearAndForm1099B) {
  script({"8", "2025", kEnter, kRight, kEnter, "F", "F8949.TXT", kEnter, kEsc});
  REPORT_MEN(*app);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_TRUE(app->reports.no_1099b);
  std::ifstream in(dir.path() / "F8949.TXT", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(text.find("2025 Form 8949: Sales and Dispositions of Capital Assets"), std::string::npos) << text;
  EXPECT_NE(text.find("End of Report"), std::string::npos);
}

TEST_F(ReportMenuTest, ReportToAFolderOrAMissingFolderStops) {
  std::filesystem::create_directory(dir.path() / "SUBDIR");
  const struct {
    const char* name;
    const char* why;
  } cases[] = {{"SUBDIR", "Is a directory"}, {"NODIR\\OUT.TXT", "No such file or directory"}};
  for (const auto& c : cases) {
    for (char append : {'Y', 'N'}) {
      app->settings.append_reports = append == 'Y';
      app->reports.last_file = Str<30>();
      stops.clear();
      script({"2", "F", c.name, kEnter, kEsc});
      REPORT_MEN(*app);
      EXPECT_EQ(stops, std::vector<std::string>{Str<30>(c.name).padded() + " : " + c.why}) << append;
      EXPECT_EQ(term.keys_left(), 0u);
    }
  }
}

// A range typed backwards is kept in order; a report not written yet says so, and the menu goes on.
TEST_F(ReportMenuTest, SummaryWithARangeTypedBackwards) {
  // The printer is a command that keeps what it is sent.
  const std::filesystem::path printed = dir.path() / "PRINTED.TXT";
  std::string spooler = "tee ";
  spooler += printed.string();
  ::setenv("QUORIX_PRINT", spooler.c_str(), 1);
  script({"5", kEnter, "R", "03/31/91", kEnter, "03/01/91", kEnter, kEnter, kEsc});
  REPORT_MEN(*app);
  ::unsetenv("QUORIX_PRINT");
  EXPECT_EQ(app->report_from, make_date(1991, 3, 1));
  EXPECT_EQ(app->report_to, make_date(1991, 3, 31));
  std::ifstream in(printed, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(text.find("End of Report"), std::string::npos) << text;
  EXPECT_EQ(app->reports.menu_dates, 1);
  EXPECT_EQ(term.keys_left(), 0u);
}

// Detail reports of every log go into one output, each after the one before, replacing what the file held;
// "Append Reports" is back as it was afterwards.
TEST_F(ReportMenuTest, DetailReportsRestoreAppendSetting) {
  app->settings.append_reports = false;
  std::ofstream(dir.path() / "OUT.TXT", std::ios::binary) << "older text\r\n";
  DETAIL_FOR(*app, 4, Str<5>("FILE"), Str<30>("OUT.TXT"));
  EXPECT_FALSE(app->settings.append_reports);
  std::ifstream in(dir.path() / "OUT.TXT", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text.find("older text"), std::string::npos);
  size_t closings = 0;
  for (size_t at = 0; (at = text.find("End of Report", at)) != std::string::npos; ++at) ++closings;
  EXPECT_EQ(closings, 3u);  // no security is tagged: three closing lines
  EXPECT_EQ(term.keys_left(), 0u);
}

// A log browse's report tags only the security on screen, whatever was tagged before.
TEST_F(ReportMenuTest, LogReportTagsOnlyTheSecurityOnScreen) {
  for (const char* symbol : {"AAA", "BBB"}) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    ASSERT_EQ(app->data().sec.add(), Rc::kOk);
  }
  const int64_t bbb = app->data().sec.position();
  TAG_ALL(*app);
  app->reports.dialog_device = "FILE";
  script({kEnter, "LOG.TXT", kEnter});
  LOG_REPORT(*app, Report::kOpenDetail, bbb);
  EXPECT_EQ(term.keys_left(), 0u);
  EXPECT_FALSE(ALL_TAGGED(*app));
  EXPECT_TRUE(IS_TAG(*app, bbb));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "LOG.TXT"));
}

}  // namespace
}  // namespace quorix::test
