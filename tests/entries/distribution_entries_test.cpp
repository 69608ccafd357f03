// The same bad distributions typed into the distribution form (and its reinvestment question) and given to
// the import: both refuse them at the same field. Where the form has a message the import gives the same one;
// where it opens the type look-up instead the import gives the book's message; a 0 the form beeps at the
// import calls "must not be 0".
#include <gtest/gtest.h>

#include <string>

#include "book/state/types.h"
#include "cli/import.h"
#include "cli/values.h"
#include "holdings/security_data.h"
#include "screens/income/distr_form.h"

namespace quorix {
namespace {

using namespace test::keys;

const Date kDay = make_date(2026, 12, 15);

enum class Told { kMessage, kBeep, kLookUp };

struct BadDistribution {
  const char* what;
  const char* symbol;
  test::Script before;  // typed into the form before the field refused
  test::Script typed;   // what is typed there
  Told told;
  const char* type;            // the import's cells: distribution_type, amount, per_share, reinvest_price
  const char* amount;          //
  const char* per_share;       //
  const char* reinvest_price;  //
  const char* field;           // the import's column, the form's field
  const char* message;         // the import's; kMessage: the form's too
};

const BadDistribution kBadDistributions[] = {
    {"an amount of 0",
     "IBM",
     {kEnter, kEnter},
     {"0", kEnter},
     Told::kBeep,
     "DIV",
     "0",
     "",
     "",
     "amount",
     "must not be 0"},
    {"an unknown type",
     "IBM",
     {kEnter},
     {"GIFT", kEnter},
     Told::kLookUp,
     "GIFT",
     "10",
     "",
     "",
     "distribution_type",
     "unknown distribution type GIFT"},
    {"a per-share amount over its field",
     "TINY",
     {kEnter, kEnter},
     {"100", kEnter},
     Told::kMessage,
     "DIV",
     "100",
     "",
     "",
     "amount",
     "Per share amount too large for the field"},
    // The amount of a fee skips the per-share amount; ESC goes back to it from Notes.
    {"a fee with a per-share amount",
     "IBM",
     {kEnter, "FEE", kEnter, "10", kEnter, kEsc},
     {"0.5", kEnter},
     Told::kMessage,
     "FEE",
     "10",
     "0.5",
     "",
     "per_share",
     "a fee has no per-share amount"},
    // The distribution is written, then its reinvestment is asked.
    {"a reinvestment price of 0",
     "IBM",
     {kEnter, kEnter, "10", kEnter, kEnter, kEnter, kEnter},
     {"0", kEnter},
     Told::kBeep,
     "DIV",
     "10",
     "",
     "0",
     "reinvest_price",
     "must not be 0"},
    {"a reinvestment buying more shares than the field holds",
     "IBM",
     {kEnter, kEnter, "10000", kEnter, kEnter, kEnter, kEnter},
     {"0.0001", kEnter},
     Told::kMessage,
     "DIV",
     "10000",
     "",
     "0.0001",
     "reinvest_price",
     "the shares it buys do not fit the shares field"},
};

// IBM holds 300 shares; TINY a ten-thousandth of one, so that a distribution of 100.00 comes to 1,000,000.00
// a share.
class DistributionEntries : public test::SecurityData {
 protected:
  void SetUp() override {
    SecurityData::SetUp();
    BLD_DIS_TYPE(*app);
    add_security("IBM", "IBM", "300", "3000.00");
    add_security("TINY", "Tiny", "0.0001", "1.00");
  }
  bool shown(size_t from, const std::string& text) {
    for (size_t i = from; i < term.shots.size(); ++i) {
      if (term.shots[i].dump().find(text) != std::string::npos) return true;
    }
    return false;
  }
  size_t count(const char* what) {
    int64_t n = 0;
    if (std::string(what) == "lots") {
      app->data().opn.count(n);
    } else {
      app->data().dis.count(n);
    }
    return static_cast<size_t>(n);
  }
};

TEST_F(DistributionEntries, TheFormAndTheImportRefuseTheSameDistributionAtTheSameField) {
  for (const BadDistribution& c : kBadDistributions) {
    SCOPED_TRACE(c.what);
    // The form: the fields up to the one refused, what is typed there, a key for its message or look-up,
    // then CTRL-ESC.
    restart_keys();
    keys(c.before);
    const size_t field_at = keys(c.typed);
    if (c.told == Told::kMessage) keys({kEnter});
    if (c.told == Told::kLookUp) keys({kEsc});
    const size_t left = keys({kCtrlEsc});
    const int beeps = term.beeps();
    const size_t lots = count("lots");
    app->ui.screen().set_area_last_written(Area{1, 1, 1});
    Str<5> symbol(c.symbol);
    Date date = kDay;
    DISTR_FOR(*app, symbol, kAdd, date);
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_EQ(term.shots.at(left).cursor_row(), term.shots.at(field_at).cursor_row());
    switch (c.told) {
      case Told::kMessage:
        EXPECT_TRUE(shown(field_at, c.message));
        break;
      case Told::kLookUp:
        EXPECT_TRUE(shown(field_at, "Distribution Type"));
        EXPECT_EQ(term.beeps() - beeps, 1);  // on leaving it without a choice
        break;
      case Told::kBeep:
        EXPECT_EQ(term.beeps() - beeps, 1);
        break;
    }
    EXPECT_EQ(count("lots"), lots);

    const size_t distributions = count("distributions");
    const std::string line =
        std::string("kind,symbol,date,distribution_type,amount,per_share,reinvest_price\n") +
        "distribution," + c.symbol + "," + cli::iso_date(kDay) + "," + c.type + "," + c.amount + "," +
        c.per_share + "," + c.reinvest_price + "\n";
    const cli::ImportSummary summary = cli::import_csv(*app, line);
    ASSERT_EQ(summary.bad.size(), 1u);
    EXPECT_EQ(summary.bad[0].column, c.field);
    EXPECT_EQ(summary.bad[0].reason, c.message);
    EXPECT_EQ(count("distributions"), distributions);
    EXPECT_EQ(count("lots"), lots);
  }
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
