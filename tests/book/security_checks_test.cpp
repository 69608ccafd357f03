// The check of a whole security entry: the first refusal in the order the fields are entered, each at its
// field; the fields after `through` are not asked; a change checks the method against the security as filed.
#include <gtest/gtest.h>

#include <string>

#include "book/state/sell_methods.h"
#include "book/state/types.h"
#include "book/trades/securities.h"
#include "support/book_fixture.h"

namespace quorix {
namespace {

// A broker, and a fund sold "SCAT" that has had sales.
class SecurityChecks : public test::BookFixture {
 protected:
  // The type and method tables must be built before any check, because an entry's codes are looked
  // up in them. The broker is filed under the same name that entry() fills in, so the broker check
  // passes unless a case changes it.
  void SetUp() override {
    BookFixture::SetUp();
    BLD_SEC_TYPE(*book);
    BLD_SEL_METH(*book);
    book->BRK = BrkRec{};
    book->BRK.NAME = "Acme Brokers";
    ASSERT_EQ(book->data().brk.add(), Rc::kOk);
    book->SEC = entry("FUND", "GRSF", "SCAT").typed;
    // A flag other than 0 marks sales already made under the category method; with 0 the change
    // from SCAT to FIFO below would be accepted.
    book->SEC.DCAT_SEL_FLG = 3;
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
    fund_pos = book->data().sec.position();
  }
  // Fills every field with an acceptable answer, so that each case spoils just the field it is
  // about. The position is left alone, which makes the entry a new security.
  static SecurityEntry entry(const char* symbol, const char* type, const char* method) {
    SecurityEntry e;
    e.typed.SYMBOL = symbol;
    e.typed.NAME = "A Name";
    e.typed.BROKER = "Acme Brokers";
    e.typed.TYPE = type;
    e.typed.SELL_METHOD = method;
    e.typed.IRA = "N";
    return e;
  }
  // An empty verdict means accepted. A refusal may carry an empty message, which leaves just the
  // field, as in "name: " for a blank name.
  static std::string told(const Verdict& v) { return v ? v->field + ": " + v->message : "accepted"; }

  // Position of the filed FUND record. An entry carrying it is a change of that record, so its own
  // symbol is no duplicate.
  int64_t fund_pos = 0;
};

TEST_F(SecurityChecks, TheFirstFieldRefusedIsNamed) {
  // Two fields are wrong at once; the name is asked before the broker, so the name must be the one
  // reported.
  SecurityEntry blank_name_bad_broker = entry("NEW", "S", "FIFO");
  blank_name_bad_broker.typed.NAME = Str<25>();
  blank_name_bad_broker.typed.BROKER = "Elsewhere";
  SecurityEntry bad_broker = entry("NEW", "S", "FIFO");
  bad_broker.typed.BROKER = "Elsewhere";
  SecurityEntry no_ira = entry("NEW", "S", "FIFO");
  no_ira.typed.IRA = Str<1>();
  SecurityEntry changed_away = entry("FUND", "GRSF", "FIFO");
  changed_away.pos = fund_pos;
  SecurityEntry changed_in_place = entry("FUND", "GRSF", "SCAT");
  changed_in_place.pos = fund_pos;
  const struct {
    const char* what;
    SecurityEntry entry;
    SecurityField through;
    const char* told;
  } cases[] = {
      {"a new stock", entry("NEW", "S", "FIFO"), SecurityField::kIra, "accepted"},
      {"another's symbol", entry("FUND", "S", "FIFO"), SecurityField::kIra, "symbol: Creates duplicate key"},
      {"a blank name before a broker not filed", blank_name_bad_broker, SecurityField::kIra, "name: "},
      {"a broker not filed", bad_broker, SecurityField::kIra, "broker: no broker Elsewhere"},
      {"an unknown type", entry("NEW", "COM", "FIFO"), SecurityField::kIra,
       "type: unknown security type COM"},
      {"an unknown type not yet asked", entry("NEW", "COM", "FIFO"), SecurityField::kBroker, "accepted"},
      {"an unknown method", entry("NEW", "S", "BEST"), SecurityField::kIra,
       "method: unknown sell method BEST"},
      {"a fund-only method for a stock", entry("NEW", "S", "SCAT"), SecurityField::kIra,
       "method: This sell method is only valid for Mutual Funds."},
      {"no IRA answer", no_ira, SecurityField::kIra, "ira: "},
      {"a fund with sales leaving its category method", changed_away, SecurityField::kIra,
       "method: Can't change sell method from category method."},
      {"a fund changed under its own symbol and method", changed_in_place, SecurityField::kIra, "accepted"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(told(check_security(*book, c.entry, c.through)), c.told) << c.what;
  }
  // The refusals come back as verdicts alone; none may show up among the fixture's stops.
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix
