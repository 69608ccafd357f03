/*
 * Checks that a security's lots, closed lots, distributions and prices follow it when its symbol
 * changes and go when it is deleted. The tests start from OLD and OTHER, whose logs begin on the
 * same day. Some run the cascade directly; others send keys to the security form, which works on
 * the record last read into app->SEC. Results are read back as a count for each log, and the
 * cascade window from the pictures kept at each flush. The failure tests rest on one rule: a
 * symbol has at most one price a day.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/state/open_files.h"
#include "book/state/sell_methods.h"
#include "book/state/types.h"
#include "screens/holdings/cascade_view.h"
#include "screens/holdings/security.h"
#include "support/golden.h"
#include "support/key_script.h"
#include "support/screen_shots.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using namespace test::keys;

// Keeps the screen as it stood at every flush as well: the cascade reads no key while its window is open.
class FlushShots : public test::ShotTerminal {
 public:
  void flush() override {
    ShotTerminal::flush();
    // Only the VirtualTerminal part is copied, so a picture does not carry the list of earlier
    // pictures with it.
    flushed.push_back(*this);
  }
  std::vector<VirtualTerminal> flushed;
};

// How many entries a symbol has in each log. Equality compares all four counts, so Logs{} stands
// for a symbol with no entries.
struct Logs {
  int open = 0;
  int closed = 0;
  int distr = 0;
  int prices = 0;
  friend bool operator==(const Logs&, const Logs&) = default;
};
std::ostream& operator<<(std::ostream& os, const Logs& l) {
  return os << "{open " << l.open << ", closed " << l.closed << ", distr " << l.distr << ", prices "
            << l.prices << "}";
}

// A log record of the symbol on the day, all else empty.
template <class R>
void keyed(R& record, const char* symbol, Date day) {
  record = R{};
  record.SYMBOL = symbol;
  // Prices keep their day in PRICE_DATE, the others in DATE. The choice is made at compile time
  // and the other branch is dropped, as it would not compile for a record without that field.
  if constexpr (requires { record.PRICE_DATE; }) {
    record.PRICE_DATE = day;
  } else {
    record.DATE = day;
  }
}

class Cascade : public ::testing::Test {
 protected:
  // The files are opened before anything is stored in them. The clock stands still at 12/20/2026,
  // and stop messages are collected in `stops` for the tests to check.
  void SetUp() override {
    app = std::make_unique<App>(dir.path(), term);
    app->clock = [] { return make_date(2026, 12, 20); };
    app->stop = [this](const std::string& m) { stops.push_back(m); };
    open_data(*app);
    BLD_SEC_TYPE(*app);
    BLD_SEL_METH(*app);
    // The cascade window opens below this area: with row 1 set here, it stands at rows 2 to 4.
    app->ui.screen().set_area_last_written(Area{1, 1, 1});
    app->BRK = BrkRec{};
    app->BRK.NAME = "Acme";
    ASSERT_EQ(app->data().brk.add(), Rc::kOk);
    store("OLD", Logs{3, 2, 1, 2});
    store("OTHER", Logs{1, 1, 1, 1});
  }
  void TearDown() override { CLOSE_FILES(*app); }

  // A security with `n` records in each log, dated from 01/05/2026 on, a day apart.
  void store(const char* symbol, Logs n) {
    DataFiles& f = app->data();
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->SEC.NAME = std::string("Name of ") + symbol;
    app->SEC.TYPE = "S";
    app->SEC.SELL_METHOD = "FIFO";
    app->SEC.IRA = "N";
    app->SEC.BROKER = "Acme";
    ASSERT_EQ(f.sec.add(), Rc::kOk);
    // OLD's three lots fall on 01/05, 01/06 and 01/07. The failure tests rely on this first day
    // for their collision.
    const Date first = make_date(2026, 1, 5);
    for (int i = 0; i < n.open; ++i) {
      keyed(app->OPN, symbol, first + i);
      ASSERT_EQ(f.opn.add(), Rc::kOk);
    }
    for (int i = 0; i < n.closed; ++i) {
      keyed(app->CLS, symbol, first + i);
      ASSERT_EQ(f.cls.add(), Rc::kOk);
    }
    for (int i = 0; i < n.distr; ++i) {
      keyed(app->DIS, symbol, first + i);
      ASSERT_EQ(f.dis.add(), Rc::kOk);
    }
    for (int i = 0; i < n.prices; ++i) {
      keyed(app->PRC, symbol, first + i);
      ASSERT_EQ(f.prc.add(), Rc::kOk);
    }
  }

  template <class R>
  int count_of(RecordFile<R>& file, const char* symbol) {
    // The search key is set in the file's own buffer, which overwrites the record held there.
    file.buffer() = R{};
    file.buffer().SYMBOL = symbol;
    std::vector<int64_t> positions;
    EXPECT_EQ(file.positions(1, positions), Rc::kOk);
    return static_cast<int>(positions.size());
  }
  Logs logs_of(const char* symbol) {
    DataFiles& f = app->data();
    return Logs{count_of(f.opn, symbol), count_of(f.cls, symbol), count_of(f.dis, symbol),
                count_of(f.prc, symbol)};
  }
  bool security_exists(const char* symbol) {
    // Finding the security also reads it into app->SEC. A call just before SECURITY_FOR gives the
    // form its record; one after it shows what was written.
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    return app->data().sec.get_by_key() == Rc::kOk;
  }

  // The text of the cascade window's line, at every flush.
  std::vector<std::string> cascade_lines() {
    std::vector<std::string> lines;
    for (const VirtualTerminal& shot : term.flushed) {
      for (int r = 1; r <= 25; ++r) {
        const std::string t = shot.row_text(r);
        // A flush that left the line as it was adds nothing; the same text after a different line
        // would be kept again.
        if (t.find(" Entries:") != std::string::npos && (lines.empty() || lines.back() != t)) {
          lines.push_back(t);
        }
      }
    }
    return lines;
  }

  // Members are destroyed from the last to the first, so the app goes before the terminal and the
  // directory it was built on.
  test::TempDir dir;
  FlushShots term;
  std::unique_ptr<App> app;
  std::vector<std::string> stops;
};

TEST_F(Cascade, ChangeMovesEveryLogToTheNewSymbolAndCountsEachLog) {
  UPD_SEC(*app, "OLD", "NEW");
  EXPECT_EQ(logs_of("NEW"), (Logs{3, 2, 1, 2}));
  EXPECT_EQ(logs_of("OLD"), Logs{});
  EXPECT_EQ(logs_of("OTHER"), (Logs{1, 1, 1, 1}));
  EXPECT_TRUE(stops.empty());

  // Each log starts again from 0 and ends on its own count.
  EXPECT_EQ(cascade_lines(), test::text_lines(R"(
║                Changing Open Log Entries:         0                          ║
║                Changing Open Log Entries:         3                          ║
║                Changing Close Log Entries:        0                          ║
║                Changing Close Log Entries:        2                          ║
║                Changing Distr Log Entries:        0                          ║
║                Changing Distr Log Entries:        1                          ║
║                Changing Price History Entries:    0                          ║
║                Changing Price History Entries:    2                          ║
)"));

  // The window: 80 columns, placed below the area last written, in the colours of Activity All / OTHER.
  const VirtualTerminal& shot = term.flushed.back();
  EXPECT_TRUE(test::shows_rows(shot, 2, R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                Changing Price History Entries:    2                          ║
╚══════════════════════════════════════════════════════════════════════════════╝
)"));
  // Column 18 of row 3 is the C of "Changing": the frame takes column 1 and blanks columns 2 to
  // 17.
  EXPECT_EQ(shot.colour_at(3, 18), (Colour{7, 1}));
  // Closed again afterwards.
  app->ui.screen().flush(term);
  EXPECT_EQ(term.row_text(3), "");
}

TEST_F(Cascade, ABlankNewSymbolDeletesEveryLogOfTheOldOne) {
  UPD_SEC(*app, "OLD", "");
  EXPECT_EQ(logs_of("OLD"), Logs{});
  EXPECT_EQ(logs_of("OTHER"), (Logs{1, 1, 1, 1}));
  EXPECT_EQ(cascade_lines(), test::text_lines(R"(
║                Deleting Open Log Entries:         0                          ║
║                Deleting Open Log Entries:         3                          ║
║                Deleting Close Log Entries:        0                          ║
║                Deleting Close Log Entries:        2                          ║
║                Deleting Distr Log Entries:        0                          ║
║                Deleting Distr Log Entries:        1                          ║
║                Deleting Price History Entries:    0                          ║
║                Deleting Price History Entries:    2                          ║
)"));
}

TEST_F(Cascade, AFailedWriteStopsWithTheLogsPrefixAndUndoesTheCascade) {
  // Both have a price on 01/05/2026: the lots and distributions move, then that price cannot.
  EXPECT_FALSE(carry_security_logs(*app, "OLD", "OTHER"));
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0], "Price History : Creates duplicate key");
  EXPECT_EQ(logs_of("OLD"), (Logs{3, 2, 1, 2}));
  EXPECT_EQ(logs_of("OTHER"), (Logs{1, 1, 1, 1}));
}

// The form: a new symbol typed over the old one, accepted at once.
TEST_F(Cascade, ChangingTheSymbolInTheFormCarriesItsLogs) {
  ASSERT_TRUE(security_exists("OLD"));
  term.type("NEW");
  term.push(kCtrlEnter);
  EXPECT_EQ(SECURITY_FOR(*app, kChange), 0);
  EXPECT_FALSE(security_exists("OLD"));
  // This reads NEW's stored record into app->SEC, so the name below comes from the file and not
  // from the form.
  ASSERT_TRUE(security_exists("NEW"));
  EXPECT_EQ(app->SEC.NAME, "Name of OLD");
  EXPECT_EQ(logs_of("NEW"), (Logs{3, 2, 1, 2}));
  EXPECT_EQ(logs_of("OLD"), Logs{});
  EXPECT_EQ(cascade_lines().back(),
            "║                Changing Price History Entries:    2                          ║");
  EXPECT_TRUE(stops.empty());
}

// A price typed with the new symbol on a day the old symbol has a price: it is recorded after the prices
// moved, so it takes that day's place instead of colliding with it.
TEST_F(Cascade, APriceTypedWithTheNewSymbolJoinsTheMovedPrices) {
  ASSERT_TRUE(security_exists("OLD"));
  term.type("NEW");
  // The first Enter takes the new symbol and the rest pass over the fields up to the price's date.
  for (int i = 0; i < 8; ++i) term.push(kEnter);
  term.type("01/05/26");
  term.push(kEnter);
  term.type("7.5");
  term.push(kEnter);
  EXPECT_EQ(SECURITY_FOR(*app, kChange), 0);
  EXPECT_TRUE(stops.empty());
  // Still 2 prices, not 3: the typed one replaced the price moved to 01/05, and the one on 01/06
  // stayed.
  EXPECT_EQ(logs_of("NEW"), (Logs{3, 2, 1, 2}));
  app->PRC = PrcRec{};
  app->PRC.SYMBOL = "NEW";
  app->PRC.PRICE_DATE = make_date(2026, 1, 5);
  ASSERT_EQ(app->data().prc.get_by_key(), Rc::kOk);
  EXPECT_EQ(app->PRC.PRICE.to_string(), "7.5000");
  EXPECT_EQ(app->work_date, make_date(2026, 1, 5));
}

TEST_F(Cascade, DeletingInTheFormAsksAgainAndTakesTheLogsWithIt) {
  // Declined: nothing goes.
  ASSERT_TRUE(security_exists("OLD"));
  term.push({kEnter, Key::character(U'N')});
  EXPECT_EQ(SECURITY_FOR(*app, kDelete), 3);
  // Picture 1 is the screen when the second key, the N, is read: the Enter before it has brought
  // up the question.
  EXPECT_NE(term.shots.at(1).dump().find("Confirm Delete (will also delete logs)"), std::string::npos);
  EXPECT_TRUE(security_exists("OLD"));
  EXPECT_EQ(logs_of("OLD"), (Logs{3, 2, 1, 2}));

  ASSERT_TRUE(security_exists("OLD"));
  term.push({kEnter, Key::character(U'Y')});
  EXPECT_EQ(SECURITY_FOR(*app, kDelete), 0);
  // Checked first, because security_exists puts its own symbol into app->SEC.
  EXPECT_TRUE(app->SEC.SYMBOL.empty());
  EXPECT_FALSE(security_exists("OLD"));
  EXPECT_EQ(logs_of("OLD"), Logs{});
  EXPECT_EQ(logs_of("OTHER"), (Logs{1, 1, 1, 1}));
  EXPECT_EQ(cascade_lines().back(),
            "║                Deleting Price History Entries:    2                          ║");
  EXPECT_TRUE(stops.empty());
}

TEST_F(Cascade, AFailedCascadeUndoesEveryWriteOfTheForm) {
  // An orphan price of "NEWER" on 01/05/2026 stands where OLD's first price would go.
  keyed(app->PRC, "NEWER", make_date(2026, 1, 5));
  ASSERT_EQ(app->data().prc.add(), Rc::kOk);
  // The undo must work the same with the log_tx setting off and on.
  for (const char log_tx : {'N', 'Y'}) {
    app->settings.log_tx = log_tx == 'Y';
    stops.clear();
    ASSERT_TRUE(security_exists("OLD"));
    term.type("NEWER");
    term.push(kCtrlEnter);
    EXPECT_EQ(SECURITY_FOR(*app, kChange), 2) << log_tx;
    EXPECT_EQ(stops, std::vector<std::string>{"Price History : Creates duplicate key"}) << log_tx;
    EXPECT_TRUE(security_exists("OLD")) << log_tx;
    EXPECT_FALSE(security_exists("NEWER")) << log_tx;
    EXPECT_EQ(logs_of("OLD"), (Logs{3, 2, 1, 2})) << log_tx;
    // The one price is the orphan itself; nothing of OLD's stayed behind.
    EXPECT_EQ(logs_of("NEWER"), (Logs{0, 0, 0, 1})) << log_tx;
  }
}

}  // namespace
}  // namespace quorix
