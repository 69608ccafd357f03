// quorix report: what it refuses, and how the text it prints is the text the Reports menu puts in a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "book/wash_records.h"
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
      {{"report", "schedule-d", "--no-1099b"}, 2, "takes no --no-1099b"},
      {{"export", "txf"}, 2, "txf needs --year"},
      {{"export", "form-8949", "--year", "25"}, 1, "four digits"},
      {{"export", "prices", "--year", "2025"}, 2, "only form-8949 and txf"},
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
class AsTheMenuPrints : public WashRecords {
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

// Form 8949 as the report, the CSV and the TXF file: the same rows from the same records.
TEST_F(AsTheMenuPrints, Form8949) {
  wash_records();
  Ran r = command({"report", "form-8949", "--year", "2025"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(matches_golden_file(r.out, menu_golden("form_8949")));

  r = command({"export", "form-8949", "--year", "2025"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "symbol,description,date_acquired,date_sold,proceeds,cost,code,adjustment,gain,term,box\n"
            "ACME,100 sh ACME,2025-01-06,2025-03-03,800.00,1000.00,W,200.00,0.00,short,A\n"
            "FUND,10 sh FUND,2025-04-01,2025-05-01,80.00,100.00,W,20.00,0.00,short,A\n"
            "ZED,100 sh ZED,2024-06-03,2025-02-10,1600.00,1900.00,,0.00,-300.00,short,A\n"
            "ACME,50 sh ACME,2010-03-01,2025-06-02,1495.00,255.00,,0.00,1240.00,long,E\n"
            "BND,10 sh BND,2013-05-01,2025-07-01,1050.00,980.00,,0.00,70.00,long,E\n");
  r = command({"export", "form-8949", "--year", "2025", "--no-1099b"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* row : {",short,C\n", ",long,F\n"}) EXPECT_NE(r.out.find(row), std::string::npos) << row;
  for (const char* row : {",A\n", ",E\n"}) EXPECT_EQ(r.out.find(row), std::string::npos) << row;

  r = command({"export", "txf", "--year", "2025"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(matches_golden_file(r.out, menu_golden("form_8949_txf")));
}

// The TXF file read line by line as the format lays it out: the header record (V042, A with the program and
// version, D with the export date, ^), then per row a detail record T D, N the refnum of its box and term,
// C1, L1 and the six fields of format 5 (P, D, D, $, $, $), ended by ^.
TEST_F(AsTheMenuPrints, TxfFollowsTheFormatLineByLine) {
  wash_records();
  const Ran r = command({"export", "txf", "--year", "2025", "--no-1099b"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> lines;
  for (size_t at = 0; at < r.out.size();) {
    const size_t end = r.out.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    lines.push_back(r.out.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "V042");
  EXPECT_EQ(lines[1], "AQUORIX 2.2");
  EXPECT_EQ(lines[2], "D12/20/2026");
  EXPECT_EQ(lines[3], "^");
  const auto is_date = [](const std::string& s) {
    return s.size() == 11 && s[0] == 'D' && s[3] == '/' && s[6] == '/' &&
           s.find_first_not_of("0123456789/", 1) == std::string::npos;
  };
  const auto is_amount = [](const std::string& s) {
    return s.size() >= 5 && s[0] == '$' && s[s.size() - 3] == '.' &&
           s.find_first_not_of("-0123456789.", 1) == std::string::npos;
  };
  std::vector<std::string> refnums;
  size_t i = 4;
  for (; i + 11 <= lines.size(); i += 11) {
    EXPECT_EQ(lines[i], "TD");
    refnums.push_back(lines[i + 1]);
    EXPECT_EQ(lines[i + 2], "C1");
    EXPECT_EQ(lines[i + 3], "L1");
    EXPECT_TRUE(lines[i + 4].starts_with("P") && lines[i + 4].find(" sh ") != std::string::npos)
        << lines[i + 4];
    EXPECT_TRUE(is_date(lines[i + 5]) && is_date(lines[i + 6])) << lines[i + 5] << " " << lines[i + 6];
    for (size_t k = 7; k <= 9; ++k) EXPECT_TRUE(is_amount(lines[i + k])) << lines[i + k];
    EXPECT_EQ(lines[i + 10], "^");
  }
  EXPECT_EQ(i, lines.size()) << "nothing after the last record";
  // Without Form 1099-B: short term 712, long term 714; the wash sale's amount in the sixth field.
  EXPECT_EQ(refnums, (std::vector<std::string>{"N712", "N712", "N712", "N714", "N714"}));
  EXPECT_EQ(lines[4 + 4], "P100 sh ACME");
  EXPECT_EQ(lines[4 + 9], "$200.00");
}

}  // namespace
}  // namespace quorix::test
