// The same bad securities typed into the security form and given to the import: both refuse them at the same
// field. Where the form has a message the import gives the same one; where the form opens a look-up instead
// (a broker not filed, an unknown type) the import gives the book's message; a blank name the form beeps at
// the import calls "must be given".
#include <gtest/gtest.h>

#include <string>

#include "cli/import.h"
#include "holdings/security_data.h"
#include "screens/holdings/security.h"

namespace quorix {
namespace {

using namespace test::keys;

constexpr const char* kAcme = "Acme Brokers";  // the fixture's broker

// What the form does with the field refused.
enum class Told { kMessage, kBeep, kLookUp };

struct BadSecurity {
  const char* what;
  const char *symbol, *name, *broker, *type, *method;
  const char* field;  // the import's column, the form's field
  Told told;
  const char* look_up;  // kLookUp: the title of the look-up the form opens
  const char* message;  // the import's; kMessage: the form's too
};

const BadSecurity kBadSecurities[] = {
    {"a symbol filed already", "IBM", "Again", kAcme, "S", "FIFO", "symbol", Told::kMessage, nullptr,
     "Creates duplicate key"},
    {"a blank name", "NEW", "", kAcme, "S", "FIFO", "name", Told::kBeep, nullptr, "must be given"},
    {"a broker not filed", "NEW", "New Co", "Elsewhere", "S", "FIFO", "broker", Told::kLookUp,
     "Select Broker/Inv Co", "no broker Elsewhere (add it with a broker line first)"},
    {"an unknown type", "NEW", "New Co", kAcme, "COM", "FIFO", "type", Told::kLookUp, "Security Type",
     "unknown security type COM"},
    {"a fund-only method for a stock", "NEW", "New Co", kAcme, "S", "SCAT", "method", Told::kMessage, nullptr,
     "This sell method is only valid for Mutual Funds."},
};

// The form's fields in the order they are typed, by the import's column names.
const char* const kFormFields[] = {"symbol", "name", "broker", "account", "type", "div_per_year", "method"};

class SecurityEntries : public test::SecurityData {
 protected:
  void SetUp() override {
    SecurityData::SetUp();
    add_security("IBM", "Intl Business Machines");
  }
  bool shown(size_t from, const std::string& text) {
    for (size_t i = from; i < term.shots.size(); ++i) {
      if (term.shots[i].dump().find(text) != std::string::npos) return true;
    }
    return false;
  }
  int64_t securities() {
    int64_t n = 0;
    app->data().sec.count(n);
    return n;
  }
};

TEST_F(SecurityEntries, TheFormAndTheImportRefuseTheSameSecurityAtTheSameField) {
  const int64_t filed = securities();
  for (const BadSecurity& c : kBadSecurities) {
    SCOPED_TRACE(c.what);
    // The form: each field up to the one refused, then a key for its message or look-up, then CTRL-ESC.
    restart_keys();
    const char* typed[] = {c.symbol, c.name, c.broker, "", c.type, "", c.method};
    size_t field_at = 0;
    for (size_t i = 0; i < std::size(kFormFields); ++i) {
      const size_t at = keys({typed[i], kEnter});
      if (std::string(kFormFields[i]) == c.field) {
        field_at = at;
        break;
      }
    }
    if (c.told == Told::kMessage) keys({kEnter});
    if (c.told == Told::kLookUp) keys({kEsc});
    const size_t left = keys({kCtrlEsc});
    const int beeps = term.beeps();
    app->ui.screen().set_area_last_written(Area{1, 1, 1});
    EXPECT_EQ(SECURITY_FOR(*app, kAdd), kAdd);
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_EQ(term.shots.at(left).cursor_row(), term.shots.at(field_at).cursor_row());
    switch (c.told) {
      case Told::kMessage:
        EXPECT_TRUE(shown(field_at, c.message));
        break;
      case Told::kLookUp:
        EXPECT_TRUE(shown(field_at, c.look_up));
        break;
      case Told::kBeep:
        EXPECT_EQ(term.beeps() - beeps, 1);
        break;
    }

    const std::string line = std::string("kind,symbol,name,broker,type,method,ira\nsecurity,") + c.symbol +
                             "," + c.name + "," + c.broker + "," + c.type + "," + c.method + ",N\n";
    const cli::ImportSummary summary = cli::import_csv(*app, line);
    ASSERT_EQ(summary.bad.size(), 1u);
    EXPECT_EQ(summary.bad[0].column, c.field);
    EXPECT_EQ(summary.bad[0].reason, c.message);
    EXPECT_EQ(securities(), filed);
  }
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
