// The other commands in-process: the export's round trip, the sale preview, the check of a good and a
// damaged folder.
#include <gtest/gtest.h>

#include "book/state/book.h"
#include "book/state/open_files.h"
#include "cli_fixture.h"
#include "support/as_other_user.h"

namespace quorix::test {
namespace {

// Drives export, import, preview-sale, check and report on a folder filled from this CSV, and
// opens the same folder directly as a Book to read or damage its records. ACME sells 12 under
// FIFO, all 10 of January and 2 of March, so 3 shares of March at 22 are left. FUND keeps 100 + 50
// - 30 = 120 shares and has already had a sale, which decides how check treats its pool. Several
// tests rest on these figures.
constexpr const char* kBook =
    "kind,symbol,date,shares,price,amount,commission,notes,name,type,method,broker,ira,lots\n"
    "broker,,,,,,,,\"Main Street, Inc.\",,,,,\n"
    "security,ACME,,,,,,,Acme Tools,S,FIFO,\"Main Street, Inc.\",N,\n"
    "security,FUND,,,,,,,\"Growth, Fund\",GRSF,SCAT,\"Main Street, Inc.\",Y,\n"
    "buy,ACME,2024-01-05,10,20.50,,5,first,,,,,,\n"
    "buy,ACME,2024-03-01,5,22,,,,,,,,,\n"
    "buy,FUND,2024-02-01,100,9.87,,,,,,,,,\n"
    "buy,FUND,2025-02-01,50,11.13,,1.5,,,,,,,\n"
    "sell,ACME,2024-06-03,12,25,,4.95,,,,,,,\n"
    "sell,FUND,2025-06-03,30,12,,,,,,,,,\n";

// What a folder holds, as text: the securities with their totals and the open lots. The open amount of an
// average-cost security is left out: after a sale it holds the average cost of the shares left, which its
// lots alone do not tell, so an import of the lots gives their own cost instead.
std::string holdings(const TempDir& folder) {
  Book book(folder.path());
  open_data(book);
  std::string s;
  // The lines follow the order in which scan visits the records, so two folders give equal text
  // only if that order agrees as well as the contents.
  book.data().sec.scan([&](const SecRec& r, int64_t) {
    s += r.SYMBOL.str() + "|" + r.NAME.str() + "|" + r.BROKER.str() + "|" + r.TYPE.str() + "|" +
         r.SELL_METHOD.str() + "|" + r.IRA.str() + "|" + r.OPN_SHARES.to_string() + "|" +
         (r.SELL_METHOD == Str<4>("SCAT") ? std::string("-") : r.OPN_AMT.to_string()) + "|" +
         r.OPN_COMM.to_string() + "\n";
    return true;
  });
  // The lots' own amounts are compared for the fund too; only the security's total is left out.
  book.data().opn.scan([&](const OpnRec& l, int64_t) {
    s += l.SYMBOL.str() + "|" + std::to_string(l.DATE) + "|" + l.SHARES.to_string() + "|" +
         l.PRICE.to_string() + "|" + l.AMT.to_string() + "|" + l.COMM.to_string() + "|" + l.NOTES.str() +
         "\n";
    return true;
  });
  CLOSE_FILES(book);
  return s;
}

class Commands : public CliFixture {
 protected:
  // A fatal failure here keeps the test body from running, so no test works on a half-filled
  // folder.
  void SetUp() override { ASSERT_EQ(import_text(kBook).code, 0); }
};

TEST_F(Commands, SecuritiesAndOpenLotsExportedImportIntoAnEmptyFolderAsTheSameHoldings) {
  const Ran secs = export_kind("securities");
  const Ran lots = export_kind("open-lots");
  ASSERT_EQ(secs.code, 0) << secs.err;
  ASSERT_EQ(lots.code, 0) << lots.err;
  EXPECT_EQ(lots.out.substr(0, lots.out.find('\n')), "kind,symbol,date,shares,price,amount,commission,notes");
  TempDir empty;
  // The securities go in first: the lots' file has no name, type or method columns, so it can't
  // set up the securities its purchases belong to.
  ASSERT_EQ(import_text(secs.out, {}, &empty).code, 0);
  const Ran again = import_text(lots.out, {}, &empty);
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(holdings(empty), holdings(dir));
  // Two empty texts would also be equal, so this proves there was something to compare, and that a
  // name with a comma came through the CSV whole.
  EXPECT_NE(holdings(dir).find("FUND|Growth, Fund"), std::string::npos);
}

TEST_F(Commands, ExportWritesToTheOutputFileAndRefusesAnUnknownKind) {
  const std::filesystem::path to = files / "prices.csv";
  EXPECT_EQ(run({"export", "prices", "--output", to.string()}).code, 0);
  EXPECT_EQ(read_file(to).substr(0, 22), "kind,symbol,date,price");
  // An unknown kind is a usage error, hence 2 and not 1.
  EXPECT_EQ(export_kind("dividends").code, 2);
}

TEST_F(Commands, PreviewSalePrintsEveryMethodAndWritesNothing) {
  const auto before = snapshot();
  const Ran r = run({"preview-sale", "ACME", "--date", "2024-12-01", "--shares", "2", "--amount", "60"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Three shares of March's lot are left: every method takes two of them at 22.
  EXPECT_NE(r.out.find("* FIFO               1          44.00          16.00          16.00           0.00"),
            std::string::npos)
      << r.out;
  // For FIFO the cost is 2 x 22 = 44.00 and the gain 60.00 - 44.00 = 16.00, on a lot held 275
  // days. LIFO is listed without the star, which FIFO, the security's own method, carries.
  EXPECT_NE(r.out.find("  LIFO"), std::string::npos);
  EXPECT_EQ(r.out.find("SCAT"), std::string::npos) << "a fund-only method offered for a stock";
  // Compared inside EXPECT_TRUE so that a failure does not print the bytes of whole data files.
  EXPECT_TRUE(snapshot() == before);
  const Ran too_many =
      run({"preview-sale", "ACME", "--date", "2024-12-01", "--shares", "4", "--amount", "60"});
  // Four shares are one more than are open, which the records refuse with 1; the run below lacks
  // --date and fails as usage with 2.
  EXPECT_EQ(too_many.code, 1);
  EXPECT_NE(too_many.err.find("Can't sell more than the number of open shares."), std::string::npos);
  EXPECT_EQ(run({"preview-sale", "ACME", "--shares", "4", "--amount", "60"}).code, 2);
}

TEST_F(Commands, CheckPassesAGoodFolder) {
  // The same import as in the damage tests below, so what they find comes from their own changes.
  const Ran r = run({"check"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("All is well."), std::string::npos);
}

TEST_F(Commands, CheckFindsWrongTotalsAndALotOrSplitWithoutItsSecurity) {
  {
    // The block closes the files and ends this Book before check opens the same folder.
    Book book(dir.path());
    open_data(book);
    SecRec key;
    key.SYMBOL = "ACME";
    Found<SecRec> acme = book.data().sec.find(key);
    acme.record.OPN_SHARES = Shares::whole(4);
    // Written back at the position find returned, so ACME's record is replaced and not added a
    // second time.
    ASSERT_EQ(book.data().sec.put(acme.pos, acme.record), Rc::kOk);
    // add takes no argument and stores the current record, so that is reset first and no field of
    // an earlier lot slips in.
    book.OPN = OpnRec{};
    book.OPN.SYMBOL = "GONE";
    book.OPN.DATE = make_date(2024, 5, 5);
    book.OPN.SHARES = Shares::whole(1);
    ASSERT_EQ(book.data().opn.add(), Rc::kOk);
    book.data().SPL = SplRec{"GONE", make_date(2024, 6, 6), SplitRatio::whole(1), SplitRatio::whole(2)};
    ASSERT_EQ(book.data().spl.add(), Rc::kOk);
    CLOSE_FILES(book);
  }
  const Ran r = run({"check"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("PROBLEM: ACME: the open shares is 4.0000, the open lots add up to 3.0000"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("PROBLEM: an open lot of GONE bought on 2024-05-05 has no security"),
            std::string::npos);
  EXPECT_NE(r.out.find("PROBLEM: a split of GONE dated 2024-06-06 has no security"), std::string::npos);
  // One damaged security must not bring complaints about the others.
  EXPECT_EQ(r.out.find("FUND:"), std::string::npos) << "the fund's totals were right";
}

// An average-cost fund's pool is its lots' own amounts to the cent until its first sale; after it nothing in
// the records tells what the pool should hold.
TEST_F(Commands, CheckComparesAFundsPoolWithItsLotsUntilItsFirstSale) {
  // The amounts are 3 x 3.335 = 10.005, kept as 10.01, and 3 x 3.3333 = 9.9999, kept as 10.00. The
  // lots add up to 20.01, whereas rounding only the sum, 20.0049, would give 20.00.
  const Ran added = import_text(
      "kind,symbol,date,shares,price,amount,commission,notes,name,type,method,broker,ira,lots\n"
      "security,NEW,,,,,,,New Fund,GRSF,SCAT,\"Main Street, Inc.\",N,\n"
      "buy,NEW,2024-02-01,3,3.335,,,,,,,,,\n"
      "buy,NEW,2024-03-01,3,3.3333,,,,,,,,,\n");
  ASSERT_EQ(added.code, 0) << added.err;
  {
    Book book(dir.path());
    open_data(book);
    for (const auto& [symbol, off] : {std::pair{"NEW", 1}, {"FUND", 100}}) {
      SecRec key;
      key.SYMBOL = symbol;
      Found<SecRec> fund = book.data().sec.find(key);
      // A unit is a cent here: NEW is put off by 0.01, the least that can be noticed, and FUND by
      // a full 1.00.
      fund.record.OPN_AMT += Money::from_units(off);
      ASSERT_EQ(book.data().sec.put(fund.pos, fund.record), Rc::kOk);
    }
    CLOSE_FILES(book);
  }
  const Ran r = run({"check"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("PROBLEM: NEW: the open amount is 20.02, the open lots add up to 20.01"),
            std::string::npos)
      << r.out;
  // FUND is off by far more than NEW, yet stays unreported because kBook already sold 30 of its
  // shares.
  EXPECT_EQ(r.out.find("FUND:"), std::string::npos) << r.out;
}

// The commands that only read run in a folder they may not write (as a user other than root, whom the
// modes do not stop); an import there is still refused with its reason.
TEST_F(Commands, TheCommandsThatOnlyReadReadAReadOnlyFolder) {
  // Taken before any mode changes, to be compared once the folder can be written again.
  const auto before = snapshot();
  const std::filesystem::path csv = files / "broker.csv";
  write_file(csv, "kind,name\nbroker,Elsewhere\n");
  // The ordinary user may be neither the owner nor in the group, so the CSV's folder is opened to
  // others; otherwise the import could fail on reading its input instead of on the data folder.
  std::filesystem::permissions(files.path(),
                               std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  std::filesystem::permissions(dir.path(),
                               std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  // Only text comes back from here, so each command's outcome is folded into one string, such as
  // "check 0 read", and the expectations are checked afterwards. The word "read" is added only if
  // the output shows ACME or a clean check, so a command that exits with 0 but prints nothing
  // useful does not pass.
  const std::string seen = run_as_ordinary_user([&] {
    std::string s;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"check"}, {"export", "securities"}, {"report", "portfolio", "--as-of", "2025-12-31"}}) {
      const Ran r = run(args);
      s += args[0] + " " + std::to_string(r.code) +
           (r.out.find("ACME") != std::string::npos || r.out.find("All is well.") != std::string::npos
                ? " read"
                : "") +
           (r.err.empty() ? "" : " " + r.err);
    }
    const Ran import = run({"import", csv.string()});
    return s + "import " + std::to_string(import.code) + " " + import.err;
  });
  // Without write permission on the folder its entries could not be removed later.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_NE(seen.find("check 0 read"), std::string::npos) << seen;
  EXPECT_NE(seen.find("export 0 read"), std::string::npos) << seen;
  EXPECT_NE(seen.find("report 0 read"), std::string::npos) << seen;
  EXPECT_NE(seen.find("import 1 quorix: "), std::string::npos) << seen;
  // The reason has to name the folder's state; a failure over the CSV itself would also give code
  // 1.
  EXPECT_NE(seen.find("read-only"), std::string::npos) << seen;
  EXPECT_TRUE(snapshot() == before);
}

TEST_F(Commands, CheckRefusesAFileThatIsNotOurs) {
  // Only the open lots' file is overwritten, so the refusal has to come from its contents while
  // the other files are still good.
  write_file(dir / OpnRec::kFile, std::string(4096, 'x'));
  const Ran r = run({"check"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("OPEN"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quorix::test
