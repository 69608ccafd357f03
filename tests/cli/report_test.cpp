// quorix report: what it refuses, and how the text it prints is the text the Reports menu puts in a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "book/report_records.h"
#include "cli_fixture.h"
#include "data/settings.h"
#include "support/golden_text.h"

namespace quorix::test {
namespace {

constexpr const char* kBook =
    "kind,symbol,date,shares,price,amount,commission,name,type,method,broker,ira\n"
    "broker,,,,,,,Main Street,,,,\n"
    "security,ACME,,,,,,Acme Tools,S,FIFO,Main Street,N\n"
    "security,PICK,,,,,,Picked Lots,S,ID,Main Street,N\n"
    "buy,ACME,2024-01-05,10,20.50,,5,,,,,\n"
    "buy,ACME,2024-03-01,5,22,,,,,,,\n"
    "buy,PICK,2024-03-01,5,22,,,,,,,\n"
    "sell,ACME,2025-06-03,12,25,,4.95,,,,,\n";

class ReportCommand : public CliFixture {
 protected:
  void SetUp() override {
    clock = [] { return make_date(2026, 12, 20); };
    ASSERT_EQ(import_text(kBook).code, 0);
  }
};

// Each refusal: its exit status, a word of its message, and nothing printed on standard output.
TEST_F(ReportCommand, RefusesWhatItCannotPrint) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"report", "ledger"}, 2, "unknown report \"ledger\""},
      {{"report", "portfolio", "--year", "2025"}, 2, "takes no --year"},
      {{"report", "closed-detail", "--from", "2025-01-01"}, 2, "--from and --to go together"},
      {{"report", "closed-detail", "--from", "2025-02-30", "--to", "2025-12-31"}, 1, "--from"},
      {{"report", "closed-detail", "--symbols", "ACME,NONE"}, 1, "no security \"NONE\""},
      {{"report", "schedule-d", "--year", "25"}, 1, "--year"},
      {{"report", "sell", "ACME", "--shares", "1", "--amount", "30"}, 2, "--date must be given"},
      {{"report", "sell", "ACME", "--date", "2026-01-02", "--shares", "99", "--amount", "30"},
       1,
       "more than the number of open shares"},
      {{"report", "sell", "PICK", "--date", "2026-01-02", "--shares", "1", "--amount", "30"},
       1,
       "picked lots"},
      {{"report", "sell", "--date", "2026-01-02", "--shares", "1", "--amount", "30"},
       2,
       "names the security"},
      {{"report", "broker", "ACME"}, 2, "only the sell report"},
  };
  for (const auto& c : cases) {
    const Ran r = run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[1] << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args[1];
  }
}

// --output writes the text that standard output would show; the folder gains no file.
TEST_F(ReportCommand, WritesToAFileOrStandardOutput) {
  const Ran shown = run({"report", "closed-detail"});
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_NE(shown.out.find("Closed Shares 12/20/26"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("End of Report"), std::string::npos);
  const std::filesystem::path to = files.path() / "closed.txt";
  const auto before = snapshot();
  EXPECT_EQ(run({"report", "closed-detail", "--output", to.string()}).code, 0);
  EXPECT_EQ(read_file(to), shown.out);
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "QUORIX.TMP"));
}

// Each percentage of the allocation is its amount's own share of the total, rounded on its own: $1,010.50
// of $19,792.34 is 5.11 %, three equal holdings 33.33 % each; the total line shows 100 %.
TEST_F(CliFixture, AllocationSharesRoundedEachOnItsOwn) {
  ASSERT_EQ(import_text("kind,symbol,date,shares,price,name,type,method,broker,ira\n"
                        "broker,,,,,Main Street,,,,\n"
                        "security,ACME,,,,Acme,S,FIFO,Main Street,N\n"
                        "security,BOND,,,,Bond,B,FIFO,Main Street,N\n"
                        "buy,ACME,2026-01-05,10,101.05,,,,,\n"
                        "buy,BOND,2026-01-05,100,187.8184,,,,,\n")
                .code,
            0);
  Ran r = run({"report", "allocation"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("  S    Stock                             $1,010.50    5.11%"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("$18,781.84   94.89%"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Total : $19,792.34  100.00%"), std::string::npos) << r.out;

  TempDir thirds;
  ASSERT_EQ(import_text("kind,symbol,date,shares,price,name,type,method,broker,ira\n"
                        "broker,,,,,Main Street,,,,\n"
                        "security,AAA,,,,A,S,FIFO,Main Street,N\n"
                        "security,BBB,,,,B,B,FIFO,Main Street,N\n"
                        "security,CCC,,,,C,MMF,FIFO,Main Street,N\n"
                        "buy,AAA,2026-01-05,1,10,,,,,\n"
                        "buy,BBB,2026-01-05,1,10,,,,,\n"
                        "buy,CCC,2026-01-05,1,10,,,,,\n",
                        {}, &thirds)
                .code,
            0);
  r = run({"report", "allocation"}, &thirds);
  ASSERT_EQ(r.code, 0) << r.err;
  size_t thirds_shown = 0;
  for (size_t at = r.out.find("33.33%"); at != std::string::npos; at = r.out.find("33.33%", at + 1)) {
    ++thirds_shown;
  }
  EXPECT_EQ(thirds_shown, 6u) << r.out;  // three types and three groups
  EXPECT_EQ(r.out.find("33.34%"), std::string::npos) << r.out;
}

// The sell report of a sale that is not made: the lots FIFO would take, and the folder as it was.
TEST_F(ReportCommand, TheSellReportWritesNothing) {
  const auto before = snapshot();
  const Ran r = run({"report", "sell", "ACME", "--date", "2026-01-02", "--shares", "3", "--amount", "90"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Open Information for Shares Sold on 01/02/26"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Selling Price :      $30.0000"), std::string::npos) << r.out;
  EXPECT_EQ(snapshot(), before);
}

// A "DCAT" fund's sell report takes the categories as the sale would: brought from the date they are current
// to (the import's end, 12/20/26) to the sale's date, by when the lot bought 06/01/26 is long term as well.
TEST_F(ReportCommand, TheSellReportTakesTheCategoriesAsOfTheSale) {
  ASSERT_EQ(import_text("kind,symbol,date,shares,price,name,type,method,broker,ira\n"
                        "security,DFND,,,,Fund,GRSF,DCAT,Main Street,N\n"
                        "buy,DFND,2025-06-02,100,10,,,,,\n"
                        "buy,DFND,2026-06-01,100,20,,,,,\n")
                .code,
            0);
  clock = [] { return make_date(2027, 7, 1); };
  const Ran r = run({"report", "sell", "DFND", "--date", "2027-07-01", "--shares", "50", "--amount", "1000"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("$15.0000"), std::string::npos) << r.out;  // the one category's average
  EXPECT_EQ(r.out.find("$10.0000"), std::string::npos) << r.out;
}

// The records of the menu's report tests in a folder of their own, with their settings saved: the command
// must print exactly the golden texts those tests compare the menu's files with.
class AsTheMenuPrints : public ReportRecords {
 protected:
  Ran command(std::vector<std::string> args) {
    EXPECT_EQ(save_settings(dir.path(), book->settings), "");
    CLOSE_FILES(*book);
    book.reset();
    args.push_back("--data");
    args.push_back(dir.path().string());
    std::ostringstream out, err;
    Ran r;
    r.code = cli::run_command(args, out, err, false, fixed_today);
    r.out = out.str();
    r.err = err.str();
    start();  // for the fixture's TearDown
    return r;
  }
  // The golden texts live with the book's report tests.
  static std::filesystem::path menu_golden(const char* name) {
    std::string file = name;
    file += ".txt";
    return std::filesystem::path(QUORIX_REPORTS_DIR).parent_path().parent_path() / "book" / "reports" / file;
  }
};

TEST_F(AsTheMenuPrints, TheDetailReports) {
  detail_records();
  // The records were added without the totals, which the sale is checked against.
  change_security("AAA", [](SecRec& s) { s.OPN_SHARES = sh("115"); });
  const struct {
    std::vector<std::string> args;
    const char* golden;
  } cases[] = {
      {{"report", "open-detail", "--symbols", "AAA,BBB"}, "open_detail"},
      {{"report", "closed-detail", "--symbols", "AAA,BBB"}, "closed_detail"},
      {{"report", "closed-detail", "--symbols", "BBB,AAA", "--from", "2026-12-31", "--to", "2026-01-01"},
       "closed_detail_range"},
      {{"report", "distribution-detail", "--symbols", "AAA,BBB"}, "distr_detail"},
      {{"report", "sell", "AAA", "--date", "2026-12-18", "--shares", "112", "--amount", "3360",
        "--commission", "20"},
       "sell"},
  };
  for (const auto& c : cases) {
    const Ran r = command(c.args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(matches_golden_file(r.out, menu_golden(c.golden))) << c.golden;
  }
}

// Every security, whatever is tagged: the portfolio report with and without its broker subtotals, and the
// allocation.
TEST_F(AsTheMenuPrints, TheReportsOfAllSecurities) {
  portfolio_records();
  Ran r = command({"report", "portfolio"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(matches_golden_file(r.out, menu_golden("portfolio")));
  r = command({"report", "portfolio", "--subtotal", "--as-of", "2026-12-01"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(matches_golden_file(r.out, menu_golden("portfolio_brokers")));
}

TEST_F(AsTheMenuPrints, TheAllocation) {
  allocation_records();
  const Ran r = command({"report", "allocation"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(matches_golden_file(r.out, menu_golden("allocation")));
}

// The selection and the date range of the command against the menu's tags and range.
TEST_F(AsTheMenuPrints, TheSummaries) {
  summary_records();
  Ran r =
      command({"report", "summary", "--symbols", "AAA,BBB", "--from", "2026-01-01", "--to", "2026-12-31"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(matches_golden_file(r.out, menu_golden("summary_two_range")));
  r = command({"report", "summary", "--symbols", "AAA"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(matches_golden_file(r.out, menu_golden("summary_one")));
}

TEST_F(AsTheMenuPrints, ThePriceHistory) {
  price_history_records();
  const Ran r = command(
      {"report", "price-history", "--symbols", "AAA,BBB,CCC", "--from", "2026-01-01", "--to", "2026-12-31"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(matches_golden_file(r.out, menu_golden("price_history")));
}

TEST_F(AsTheMenuPrints, TheBrokers) {
  broker_records();
  const Ran r = command({"report", "broker"});  // on pages of 10 lines
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(matches_golden_file(r.out, menu_golden("broker")));
}

// Schedule D alone takes the capital-gain distributions that Schedule B adds up.
TEST_F(AsTheMenuPrints, TheTaxWorksheets) {
  tax_records();
  book->settings.lines_per_page = 16;
  Ran r = command({"report", "schedule-b", "--year", "2025"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(matches_golden_file(r.out, menu_golden("schedule_b")));
  book->settings.lines_per_page = 23;
  r = command({"report", "schedule-d", "--year", "2025"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(matches_golden_file(r.out, menu_golden("schedule_d")));
}

}  // namespace
}  // namespace quorix::test
