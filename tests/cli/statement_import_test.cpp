// The import of a broker's statement: the records it books by hand figures, the same lots as the same trades
// in CSV, each transaction booked once, the dry run and --from against a history typed by hand, refusals
// with their place and nothing written, and the positions reconciled.
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "data/folder_files.h"

namespace quorix::test {
namespace {

const std::filesystem::path kDir = QUORIX_OFX_DIR;
std::string statement(const char* name) {
  return (kDir / name).string();
}

class StatementImport : public CliFixture {
 protected:
  // A folder with its files, and nothing in them but a broker.
  void make_folder() { ASSERT_EQ(import_text("kind,name\nbroker,Elsewhere\n").code, 0); }
  // Everything the statement books, as the exports show it.
  std::string books(const TempDir* folder = nullptr) {
    std::string all;
    for (const char* kind : {"open-lots", "closed-lots", "distributions"}) {
      const Ran r = export_kind(kind, folder);
      EXPECT_EQ(r.code, 0) << r.err;
      all += r.out;
    }
    return all;
  }
  static bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

// 100 ACME at 10.25 (commission 4.95 and fees 0.05), 40 sold at 12 (commission 5), a dividend, a 2 for 1
// split; 50 of the fund at 20, a long-term gain of 20 reinvested at 20, a short-term gain of 7.50.
TEST_F(StatementImport, TheHistoryIsBookedAsFiguredByHand) {
  const Ran r = run({"import", statement("history.ofx")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(books(),
            "kind,symbol,date,shares,price,amount,commission,notes\n"
            // 60 left of 1025.00 are 615.00 and, after the split, 120 at 5.125
            "buy,ACME,2024-01-05,120.0000,5.1250,615.00,0.00,\n"
            "buy,EXFND,2024-01-10,50.0000,20.0000,1000.00,0.00,\n"
            "buy,EXFND,2024-03-20,1.0000,20.0000,20.00,0.00,REINVEST LTCG\n"
            "symbol,date,shares,price,amount,commission,notes,purchase_date,purchase_price,purchase_amount,"
            "purchase_commission,short_term\n"
            // 40 of 100 cost 410.00 of 1025.00; the purchase's commission of 5 goes with the first sale
            "ACME,2024-03-01,40.0000,12.0000,480.00,5.00,,2024-01-05,10.2500,410.00,5.00,Y\n"
            "kind,symbol,date,distribution_type,amount,per_share,notes\n"
            // 12.50 over 60 shares, 0.2083 a share, halved by the split
            "distribution,ACME,2024-03-15,DIV,12.50,0.1042,\n"
            // over the fund's 50 shares, then 51 with the reinvested one
            "distribution,EXFND,2024-03-20,LTCG,20.00,0.4000,\n"
            "distribution,EXFND,2024-03-21,STCG,7.50,0.1471,\n");
  const Ran secs = export_kind("securities");
  EXPECT_TRUE(has(secs.out,
                  "broker,example.com,,,,,,,,,,,,,\n"
                  "security,Acme Widgets & Co,,,,,,,ACME,12345,S,1,FIFO,N,example.com\n"
                  "security,Example Total Market Inde,,,,,,,EXFND,12345,F,0,FIFO,N,example.com\n"))
      << secs.out;
  EXPECT_TRUE(has(r.out,
                  "EXFND: the name Example Total Market Index Fund is cut to the name field (25): "
                  "Example Total Market Inde\n"))
      << r.out;
  EXPECT_TRUE(
      has(r.out,
          "Not booked:\n"
          "  transaction 8 (FITID M1): MARGININTEREST, margin interest is not booked\n"
          "  transaction 9 (FITID I1): INCOME, interest income has no distribution type\n"
          "  transaction 10 (FITID T1): TRANSFER, a transfer of shares in or out is not booked (it names "
          "no cost)\n"))
      << r.out;
  EXPECT_TRUE(
      has(r.out, "Written:      10 (broker 1, buy 2, distribution 3, security 2, sell 1, split 1)\n"));
  EXPECT_TRUE(has(r.out,
                  "Positions against the statement:\n"
                  "  ACME  as of 2024-06-30  on file 120.0000  broker 120.0000  difference 0.0000\n"
                  "  EXFND as of 2024-06-30  on file 51.0000  broker 51.0000  difference 0.0000\n"))
      << r.out;
}

TEST_F(StatementImport, TheSameTradesAsCsvGiveTheSameBooksAndTheXmlStatementTheSameAsTheSgml) {
  ASSERT_EQ(run({"import", statement("history.ofx")}).code, 0);
  TempDir csv_folder, xml_folder;
  const Ran csv = import_text(
      "kind,symbol,date,shares,price,amount,commission,name,type,method,broker,ira,distribution_type,"
      "reinvest_price,old_shares,new_shares\n"
      "broker,,,,,,,example.com,,,,,,,,\n"
      "security,ACME,,,,,,Acme Widgets & Co,S,FIFO,example.com,N,,,,\n"
      "buy,ACME,2024-01-05,100,10.25,1025,5,,,,,,,,,\n"
      "security,EXFND,,,,,,Example Total Market Inde,F,FIFO,example.com,N,,,,\n"
      "buy,EXFND,2024-01-10,50,20,1000,,,,,,,,,,\n"
      "sell,ACME,2024-03-01,40,12,480,5,,,,,,,,,\n"
      "distribution,ACME,2024-03-15,,,12.50,,,,,,,DIV,,,\n"
      "distribution,EXFND,2024-03-20,,,20,,,,,,,LTCG,20,,\n"
      "distribution,EXFND,2024-03-21,,,7.50,,,,,,,STCG,,,\n"
      "split,ACME,2024-04-01,,,,,,,,,,,,1,2\n",
      {}, &csv_folder);
  ASSERT_EQ(csv.code, 0) << csv.err;
  ASSERT_EQ(run({"import", statement("history-v2.qfx")}, &xml_folder).code, 0);
  const std::string from_ofx = books();
  EXPECT_EQ(books(&csv_folder), from_ofx);
  EXPECT_EQ(books(&xml_folder), from_ofx);
}

// The ids booked are kept: the same statement again, its XML twin and an overlapping later one book only
// what is new; the positions are reconciled as of each statement's own date.
TEST_F(StatementImport, EachTransactionIsBookedOnceHoweverOftenItIsImported) {
  ASSERT_EQ(run({"import", statement("history.ofx")}).code, 0);
  const std::string once = books();
  for (const char* again : {"history.ofx", "history-v2.qfx"}) {
    const Ran r = run({"import", statement(again)});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "Booked before: 7\nWritten:      0\n")) << again << "\n" << r.out;
    EXPECT_EQ(books(), once) << again;
  }
  const Ran later = run({"import", statement("later.ofx")});
  ASSERT_EQ(later.code, 0) << later.err;
  EXPECT_TRUE(has(later.out, "Booked before: 2\nWritten:      1 (buy 1)\n")) << later.out;
  EXPECT_TRUE(
      has(later.out, "  ACME  as of 2024-07-31  on file 130.0000  broker 130.0000  difference 0.0000\n"))
      << later.out;
  const Ran check = run({"check", "--against", statement("history.ofx")});
  EXPECT_EQ(check.code, 0) << check.out << check.err;
  EXPECT_EQ(check.out,
            "Positions against the statement:\n"
            "  ACME  as of 2024-06-30  on file 120.0000  broker 120.0000  difference 0.0000\n"
            "  EXFND as of 2024-06-30  on file 51.0000  broker 51.0000  difference 0.0000\n"
            "The holdings agree with the statement.\n");
}

// As of a day before the split and the sale, the shares on file are the lot's before the split and the sold
// ones with it; the reinvested share came later.
TEST_F(StatementImport, TheCheckAgainstAnEarlierStatementTakesTheSharesAsTheyWereThatDay) {
  ASSERT_EQ(run({"import", statement("history.ofx")}).code, 0);
  std::string earlier = read_file(kDir / "history.ofx");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"<DTASOF>20240630", "<DTASOF>20240215"},
                                 {"<UNITS>120<UNITPRICE>6", "<UNITS>100<UNITPRICE>6"},
                                 {"<UNITS>51<UNITPRICE>21", "<UNITS>50<UNITPRICE>21"}}) {
    ASSERT_NE(earlier.find(from), std::string::npos) << from;
    earlier.replace(earlier.find(from), from.size(), to);
  }
  write_file(files / "february.ofx", earlier);
  const Ran check = run({"check", "--against", (files / "february.ofx").string()});
  EXPECT_EQ(check.code, 0) << check.err;
  EXPECT_EQ(check.out,
            "Positions against the statement:\n"
            "  ACME  as of 2024-02-15  on file 100.0000  broker 100.0000  difference 0.0000\n"
            "  EXFND as of 2024-02-15  on file 50.0000  broker 50.0000  difference 0.0000\n"
            "The holdings agree with the statement.\n");
}

// A history typed by hand holds the first buy already: the dry run shows it beside the statement's, and
// --from leaves it out.
TEST_F(StatementImport, TheDryRunShowsTheOverlapWithAHistoryTypedByHandAndFromLeavesItOut) {
  ASSERT_EQ(import_text("kind,symbol,date,shares,price,amount,commission,name,type,method,broker,ira\n"
                        "broker,,,,,,,example.com,,,,\n"
                        "security,ACME,,,,,,Acme Widgets & Co,S,FIFO,example.com,N\n"
                        "buy,ACME,2024-01-05,100,10.25,1025,5,,,,,\n")
                .code,
            0);
  const auto before = snapshot();
  const Ran dry = run({"import", statement("history.ofx"), "--dry-run"});
  ASSERT_EQ(dry.code, 0) << dry.err;
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(
      has(dry.out,
          "Dry run: nothing is written. Would book:\n"
          "  transaction 1 (FITID B1): buy ACME 2024-01-05, shares 100, price 10.25, amount 1025, "
          "commission 5\n"
          "      on file: an open lot of 100.0000 shares for 1025.00\n"
          "  security 222222222 (for transaction 2 (FITID B2)): security EXFND, name Example Total Market "
          "Inde, type F, method FIFO, broker example.com, account 12345, ira N\n"))
      << dry.out;
  EXPECT_TRUE(has(dry.out, "Would write:  8 (buy 2, distribution 3, security 1, sell 1, split 1)\n"))
      << dry.out;
  // Booked twice, the buy would make the positions differ: (100 + 100 - 40) x 2 against 120.
  EXPECT_TRUE(has(dry.out,
                  "  ACME  as of 2024-06-30  on file 320.0000  broker 120.0000  difference 200.0000  "
                  "DIFFERS\n"))
      << dry.out;

  const Ran from = run({"import", statement("history.ofx"), "--from", "2024-01-06"});
  ASSERT_EQ(from.code, 0) << from.err;
  EXPECT_TRUE(has(from.out, "Before 2024-01-06: 1\n")) << from.out;
  EXPECT_TRUE(
      has(from.out, "  ACME  as of 2024-06-30  on file 120.0000  broker 120.0000  difference 0.0000\n"))
      << from.out;
  const Ran bad_from = run({"import", statement("history.ofx"), "--from", "2024-02-30"});
  EXPECT_EQ(bad_from.code, 2);
}

TEST_F(StatementImport, RefusalsNameTheTransactionAndWriteNothingUnlessSkipped) {
  make_folder();
  const auto before = snapshot();
  const std::string p1 =
      "quorix import: transaction 1 (FITID P-1): the security Nameless Holdings (id 333333333) has no "
      "ticker: "
      "name its symbol with --symbol 333333333=SYM\n";
  const std::string rest =
      "quorix import: transaction 2 (FITID P-2): the ticker TOOLONG of the security Long Ticker Inc (id "
      "444444444) is longer than the symbol field (5 characters): name its symbol with --symbol "
      "444444444=SYM\n"
      "quorix import: transaction 3 (FITID P-3): the security 555555555 is not in the statement's list of "
      "securities: name a security on file for it with --symbol 555555555=SYM\n";
  const std::string p5_to_p7 =
      "quorix import: transaction 5 (FITID P-5), column shares: Can't sell more than the number of open "
      "shares.\n"
      "quorix import: transaction 6 (FITID P-6), column shares: Too many decimal places\n"
      "quorix import: transaction 7 (FITID P-7), column amount: Value cannot be negative\n";
  const Ran all = run({"import", statement("problems.ofx")});
  EXPECT_EQ(all.code, 1);
  EXPECT_EQ(all.err, p1 + "quorix import: nothing was written\n");
  EXPECT_EQ(snapshot(), before);

  const Ran skipped = run({"import", statement("problems.ofx"), "--skip-bad"});
  EXPECT_EQ(skipped.code, 1);
  EXPECT_EQ(skipped.err, p1 + rest + p5_to_p7);
  EXPECT_TRUE(has(skipped.out, "Written:      3 (broker 1, buy 1, security 1)\nRefused:      6\n"))
      << skipped.out;

  const Ran mapped = run({"import", statement("problems.ofx"), "--skip-bad", "--symbol", "333333333=nh",
                          "--symbol=444444444=LONGT", "--symbol", "555555555=ACME"});
  EXPECT_EQ(mapped.code, 1);
  EXPECT_EQ(mapped.err, p5_to_p7);
  EXPECT_TRUE(has(mapped.out, "Booked before: 1\nWritten:      5 (buy 3, security 2)\n")) << mapped.out;
  EXPECT_TRUE(has(export_kind("open-lots").out, "buy,NH,2024-02-01,10.0000,5.0000,50.00,0.00,\n"));
  EXPECT_EQ(run({"import", statement("problems.ofx"), "--symbol", "333333333"}).code, 2);
}

TEST_F(StatementImport, AFileThatIsNotAStatementIsRefusedWithNothingWrittenAndTheContentDecides) {
  make_folder();
  const auto before = snapshot();
  const Ran bad = run({"import", statement("malformed.ofx")});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err,
            "quorix import: malformed.ofx cannot be read as an OFX statement: \"INVSELL\" not finished but "
            "containing element ended\n");
  EXPECT_EQ(bad.out, "");
  write_file(files / "lines.qfx", "kind,name\nbroker,Someone\n");
  const Ran csv_named_ofx = run({"import", (files / "lines.qfx").string()});
  EXPECT_EQ(csv_named_ofx.code, 1);
  EXPECT_EQ(csv_named_ofx.err,
            "quorix import: lines.qfx is not an OFX file (it begins with neither OFXHEADER nor <?OFX)\n");
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(run({"import", (files / "lines.qfx").string(), "--from", "2024-01-01"}).code, 1);
  std::filesystem::copy_file(kDir / "two-accounts.ofx", files / "download.txt");
  const Ran by_content = run({"import", (files / "download.txt").string()});
  ASSERT_EQ(by_content.code, 0) << by_content.err;
  EXPECT_TRUE(has(by_content.out, "ACME is held in 2 accounts of the statement: booked as one security\n"));
  EXPECT_TRUE(has(by_content.out, "  ACME  as of 2024-06-30  on file 15.0000  broker 15.0000"));
}

TEST_F(StatementImport, ACsvFileHasADryRunAndNoneOfTheStatementsOptions) {
  make_folder();
  const auto before = snapshot();
  const Ran dry = import_text("kind,name\nbroker,Someone\nbroker,Someone\n", {"--dry-run", "--skip-bad"});
  EXPECT_EQ(dry.code, 1);
  EXPECT_EQ(dry.err, "quorix import: line 3, column name: Creates duplicate key.\n");
  EXPECT_TRUE(has(dry.out, "Written:    1 (broker 1)\nSkipped:    1\nDry run: nothing was written.\n"))
      << dry.out;
  EXPECT_EQ(snapshot(), before);
  const Ran symbol = import_text("kind,name\nbroker,Someone\n", {"--symbol", "A=B"});
  EXPECT_EQ(symbol.code, 2);
  EXPECT_EQ(symbol.err, "quorix import: --symbol is only for a broker's statement (OFX)\n");
}

// A sale under ID names no lots, so a statement's sale of such a security is refused; the check against a
// statement exits 1 when the holdings differ.
TEST_F(StatementImport, AnIdSaleIsRefusedAndTheCheckTellsAHoldingThatDiffers) {
  ASSERT_EQ(import_text("kind,symbol,date,shares,price,name,type,method,broker,ira\n"
                        "broker,,,,,example.com,,,,\n"
                        "security,ACME,,,,Acme Widgets & Co,S,ID,example.com,N\n"
                        "buy,ACME,2024-01-05,200,10,,,,,\n")
                .code,
            0);
  const Ran r = run({"import", statement("later.ofx"), "--skip-bad"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(has(r.err,
                  "quorix import: transaction 1 (FITID S1): the sell method of ACME is ID, which sells "
                  "lots named one by one, and a statement names none\n"))
      << r.err;
  const Ran check = run({"check", "--against", statement("later.ofx")});
  EXPECT_EQ(check.code, 1);
  EXPECT_EQ(check.out,
            "Positions against the statement:\n"
            "  ACME  as of 2024-07-31  on file 210.0000  broker 130.0000  difference 80.0000  DIFFERS\n"
            "1 security(ies) differ.\n");
  const Ran no_positions = run({"check", "--against", statement("problems.ofx")});
  EXPECT_EQ(no_positions.code, 1);
  EXPECT_EQ(no_positions.err,
            "quorix check: the statement holds no positions to check the holdings against\n");
}

}  // namespace
}  // namespace quorix::test

namespace quorix::test {
namespace {

// A statement long enough to be read in parts: `n` buys of one share of ACME, the last of them of the
// security `last_id`, or left unfinished.
std::string long_statement(int n, const std::string& last_id, bool unfinished = false) {
  std::string text =
      "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
      "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0"
      "<SEVERITY>INFO</STATUS><DTSERVER>20240630<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n<INVSTMTMSGSRSV1>"
      "<INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</"
      "STATUS>\n<INVSTMTRS><DTASOF>20240630<CURDEF>USD\n"
      "<INVACCTFROM><BROKERID>example.com<ACCTID>1</INVACCTFROM>\n<INVTRANLIST><DTSTART>20240101"
      "<DTEND>20240630\n";
  for (int i = 1; i <= n; ++i) {
    text += "<BUYSTOCK><INVBUY><INVTRAN><FITID>L" + std::to_string(i) +
            "<DTTRADE>20240105</INVTRAN><SECID><UNIQUEID>" + (i == n ? last_id : "111111111") +
            "<UNIQUEIDTYPE>CUSIP</SECID><UNITS>1<UNITPRICE>10<TOTAL>-10<SUBACCTSEC>CASH<SUBACCTFUND>CASH" +
            (i == n && unfinished ? "" : "</INVBUY>") + "<BUYTYPE>BUY</BUYSTOCK>\n";
  }
  return text +
         "</INVTRANLIST>\n</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\n<SECLISTMSGSRSV1><SECLIST>\n"
         "<STOCKINFO><SECINFO><SECID><UNIQUEID>111111111<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>Acme"
         "<TICKER>ACME</SECINFO></STOCKINFO>\n"
         "<STOCKINFO><SECINFO><SECID><UNIQUEID>222222222<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>Acme again"
         "<TICKER>ACME</SECINFO></STOCKINFO>\n</SECLIST></SECLISTMSGSRSV1>\n</OFX>\n";
}

// A long statement is booked while it is still read, and says what it would read whole: a damaged part
// leaves a new folder without data files, a folder that cannot be opened is told only for a statement that
// can be read, and a security added in an early part is still the import's own in a later one.
TEST_F(StatementImport, ALongStatementBookedAsItIsReadTellsWhatItWouldWhole) {
  const std::string damaged = (files / "damaged.ofx").string();
  const std::string good = (files / "good.ofx").string();
  const std::string twice = (files / "twice.ofx").string();
  write_file(damaged, long_statement(1200, "111111111", true));
  write_file(good, long_statement(1200, "111111111"));
  write_file(twice, long_statement(1200, "222222222"));
  const std::string unreadable =
      "quorix import: damaged.ofx cannot be read as an OFX statement: document type does not allow element "
      "\"BUYTYPE\" here\n";

  const Ran bad = run({"import", damaged});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err, unreadable);
  EXPECT_EQ(bad.out, "");
  // Only the folder's lock file is left, as it always stays once made.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{kFolderLockFile});

  auto into_file = [&](const std::string& statement) {
    std::ostringstream out, err;
    const int code =
        cli::run_command({"import", statement, "--data", damaged}, out, err, false, clock, out_is_terminal);
    return Ran{code, out.str(), err.str()};
  };
  EXPECT_EQ(into_file(damaged).err, unreadable);
  const Ran no_folder = into_file(good);
  EXPECT_EQ(no_folder.code, 1);
  EXPECT_EQ(no_folder.err, "quorix: " + damaged + " is not a folder\n");

  const Ran twin = run({"import", twice});
  EXPECT_EQ(twin.code, 1);
  EXPECT_EQ(twin.err,
            "quorix import: security 222222222 (for transaction 1200 (FITID L1200)), column symbol: Creates "
            "duplicate key\nquorix import: nothing was written\n");

  const Ran booked = run({"import", good});
  ASSERT_EQ(booked.code, 0) << booked.err;
  EXPECT_TRUE(has(booked.out, "Transactions: 1200\nWritten:      1202 (broker 1, buy 1200, security 1)\n"))
      << booked.out;
  const auto after = snapshot();
  const Ran again = run({"import", good});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_TRUE(has(again.out, "Booked before: 1200\nWritten:      0\n")) << again.out;
  EXPECT_EQ(snapshot(), after);
}

}  // namespace
}  // namespace quorix::test
