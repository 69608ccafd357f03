// A long statement parsed in pieces side by side reads as it would whole: every transaction once, in order,
// the accounts, securities and positions once; a fault in any piece refuses the file.
#include "data/ofx_pieces.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quorix::test {
namespace {

// Stretches a small sample file to a chosen number of trades and checks how such a text is cut,
// read and joined. The first test calls split_statement directly, then has read_ofx read the same
// text from disk. The others turn a read statement into bytes and back, whole or appended to a
// list, and then damage those bytes.
const std::filesystem::path kDir = QUORIX_OFX_DIR;

// The history's statement with `n` buys of ACME in place of its transaction list.
std::string long_statement(int n, int broken = -1) {
  // Everything before the first BUYSTOCK is kept, so the sample must have no other transaction
  // ahead of it, or the counts expected below would be off.
  std::string text = read_file(kDir / "history.ofx");
  const size_t begin = text.find("<BUYSTOCK>");
  const size_t end = text.find("</INVTRANLIST>");
  std::string list;
  for (int i = 0; i < n; ++i) {
    // Trade i has the FITID L followed by i, and i + 1 units: trade 400 is L400 with 401 units.
    // The trade numbered broken lacks its UNITPRICE; -1 matches none.
    list += "<BUYSTOCK><INVBUY><INVTRAN><FITID>L" + std::to_string(i) +
            "<DTTRADE>20240105</INVTRAN><SECID><UNIQUEID>111111111<UNIQUEIDTYPE>CUSIP</SECID><UNITS>" +
            std::to_string(i + 1) + (i == broken ? "" : "<UNITPRICE>10") +
            "<TOTAL>-10<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVBUY><BUYTYPE>BUY</BUYSTOCK>\n";
  }
  return text.substr(0, begin) + list + text.substr(end);
}

TEST(OfxPieces, ALongStatementIsSplitEvenlyAndReadAsItsWhole) {
  const std::string text = long_statement(1203);
  // 1203 trades at 400 a piece would need four pieces; the limit of three makes them 401 each.
  const std::vector<std::string> pieces = split_statement(text, 3, 400);
  ASSERT_EQ(pieces.size(), 3u);  // 401, 401 and 401
  for (const std::string& p : pieces) {
    EXPECT_NE(p.find("<SECLIST>"), std::string::npos);
    EXPECT_NE(p.find("<INVPOSLIST>"), std::string::npos);
  }
  EXPECT_NE(pieces[0].find("<FITID>L400<"), std::string::npos);
  EXPECT_EQ(pieces[0].find("<FITID>L401<"), std::string::npos);
  EXPECT_EQ(split_statement(text, 3, 500).size(), 3u);  // 500, 500 and 203
  EXPECT_NE(pieces[2].find("<FITID>L1202<"), std::string::npos);
  // Short lists, more pieces than allowed, or text the splitter cannot tell apart stay whole.
  EXPECT_TRUE(split_statement(text, 3, 1203).empty());
  EXPECT_TRUE(split_statement(text, 1, 10).empty());
  EXPECT_TRUE(split_statement(read_file(kDir / "two-accounts.ofx"), 4, 1).empty());
  // Cut 20 characters before the end tag, the text stops inside the last trade, at the "<BUY" of
  // its BUYTYPE tag.
  EXPECT_TRUE(split_statement(text.substr(0, text.find("</INVTRANLIST>") - 20), 3, 10).empty());

  TempDir dir;
  write_file(dir / "long.ofx", text);
  testing::internal::CaptureStdout();
  const OfxRead r = read_ofx(dir / "long.ofx");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(r.statement) << r.error;
  ASSERT_EQ(r.statement->transactions.size(), 1203u);
  // Checking units beside the FITID also catches a value that slipped to a neighbouring trade
  // where pieces join.
  for (int i = 0; i < 1203; ++i) {
    ASSERT_EQ(r.statement->transactions[i].fitid, "L" + std::to_string(i));
    ASSERT_EQ(r.statement->transactions[i].units, std::to_string(i + 1));
  }
  // The pieces repeat the securities and positions, so simply adding up three of them would give 6
  // of each, not 2.
  EXPECT_EQ(r.statement->accounts.size(), 1u);
  EXPECT_EQ(r.statement->securities.size(), 2u);
  EXPECT_EQ(r.statement->positions.size(), 2u);
  EXPECT_EQ(r.statement->security("222222222")->kind, OfxSecurityKind::kFund);

  write_file(dir / "broken.ofx", long_statement(1203, 1100));
  const OfxRead broken = read_ofx(dir / "broken.ofx");
  EXPECT_FALSE(broken.statement);
  EXPECT_EQ(broken.error.rfind("broken.ofx cannot be read as an OFX statement: ", 0), 0u) << broken.error;
}

TEST(OfxPieces, TheValuesOfAPieceComeBackAsTheyWentAndDamagedBytesAreRefused) {
  const OfxRead r = read_ofx(kDir / "history.ofx");
  ASSERT_TRUE(r.statement) << r.error;
  const std::string bytes = to_bytes(*r.statement);
  const std::optional<OfxStatement> back = from_bytes(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(to_bytes(*back), bytes);
  // Equal bytes would not show a value that to_bytes leaves out, so two are checked by themselves:
  // index 4 is the reinvestment R1, index 6 the split P1.
  EXPECT_EQ(back->transactions.at(4).income, OfxIncome::kLongTermGain);
  EXPECT_EQ(back->transactions.at(6).numerator, "2");
  EXPECT_FALSE(from_bytes(bytes.substr(0, bytes.size() - 1)));
  EXPECT_FALSE(from_bytes(bytes + "x"));
  EXPECT_FALSE(from_bytes(std::string(8, '\xff')));
}

TEST(OfxPieces, APiecesTransactionsAreAppendedInOrderAndDamagedBytesAddNone) {
  const OfxRead r = read_ofx(kDir / "history.ofx");
  ASSERT_TRUE(r.statement) << r.error;
  const std::string bytes = to_bytes(*r.statement);
  // The list starts with one entry of its own, to show that appending neither replaces nor moves
  // what was there.
  std::vector<OfxTransaction> all(1);
  all[0].fitid = "first";
  ASSERT_TRUE(append_transactions(bytes, all));
  ASSERT_EQ(all.size(), 1 + r.statement->transactions.size());
  EXPECT_EQ(all[0].fitid, "first");
  for (size_t i = 0; i < r.statement->transactions.size(); ++i)
    EXPECT_EQ(all[i + 1].fitid, r.statement->transactions[i].fitid);
  // Bytes cut short in the positions, after every transaction, add none of them.
  const size_t had = all.size();
  EXPECT_FALSE(append_transactions(bytes.substr(0, bytes.size() - 1), all));
  EXPECT_FALSE(append_transactions(bytes + "x", all));
  EXPECT_EQ(all.size(), had);
}

}  // namespace
}  // namespace quorix::test
