// The import: each kind written as its form writes it, and each refusal named by line, column and reason with
// the files left byte for byte as they were.
#include <gtest/gtest.h>

#include "book/state/book.h"
#include "book/state/open_files.h"
#include "cli/csv.h"
#include "cli/import.h"
#include "cli/session.h"
#include "cli/values.h"
#include "cli_fixture.h"

namespace quorix::test {
namespace {

// The broker line comes first because each security line names it, and a security whose broker
// does not exist is refused. Its name holds a comma, so it is quoted wherever it appears. The
// three securities differ in sell method, which the sales below depend on: ACME sells FIFO, PICK
// needs its lots named.
constexpr const char* kSetup =
    "kind,symbol,name,type,method,broker,ira\n"
    "broker,,\"Main Street, Inc.\",,,,\n"
    "security,ACME,Acme Tools,S,FIFO,\"Main Street, Inc.\",N\n"
    "security,FUND,Growth Fund,GRSF,SCAT,\"Main Street, Inc.\",Y\n"
    "security,PICK,Picked Co,S,ID,\"Main Street, Inc.\",N\n";
// These holdings are what the expected figures below are worked from: ACME has 10 shares from
// January 5 and 5 from March 1, PICK has 10 from January 5 and 10 from February 5. Changing a date
// or a count here changes which sales are refused. The second line writes its date the other
// accepted way and leaves the commission empty.
constexpr const char* kBuys =
    "kind,symbol,date,shares,price,commission\n"
    "buy,ACME,2024-01-05,10,20.50,5\n"
    "buy,ACME,03/01/2024,5,22,\n"
    "buy,PICK,2024-01-05,10,10,\n"
    "buy,PICK,2024-02-05,10,12,\n";

class Import : public CliFixture {
 protected:
  void SetUp() override {
    // The securities must be in the files before the purchases that name them. A fatal failure
    // here also keeps the test body from running on a half-filled folder.
    ASSERT_EQ(import_text(kSetup).code, 0);
    ASSERT_EQ(import_text(kBuys).code, 0);
  }

  // Reads the folder through a book of its own, closed again before the next command.
  template <class F>
  void with_book(F&& f) {
    Book book(dir.path());
    open_data(book);
    f(book);
    // A fatal assertion inside a callback returns only from that callback, so the files are still
    // closed here before the next command opens them.
    CLOSE_FILES(book);
  }
  // Looks the record up by symbol alone and copies it out, so the result can be used after the
  // book is closed. Whether the key was found is not reported, so ask only for a symbol that the
  // setup has written.
  SecRec security(const std::string& symbol) {
    SecRec s;
    with_book([&](Book& b) {
      SecRec key;
      key.SYMBOL = symbol;
      s = b.data().sec.find(key).record;
    });
    return s;
  }
  // Copies the open lots of every security in the order the scan gives them. Callers interested in
  // one security filter by symbol themselves.
  std::vector<OpnRec> open_lots() {
    std::vector<OpnRec> lots;
    with_book([&](Book& b) {
      b.data().opn.scan([&](const OpnRec& l, int64_t) {
        lots.push_back(l);
        return true;
      });
    });
    return lots;
  }
};

TEST_F(Import, EveryKindIsWrittenAsItsFormWritesIt) {
  // The PICK sale leaves its shares cell empty: the count comes from the lots cell, 4 + 1 = 5.
  // Cells that a kind has no use for stay empty, since a filled one would be refused.
  const Ran r = import_text(
      "kind,symbol,date,shares,price,amount,commission,method,lots,distribution_type,reinvest_price,old_"
      "shares,"
      "new_shares\n"
      "sell,ACME,2024-06-03,12,25,,4.95,,,,,,\n"
      "sell,PICK,2024-06-03,,15,,,,2024-02-05:4;2024-01-05:1,,,,\n"
      "distribution,ACME,2024-07-01,,,3.00,,,,DIV,25,,\n"
      "price,ACME,2024-08-01,,26,,,,,,,,\n"
      "split,ACME,2024-09-03,,,,,,,,,1,2\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // The header is not counted among the lines read, and the kinds are listed by name, not in the
  // order of the file.
  EXPECT_NE(r.out.find("Lines read: 5"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(distribution 1, price 1, sell 2, split 1)"), std::string::npos) << r.out;
  // FIFO took the January lot whole and two of March's; the reinvestment bought 3.00 / 25; the split doubled.
  const SecRec acme = security("ACME");
  // 10 + 5 bought less 12 sold leaves 3; the reinvestment adds 3.00 / 25 = 0.12; the split makes
  // 3.12 into 6.24.
  EXPECT_EQ(acme.OPN_SHARES.to_string(), "6.2400");
  // The 3 shares left of the March lot cost 3 x 22 = 66.00 and the reinvestment 3.00. The split
  // changes the shares but not the cost.
  EXPECT_EQ(acme.OPN_AMT.to_string(), "69.00");
  // The lots named, in the order named: 4 from February's, 1 from January's.
  const SecRec pick = security("PICK");
  EXPECT_EQ(pick.OPN_SHARES.to_string(), "15.0000");
  std::vector<std::string> lots;
  for (const OpnRec& l : open_lots()) {
    lots.push_back(l.SYMBOL.str() + " " + std::to_string(l.DATE) + " " + l.SHARES.to_string());
  }
  // The lots are compared unsorted, so this also expects the scan to go by symbol and then date:
  // ACME's July lot comes before PICK's, though it was written later. The split has doubled both
  // ACME lots, 3 to 6 and 0.12 to 0.24.
  EXPECT_EQ(lots, (std::vector<std::string>{"ACME " + std::to_string(make_date(2024, 3, 1)) + " 6.0000",
                                            "ACME " + std::to_string(make_date(2024, 7, 1)) + " 0.2400",
                                            "PICK " + std::to_string(make_date(2024, 1, 5)) + " 9.0000",
                                            "PICK " + std::to_string(make_date(2024, 2, 5)) + " 6.0000"}));
  // The split is recorded with the date it took effect.
  std::vector<std::string> splits;
  with_book([&](Book& b) {
    b.data().spl.scan([&](const SplRec& s, int64_t) {
      // The text puts the new shares before the old, the reverse of the columns in the import.
      splits.push_back(s.SYMBOL.str() + " " + cli::iso_date(s.DATE) + " " + s.NEW_SHARES.to_string() +
                       " For " + s.OLD_SHARES.to_string());
      return true;
    });
  });
  EXPECT_EQ(splits, std::vector<std::string>{"ACME 2024-09-03 2.0 For 1.0"});
}

// A sale dated between the two purchases takes from the January lot alone, even last in first out.
TEST_F(Import, ABackDatedSaleTakesOnlyTheLotsHeldOnItsDate) {
  // The method cell overrides the security's own FIFO for this one sale. Choosing among both lots,
  // LIFO would take the 4 from March and leave 1 there; held to the sale's date, it leaves January
  // 10 - 4 = 6 and March its full 5.
  const Ran r = import_text("kind,symbol,date,shares,price,method\nsell,ACME,2024-02-01,4,25,LIFO\n");
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> lots;
  for (const OpnRec& l : open_lots()) {
    if (l.SYMBOL == Str<5>("ACME")) lots.push_back(cli::iso_date(l.DATE) + " " + l.SHARES.to_string());
  }
  EXPECT_EQ(lots, (std::vector<std::string>{"2024-01-05 6.0000", "2024-03-01 5.0000"}));
}

// A line refused after its entry was written is undone as a whole, and the next lines see the security, its
// lots and its prices as they were before it: with --skip-bad the others are kept, without it nothing is.
TEST_F(Import, ALineRefusedAfterItsWritesLeavesNothingForTheNextLines) {
  const char* csv =
      "kind,symbol,date,shares,price\n"
      "buy,ACME,2024-04-01,3,21\n"
      "buy,ACME,2024-04-02,100,30\n"
      "sell,ACME,2024-05-01,18,25\n"
      "buy,ACME,2024-06-01,2,26\n";
  // The order of the passes matters. The first leaves ACME only 2 shares, bought in June, so in
  // the second the sale of 18 would be refused too. The single refusal expected there therefore
  // also shows that without --skip-bad the import ends at the first bad line.
  for (const bool skip_bad : {true, false}) {
    SCOPED_TRACE(skip_bad ? "--skip-bad" : "all or nothing");
    // Taken anew in each pass, because the first one changes the files and the second must be
    // compared with what the first left.
    const auto before = snapshot();
    // Declared outside the block so that it outlives the book, which has to be closed before the
    // folder is read again below.
    cli::ImportSummary summary;
    {
      Book book(dir.path());
      ASSERT_EQ(cli::open_book(book), "");
      cli::ImportOptions options;
      options.skip_bad = skip_bad;
      options.with_each = [](size_t index) { return index == 1 ? std::string("refused after it") : ""; };
      summary = cli::import_csv(book, csv, options);
      CLOSE_FILES(book);
    }
    ASSERT_EQ(summary.bad.size(), 1u) << cli::describe(summary.bad.back());
    EXPECT_EQ(summary.bad[0].line, 3);
    EXPECT_EQ(summary.bad[0].reason, "refused after it");
    // A refused line is reported in bad alone; failure stays empty even when the refusal ends the
    // import.
    EXPECT_TRUE(summary.failure.empty()) << summary.failure;
    if (!skip_bad) {
      EXPECT_EQ(summary.written, 0);
      EXPECT_TRUE(snapshot() == before);
      continue;
    }
    EXPECT_EQ(summary.written, 3);
    // The sale took every share held (15 + 3), so only the last purchase is open.
    const SecRec acme = security("ACME");
    // Had the refused purchase left its lot behind, 118 - 18 + 2 = 102 shares would be open here
    // instead of 2. The amount is the last purchase alone, 2 x 26 = 52.00.
    EXPECT_EQ(acme.OPN_SHARES.to_string(), "2.0000");
    EXPECT_EQ(acme.OPN_AMT.to_string(), "52.00");
    std::vector<std::string> lots;
    for (const OpnRec& l : open_lots()) {
      if (l.SYMBOL == Str<5>("ACME")) lots.push_back(cli::iso_date(l.DATE) + " " + l.SHARES.to_string());
    }
    EXPECT_EQ(lots, std::vector<std::string>{"2024-06-01 2.0000"});
    with_book([&](Book& b) {
      // The price on the refused line's date must be gone as well, not just its lot. Prices are
      // keyed by symbol and date, so both are set for the lookup.
      PrcRec key;
      key.SYMBOL = "ACME";
      key.PRICE_DATE = make_date(2024, 4, 2);
      EXPECT_FALSE(b.data().prc.find(key));
    });
  }
}

TEST_F(Import, SkipBadWritesTheGoodLinesAndListsTheBad) {
  const Ran r = import_text(
      "kind,symbol,date,price\n"
      "price,ACME,2024-08-01,26\n"
      "price,NONE,2024-08-01,26\n"
      "price,FUND,2024-08-01,9\n",
      {"--skip-bad"});
  // A skipped line still makes the exit code 1, although the good lines on both sides of it were
  // written.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 3, column symbol: no security NONE"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Written:    2 (price 2)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Skipped:    1"), std::string::npos) << r.out;
}

// One row of the table of refusals. The name becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct Refusal {
  const char* name;
  const char* csv;
  const char* message;  // what stderr says
};

const Refusal kRefusals[] = {
    {"UnknownColumn", "kind,symbol,colour\nbuy,ACME,red\n", "line 1, column colour: unknown column"},
    {"NoKindColumn", "symbol,date\nACME,2024-01-01\n", "column kind: the header must name the column kind"},
    {"UnknownKind", "kind,symbol\ngift,ACME\n", "line 2, column kind: unknown kind \"gift\""},
    {"OpenQuote", "kind,notes\nbuy,\"never closed\n",
     "quorix import: line 2: a quoted field is never closed"},
    {"MoreFieldsThanColumns", "kind,symbol,date,shares,price\nbuy,ACME,2024-01-05,10,20.00,999.99,5.00\n",
     "line 2: 7 fields, but the header names 5 columns"},
    {"FewerFieldsThanColumns", "kind,symbol,date,shares,price\nbuy,ACME,2024-01-05\n",
     "line 2: 3 fields, but the header names 5 columns"},
    {"UnknownSecurity", "kind,symbol,date,shares,price\nbuy,NONE,2024-01-05,1,1\n",
     "line 2, column symbol: no security NONE"},
    {"ZeroShares", "kind,symbol,date,shares,price\nbuy,ACME,2024-01-05,0,1\n",
     "line 2, column shares: must not be 0"},
    {"NegativePrice", "kind,symbol,date,shares,price\nbuy,ACME,2024-01-05,1,-1\n", "line 2, column price: "},
    {"TooManyDecimals", "kind,symbol,date,shares,price\nbuy,ACME,2024-01-05,1.23456,1\n",
     "line 2, column shares: "},
    {"NoSuchDate", "kind,symbol,date,shares,price\nbuy,ACME,2024-02-30,1,1\n",
     "line 2, column date: no such date"},
    {"TwoDigitYear", "kind,symbol,date,shares,price\nbuy,ACME,1/5/24,1,1\n",
     "line 2, column date: not a date: write yyyy-mm-dd or mm/dd/yyyy"},
    {"AmountTooLarge", "kind,symbol,date,shares,price\nbuy,ACME,2024-01-05,9999999,9999\n",
     "line 2, column price: Amount too large"},
    {"NotesTooLong", "kind,symbol,date,shares,price,notes\nbuy,ACME,2024-01-05,1,1,twenty-one characters\n",
     "line 2, column notes: longer than 20 characters"},
    {"CellNotUsed", "kind,symbol,date,price,shares\nprice,ACME,2024-01-05,1,3\n",
     "line 2, column shares: not used by a price line"},
    {"BadAfterGood", "kind,symbol,date,shares,price\nbuy,ACME,2024-04-01,1,1\nsell,ACME,2024-05-01,100,1\n",
     "line 3, column shares: Can't sell more than the number of open shares."},
    {"SoldBeforeBought", "kind,symbol,date,shares,price\nsell,ACME,2024-01-01,1,1\n",
     "line 2, column shares: Can't sell more than the number of open shares."},
    {"MoreThanHeldOnTheSaleDate", "kind,symbol,date,shares,price\nsell,ACME,2024-02-01,11,1\n",
     "line 2, column shares: Can't sell more than the number of open shares."},
    {"IdLotBoughtAfterTheSale", "kind,symbol,date,price,lots\nsell,PICK,2024-01-20,1,2024-02-05:1\n",
     "line 2, column lots: Can't sell more than the number of open shares."},
    {"FundMethodForStock", "kind,symbol,date,shares,price,method\nsell,ACME,2024-05-01,1,1,SCAT\n",
     "line 2, column method: This sell method is only valid for Mutual Funds."},
    {"UnknownMethod", "kind,symbol,date,shares,price,method\nsell,ACME,2024-05-01,1,1,BEST\n",
     "line 2, column method: unknown sell method BEST"},
    {"IdWithoutLots", "kind,symbol,date,price\nsell,PICK,2024-05-01,1\n",
     "line 2, column lots: the method ID"},
    {"IdLotNotHeld", "kind,symbol,date,price,lots\nsell,PICK,2024-05-01,1,2024-01-06:1\n",
     "line 2, column lots: no open lot of PICK bought on 2024-01-06"},
    {"IdLotTooSmall", "kind,symbol,date,price,lots\nsell,PICK,2024-05-01,1,2024-01-05:11\n",
     "line 2, column lots: the lot bought on 2024-01-05 holds 10.0000 shares"},
    {"IdMoreThanPicked", "kind,symbol,date,price,shares,lots\nsell,PICK,2024-05-01,1,3,2024-01-05:2\n",
     "line 2, column shares: Can't sell more than the number of open shares."},
    {"LotsForFifo", "kind,symbol,date,shares,price,lots\nsell,ACME,2024-05-01,1,1,2024-01-05:1\n",
     "line 2, column lots: lots are named only for the method ID"},
    {"DuplicateSecurity",
     "kind,symbol,name,type,method,broker,ira\nsecurity,ACME,Again,S,FIFO,\"Main Street, Inc.\",N\n",
     "line 2, column symbol: Creates duplicate key"},
    {"UnknownBroker", "kind,symbol,name,type,method,broker,ira\nsecurity,NEW,New,S,FIFO,Elsewhere,N\n",
     "line 2, column broker: no broker Elsewhere"},
    {"UnknownType",
     "kind,symbol,name,type,method,broker,ira\nsecurity,NEW,New,COM,FIFO,\"Main Street, Inc.\",N\n",
     "line 2, column type: unknown security type COM"},
    {"IraNotYesNo",
     "kind,symbol,name,type,method,broker,ira\nsecurity,NEW,New,S,FIFO,\"Main Street, Inc.\",maybe\n",
     "line 2, column ira: must be Y or N"},
    {"DuplicateBroker", "kind,name\nbroker,\"Main Street, Inc.\"\n",
     "line 2, column name: Creates duplicate key"},
    {"FeeReinvested",
     "kind,symbol,date,amount,distribution_type,reinvest_price\ndistribution,ACME,2024-05-01,5,FEE,2\n",
     "line 2, column reinvest_price: a fee is never reinvested"},
    {"UnknownDistributionType",
     "kind,symbol,date,amount,distribution_type\ndistribution,ACME,2024-05-01,5,GIFT\n",
     "line 2, column distribution_type: unknown distribution type GIFT"},
    {"SplitByZero", "kind,symbol,date,old_shares,new_shares\nsplit,ACME,2024-09-03,0,2\n",
     "line 2, column old_shares: must not be 0"},
    {"SplitWithoutDate", "kind,symbol,old_shares,new_shares\nsplit,ACME,1,2\n",
     "line 2, column date: must be given"},
    {"SplitPriceTooLarge", "kind,symbol,date,old_shares,new_shares\nsplit,ACME,2024-09-03,9999.9,1\n",
     "line 2, column old_shares: The split makes a price larger than the Price field holds."},
};

// Import is already a test fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base. The setup runs anew for each row.
class ImportRefusal : public Import, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ImportRefusal, NamesTheLineAndWritesNothing) {
  const auto before = snapshot();
  const Ran r = import_text(GetParam().csv);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  // Required of every row, including BadAfterGood, where a valid purchase precedes the refused
  // sale.
  EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
  EXPECT_TRUE(snapshot() == before) << "the files changed";
}

INSTANTIATE_TEST_SUITE_P(Lines, ImportRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A field of megabytes is refused where it is met, and no message quotes more than its first characters.
TEST_F(Import, AHugeFieldIsRefusedAtOnceAndNeverQuotedWhole) {
  // 10 << 20 is 10,485,760 characters, ten times the limit on a field. The text of 100,000 below
  // stays under that limit, so it gets past the parser and is refused by the check of its column.
  const std::string huge(10 << 20, 'x');
  const std::string long_text(100000, 'y');
  // The oversized field is tried both bare and quoted, and the long text as a kind, a column name,
  // a lot and a note. The messages stop after a few characters of the quoted text, as where it is
  // cut is not checked here.
  const struct {
    std::string csv;
    const char* message;
  } cases[] = {
      {"kind,symbol,date,shares,price,notes\nbuy,ACME,2024-01-05,1,1," + huge + "\n",
       "line 2: a field is longer than 1048576 characters"},
      {"kind,symbol,date,shares,price,notes\nbuy,ACME,2024-01-05,1,1,\"" + huge + "\"\n",
       "line 2: a field is longer than 1048576 characters"},
      {"kind,symbol\n" + long_text + ",ACME\n", "line 2, column kind: unknown kind \"yyyy"},
      {"kind," + long_text + "\nbuy,1\n", "line 1, column yyyy"},
      {"kind,symbol,date,price,lots\nsell,PICK,2024-05-01,1," + long_text + "\n",
       "line 2, column lots: \"yyyy"},
      {"kind,symbol,date,shares,price,notes\nbuy,ACME,2024-01-05,1,1," + long_text + "\n",
       "line 2, column notes: longer than 20 characters"},
  };
  for (const auto& c : cases) {
    const auto before = snapshot();
    // Even with --skip-bad the folder must stay as it was, because no case has a good line to
    // keep.
    const Ran r = import_text(c.csv, {"--skip-bad"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 300);
    // The bound covers the whole of stderr, so a message repeating the 100,000 characters fails
    // it. The cut to 300 keeps the test's own output short in that event.
    EXPECT_LT(r.err.size(), 300u) << r.err.substr(0, 300);
    EXPECT_TRUE(snapshot() == before);
  }
}

TEST(Csv, QuotedFieldsKeepCommasQuotesAndLineBreaks) {
  // The byte order mark is a literal of its own because a hex escape takes in every hex digit that
  // follows, and the first field begins with "a". The input also mixes CRLF and LF line ends.
  const cli::CsvParsed p = cli::parse_csv(
      "\xEF\xBB\xBF"
      "a,\"b,c\",\"say \"\"hi\"\"\"\r\n\r\n\"two\nlines\",x\n");
  ASSERT_TRUE(p.error.empty());
  // The blank line between the two makes no record, not even one with a single empty field.
  ASSERT_EQ(p.records.size(), 2u);
  EXPECT_EQ(p.records[0].fields, (std::vector<std::string>{"a", "b,c", "say \"hi\""}));
  EXPECT_EQ(p.records[1].line, 3);
  EXPECT_EQ(p.records[1].fields, (std::vector<std::string>{"two\nlines", "x"}));
}

}  // namespace
}  // namespace quorix::test
