// The two address lines of a broker, as the broker list and the broker report show them.
#include <gtest/gtest.h>

#include "book/trades/brokers.h"
#include "support/broker_records.h"

namespace quorix {
namespace {

using test::brk;

TEST(BrokerAddress, LinesJoinWhatIsGiven) {
  std::string a30;  // characters, not bytes, count
  for (int i = 0; i < 30; ++i) a30 += "ä";
  const std::string b30(30, 'b');
  struct Case {
    BrkRec broker;
    std::string line1;
    std::string line2;
  };
  const Case cases[] = {
      {brk("X", "1 Main St", "", "Springfield", "IL", "62701"), "1 Main St", "Springfield, IL  62701"},
      {brk("X", "1 Main St", "Suite 5", "Boston", "", "02101"), "1 Main St, Suite 5", "Boston  02101"},
      {brk("X", "", "", "Austin", "TX", ""), "", "Austin, TX"},
      {brk("X", "", "", "Austin"), "", "Austin"},
      {brk("X", "", "PO Box 7", "", "NY", "10001"), ", PO Box 7", ", NY  10001"},
      {brk("X"), "", ""},
      // Two full address lines make 62 characters: the line keeps its 60.
      {brk("X", a30.c_str(), b30.c_str()), a30 + ", " + std::string(28, 'b'), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BRK_ADDR1(c.broker), c.line1) << test::fields(c.broker);
    EXPECT_EQ(BRK_ADDR2(c.broker), c.line2) << test::fields(c.broker);
  }
}

}  // namespace
}  // namespace quorix
