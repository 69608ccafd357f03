// quorix chart: the charts as text, what the command refuses, and colour only on a terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "cli_fixture.h"
#include "support/golden_text.h"

namespace quorix::test {
namespace {

// Runs the chart command in-process on a folder filled from this CSV and checks its golden text,
// its refusals and its colours. The golden charts rest on these rows together with the clock and
// locale set in SetUp, so a changed row means changed golden files. ACME ends with 10 + 5 - 12 = 3
// open shares.
constexpr const char* kBook =
    "kind,symbol,date,shares,price,amount,commission,name,type,method,broker,ira\n"
    "broker,,,,,,,Main Street,,,,\n"
    "security,ACME,,,,,,Acme Tools,S,FIFO,Main Street,N\n"
    "buy,ACME,2026-01-05,10,20.50,,5,,,,,\n"
    "price,ACME,2026-02-02,,21.25,,,,,,,\n"
    "buy,ACME,2026-03-02,5,22,,,,,,,\n"
    "price,ACME,2026-04-01,,24.10,,,,,,,\n"
    "sell,ACME,2026-05-04,12,25,,4.95,,,,,\n"
    "price,ACME,2026-06-01,,23.40,,,,,,,\n";

class ChartCommand : public CliFixture {
 protected:
  void SetUp() override {
    // Each run passes this clock on, so it has to be set before the first command; otherwise the
    // commands would take today from the system.
    clock = [] { return make_date(2026, 6, 20); };
    ASSERT_EQ(import_text(kBook).code, 0);
    // Copied into a string at once, because setenv may invalidate the pointer getenv returned.
    if (const char* was = std::getenv("LC_ALL")) saved_locale = was;
    setenv("LC_ALL", "C.UTF-8", 1);
  }
  // An empty optional means LC_ALL was not set at all, so it is removed rather than set to an
  // empty text.
  void TearDown() override { saved_locale ? setenv("LC_ALL", saved_locale->c_str(), 1) : unsetenv("LC_ALL"); }

  std::optional<std::string> saved_locale;  // the LC_ALL the tests found, put back afterwards

  // The command's text with CR LF line ends, as the golden files hold text.
  static std::string as_file(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  }
  static std::filesystem::path golden(const char* name) {
    return std::filesystem::path(QUORIX_REPORTS_DIR) / name;
  }
};

TEST_F(ChartCommand, PrintsThePriceChartAndThePortfolioValue) {
  const Ran price =
      run({"chart", "acme", "--from", "2026-01-01", "--to", "2026-06-30", "--width", "60", "--height", "6"});
  ASSERT_EQ(price.code, 0) << price.err;
  EXPECT_TRUE(matches_golden_file(as_file(price.out), golden("chart_price.txt")));
  const Ran value = run({"chart", "portfolio", "--width", "60", "--height", "6"});
  ASSERT_EQ(value.code, 0) << value.err;
  EXPECT_TRUE(matches_golden_file(as_file(value.out), golden("chart_portfolio.txt")));
  // Without a UTF-8 locale: plain ASCII.
  setenv("LC_ALL", "C", 1);
  // Same process as the runs above, so this passes only if the command looks at LC_ALL on each run
  // and keeps no earlier answer.
  const Ran ascii = run({"chart", "ACME", "--width", "60", "--height", "6"});
  ASSERT_EQ(ascii.code, 0) << ascii.err;
  EXPECT_TRUE(matches_golden_file(as_file(ascii.out), golden("chart_price_ascii.txt")));
}

TEST_F(ChartCommand, RefusesWhatItCannotDraw) {
  // Code 2 goes with a malformed command line, such as a width of 19, one below the minimum. Code
  // 1 goes with a well-formed one whose value fails, such as February 30 or an unknown symbol.
  const struct {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"chart"}, 2, "missing argument"},
      {{"chart", "ACME", "--from", "2026-01-01"}, 2, "--from and --to go together"},
      {{"chart", "ACME", "--from", "2026-02-30", "--to", "2026-03-01"}, 1, "--from"},
      {{"chart", "ACME", "--width", "19"}, 2, "--width: a number from 20 to 1000"},
      {{"chart", "ACME", "--height", "x"}, 2, "--height"},
      {{"chart", "NONE"}, 1, "no security \"NONE\""},
  };
  for (const auto& c : cases) {
    const Ran r = run(c.args);
    // run takes its arguments by value, so the --data it appends never reaches c.args and back()
    // is still the case's own last word.
    EXPECT_EQ(r.code, c.code) << c.args.back();
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.args.back();
  }
  // A range without prices says so instead of drawing.
  const Ran empty = run({"chart", "ACME", "--from", "2020-01-01", "--to", "2020-12-31"});
  // An empty range counts as an answer, not an error: code 0, with the message on standard output.
  EXPECT_EQ(empty.code, 0);
  EXPECT_NE(empty.out.find("No prices in these dates"), std::string::npos) << empty.out;
}

TEST_F(ChartCommand, ColoursOnlyOnATerminal) {
  EXPECT_EQ(run({"chart", "ACME"}).out.find('\x1b'), std::string::npos);
  out_is_terminal = true;
  const std::string shown = run({"chart", "ACME"}).out;
  EXPECT_NE(shown.find("\x1b[32m"), std::string::npos);
  // The H must be bold green and reset straight after, so the colour does not spill into the text
  // that follows.
  EXPECT_NE(shown.find("\x1b[1;32mH\x1b[0m"), std::string::npos);
}

}  // namespace
}  // namespace quorix::test
