#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "book/charts/portfolio_value.h"
#include "book/plain_months.h"
#include "book/report_records.h"
#include "book/trades/distributions.h"
#include "book/trades/maintenance.h"
#include "book/trades/purchases.h"
#include "book/trades/sales.h"
#include "book/trades/splits.h"
#include "data/chart_summary.h"
#include "data/display_format.h"

namespace quorix::test {
namespace {

// Runs SQL on a file with a connection of its own, as another program would.
void other_connection(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

long long count_of(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return -1;
  const long long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  return n;
}

// Four securities over three years: a stock bought, sold and split, a fund whose lots' cost its average
// works out, a fund of two categories whose worked-out cost hangs on the holding period and today, and one
// never priced. Prices on most days around each month's end, some months without.
class PortfolioSummaryTest : public ReportRecords {
 protected:
  void SetUp() override {
    ReportRecords::SetUp();
    BLD_SEC_TYPE(*book);
    book->settings.hold_days = 365;
    security("AAA", "Alpha Corp", "", true);
    fund("AVG", "SCAT", 1, 0);
    fund("DCA", "DCAT", 3, 0);
    security("NOP", "Never Priced", "", true);
    for (const char* symbol : {"AAA", "AVG", "DCA", "NOP"}) {
      const int seed = symbol[1] + symbol[2];
      for (int month = 0; month < 30; month += 1 + seed % 4) {
        const Date bought = d(2024 + month / 12, 1 + month % 12, 1 + (seed + month) % 27);
        lot(symbol, bought, std::to_string(2 + (seed + month) % 7).c_str(), "4",
            std::to_string(20 + month).c_str(), "0.00", "");
        if (month % 5 == 2) {
          closed(symbol, bought + 120, bought, "Y", "1.5", "5", "7.50", "0.00", "4",
                 (std::to_string(month) + ".25").c_str(), "0.00");
        }
      }
      if (std::string(symbol) == "NOP") continue;
      for (int month = 3; month < 36; ++month) {
        if (month % 7 == 4) continue;
        for (const int day : {3, 17, 26}) {
          const std::string p =
              std::to_string(6 + (seed * day + month) % 13) + "." + std::to_string(month % 10) + "5";
          price(symbol, d(2024 + month / 12, 1 + month % 12, day), p.c_str());
        }
      }
    }
    book->data().SPL = SplRec{"AAA", d(2024, 9, 10), SplitRatio::whole(1), SplitRatio::whole(2)};
    ASSERT_EQ(book->data().spl.add(), Rc::kOk);
  }

  void fund(const char* symbol, const char* method, int sold_flag, Date migrated) {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.NAME = symbol;
    book->SEC.TYPE = "LCS";
    book->SEC.SELL_METHOD = method;
    book->SEC.OPN_SHARES = sh("60");
    book->SEC.OPN_AMT = m("713.29");
    book->SEC.ST_OPN_SHARE = sh("15");
    book->SEC.ST_OPN_AMT = m("201.13");
    book->SEC.DCAT_SEL_FLG = sold_flag;
    book->SEC.MIG_DATE = migrated;
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
  }

  sqlite3* db() { return book->data().db().handle(); }
  long long stale_marks() {
    long long n = 0;
    for (const char* schema : {"main", "prc", "opn", "cls"})
      n += count_of(db(), std::string("SELECT count(*) FROM ") + schema + ".chart_stale");
    return n;
  }
  long long summary_rows() { return count_of(db(), "SELECT count(*) FROM main.chart_summary"); }

  // The chart over every range that tells a summary apart from the records: all of it up to today and
  // up to a month's end, and ranges that begin or end inside a month, on a day with a price or a change
  // of the same month after it, all against the plain reckoning.
  void expect_plain(const std::string& what) {
    const struct {
      Date from, to;
    } ranges[] = {
        {0, 0},
        {0, d(2025, 10, 31)},
        {0, d(2025, 10, 20)},
        {d(2024, 6, 10), d(2025, 6, 4)},
        {d(2025, 2, 14), d(2026, 3, 18)},
        {0, d(2024, 3, 2)},
    };
    for (const auto& r : ranges) {
      const Date to = r.to != 0 ? r.to : book->today();
      expect_same_months(portfolio_values(*book, r.from, r.to), plain_values(*book, r.from, to),
                         what + " to " + fmt_date(to));
    }
  }

  Found<SecRec> sec(const char* symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    return book->data().sec.find(key);
  }
};

// After each kind of write the chart is what the records give, first with the written securities worked
// out again and then from the summary stored for them; every other security is read from the summary.
TEST_F(PortfolioSummaryTest, AgreesWithTheRecordsAfterEachKindOfWrite) {
  const struct {
    const char* name;
    std::function<void()> write;
  } writes[] = {
      {"a purchase",
       [&] {
         Purchase p;
         p.lot = OpnRec{"AAA", d(2025, 10, 24), sh("3"), pr("7"), m("21.00"), {}, ""};
         ASSERT_TRUE(write_purchase(*book, p));
       }},
      {"a sale at the average cost",
       [&] {
         Sale sale;
         sale.method = "SCAT";
         sale.symbol = "AVG";
         sale.date = d(2025, 10, 22);
         sale.shares = sh("4");
         sale.price = pr("9");
         sale.amount = m("36.00");
         book->SEC = sec("AVG").record;
         const std::optional<SaleList> list = match_sale(*book, sale);
         ASSERT_TRUE(list);
         ASSERT_TRUE(write_sale(*book, sale, *list));
       }},
      {"the open totals an average divides, by raw SQL",
       [&] {
         ASSERT_EQ(
             sqlite3_exec(db(), "UPDATE main.security SET OPN_AMT = OPN_AMT + 8679 WHERE SYMBOL = 'AVG'",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
       }},
      {"a split",
       [&] {
         ASSERT_TRUE(split_security(
             *book, StockSplit{"DCA", d(2025, 3, 3), SplitRatio::whole(2), SplitRatio::whole(3)}));
       }},
      {"a price added", [&] { price("AAA", d(2025, 10, 28), "44"); }},
      {"a month's last price changed",
       [&] {
         const Found<PrcRec> p = book->data().prc.find(PrcRec{"AVG", d(2025, 5, 26), {}, {}});
         ASSERT_TRUE(p);
         PrcRec r = p.record;
         r.PRICE = pr("99.99");
         ASSERT_EQ(book->data().prc.put(p.pos, r), Rc::kOk);
       }},
      {"a price deleted",
       [&] {
         const Found<PrcRec> p = book->data().prc.find(PrcRec{"AAA", d(2025, 10, 17), {}, {}});
         ASSERT_TRUE(p);
         ASSERT_EQ(book->data().prc.erase(p.pos), Rc::kOk);
       }},
      {"a price after the last day", [&] { price("DCA", d(2026, 12, 28), "50"); }},
      {"a reinvested distribution",
       [&] {
         const DisRec dis{"AAA", d(2025, 6, 2), "DIV", m("30.00"), Price{}, {}};
         ASSERT_TRUE(write_distribution(*book, Distribution{kAdd, dis, 0}));
         Purchase p;
         p.action = kReinvest;
         p.lot = *reinvestment_lot(dis, pr("12"));
         ASSERT_TRUE(write_purchase(*book, p));
       }},
      {"a range delete",
       [&] {
         ASSERT_TRUE(
             delete_range(*book, RangeDelete{RangeKind::kPrices, "AVG", d(2024, 10, 1), d(2025, 2, 28)}));
       }},
      {"a method changed", [&] { change_security("AVG", [](SecRec& s) { s.SELL_METHOD = "FIFO"; }); }},
      {"the holding period", [&] { book->settings.hold_days = 200; }},
      {"today", [&] { book->clock = [] { return d(2026, 12, 27); }; }},
      {"a security deleted", [&] { ASSERT_EQ(book->data().sec.erase(sec("NOP").pos), Rc::kOk); }},
      {"a security filed again under the deleted one's symbol", [&] { fund("NOP", "SCAT", 1, 0); }},
  };
  expect_plain("at first");
  for (const auto& w : writes) {
    ASSERT_EQ(stale_marks(), 0) << w.name;
    w.write();
    expect_plain(w.name);
    EXPECT_EQ(stale_marks(), 0) << w.name;
    expect_plain(w.name + std::string(", from the summary"));
  }
  EXPECT_EQ(summary_rows(), 4);
  EXPECT_TRUE(stops.empty());
}

// The marks are written in the writer's own transaction: a write undone takes its mark with it, and while
// a write is open the chart sees it but stores nothing.
TEST_F(PortfolioSummaryTest, UndoneWritesAndOpenTransactions) {
  expect_plain("at first");
  {
    const Bulk group(book->data().db());
    price("AAA", d(2025, 10, 27), "70");
    lot("AVG", d(2025, 3, 3), "5", "5", "25.00", "0.00", "");
    EXPECT_GT(stale_marks(), 0);
    expect_plain("with the group open");
  }
  EXPECT_EQ(stale_marks(), 0);
  expect_plain("after the group was undone");
  // Undone after the summary was stored with the write open: nothing was.
  ASSERT_EQ(book->data().db().begin(), SQLITE_OK);
  change_security("DCA", [](SecRec& s) { s.SELL_METHOD = "FIFO"; });
  expect_plain("in a transaction");
  ASSERT_EQ(book->data().db().rollback(), SQLITE_OK);
  expect_plain("after the rollback");
  EXPECT_TRUE(stops.empty());
}

// Writes by another program: raw SQL on a file the program has closed, with or without the triggers.
TEST_F(PortfolioSummaryTest, WritesOfAnotherConnection) {
  expect_plain("at first");
  CLOSE_FILES(*book);
  other_connection(dir.path() / "OPEN.DAT", "UPDATE open_lot SET SHARES = SHARES * 3 WHERE SYMBOL = 'AAA'");
  other_connection(dir.path() / "PRC_HST.DAT",
                   "DELETE FROM price WHERE SYMBOL = 'DCA' AND PRICE_DATE > 739000");
  start();
  expect_plain("after raw SQL");
  // A trigger dropped and a write past it: the file's marks are made again and every security is stale.
  expect_plain("stored again");
  CLOSE_FILES(*book);
  other_connection(dir.path() / "CLOSE.DAT",
                   "DROP TRIGGER closed_lot_chart_delete; DELETE FROM closed_lot WHERE SYMBOL = 'AVG'");
  other_connection(dir.path() / "SECURITY.DAT",
                   "DROP TRIGGER security_chart_change; CREATE TRIGGER security_chart_change AFTER UPDATE ON "
                   "security BEGIN SELECT 1; END");
  start();
  EXPECT_EQ(summary_rows(), 0);
  EXPECT_EQ(count_of(db(), "SELECT count(*) FROM cls.sqlite_schema WHERE name = 'closed_lot_chart_delete'"),
            1);
  expect_plain("after a lost trigger");
  EXPECT_TRUE(stops.empty());
}

std::map<std::string, std::string> folder_bytes(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
  }
  return files;
}

// A folder of the version before the summary: upgraded at its first open, every security stale; read only,
// it is worked out from the records and nothing is written, with or without the summary.
TEST_F(PortfolioSummaryTest, OlderAndReadOnlyFolders) {
  const std::vector<MonthValue> want = plain_values(*book, 0, book->today());
  expect_plain("at first");
  lot("AAA", d(2025, 10, 24), "3", "7", "21.00", "0.00", "");  // stale when read only
  const std::vector<MonthValue> now = plain_values(*book, 0, book->today());
  CLOSE_FILES(*book);
  auto read_only = [&](const std::string& what) {
    const auto before = folder_bytes(dir.path());
    book = std::make_unique<Book>(dir.path());
    book->clock = fixed_today;
    book->stop = [this](const std::string& msg) { stops.push_back(msg); };
    book->settings.hold_days = 365;
    book->files = std::make_unique<DataFiles>(dir.path(), book->buffers(), true);
    open_data(*book);
    expect_same_months(portfolio_values(*book, 0, 0), now, what);
    CLOSE_FILES(*book);
    EXPECT_TRUE(folder_bytes(dir.path()) == before) << what;
  };
  read_only("read only");
  for (const char* file : {"SECURITY.DAT", "PRC_HST.DAT", "OPEN.DAT", "CLOSE.DAT"}) {
    // What the version before did not have: the summary, the marks and their triggers.
    sqlite3* old = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / file).c_str(), &old), SQLITE_OK);
    std::string drops = "PRAGMA user_version=3; ";
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(old,
                       "SELECT type, name FROM sqlite_schema WHERE name LIKE '%chart%' AND type <> 'index'",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      drops += std::string("DROP ") + reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) + " " +
               reinterpret_cast<const char*>(sqlite3_column_text(s, 1)) + "; ";
    }
    sqlite3_finalize(s);
    sqlite3_close(old);
    EXPECT_NE(drops.find("trigger"), std::string::npos) << file;
    other_connection(dir.path() / file, drops);
  }
  read_only("read only, of the version before");
  start();
  book->settings.hold_days = 365;
  for (const char* schema : {"main", "prc", "opn", "cls", "dis", "brk"}) {
    EXPECT_EQ(count_of(db(), std::string("PRAGMA ") + schema + ".user_version"), kSchemaVersion) << schema;
  }
  expect_same_months(portfolio_values(*book, 0, 0), now, "upgraded");
  EXPECT_EQ(summary_rows(), 4);
  EXPECT_NE(want.back().cost, now.back().cost);
  EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace quorix::test
