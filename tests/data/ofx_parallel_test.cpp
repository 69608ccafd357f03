// The pieces of a statement handed out in order as they are parsed, each once, whichever process parsed it:
// a piece whose child was killed halfway is parsed by this process, and nothing follows a piece that cannot
// be read.
#include "data/ofx_parallel.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/temp_dir.h"

namespace quorix::test {
namespace {

pid_t g_parent = 0;

// Each line "T..." of the piece is a transaction; a child that meets "KILL" dies there, "BAD" is refused.
OfxParsed fake_parser(const std::filesystem::path& file) {
  const std::string text = read_file(file);
  if (text.find("KILL") != std::string::npos && ::getpid() != g_parent) ::raise(SIGKILL);
  OfxParsed p;
  if (text.find("BAD") != std::string::npos) {
    p.error = "bad piece";
    return p;
  }
  p.statement.emplace();
  p.statement->accounts.push_back(OfxAccount{"A", "", "", 0});
  for (size_t at = 0; (at = text.find("\nT", at)) != std::string::npos; ++at) {
    p.statement->transactions.emplace_back().fitid = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
  }
  return p;
}

struct Taken {
  size_t first, size;
  bool operator==(const Taken&) const = default;
};

// The head, the pieces and the tail, and where the pieces part.
struct Cut {
  std::string text;
  std::vector<size_t> bounds;
};
Cut cut_of(const std::vector<std::string>& pieces) {
  Cut c{"HEAD\n", {5}};
  for (const std::string& p : pieces) c.bounds.push_back((c.text += p).size());
  c.text += "END\n";
  return c;
}

// The transactions of the statement in order, and how it stood each time a piece was handed out.
struct Parsed {
  OfxParsed whole;
  std::vector<Taken> taken;
  std::vector<std::string> ids;
};
Parsed parse(const Cut& c) {
  Parsed r;
  // The children take the pieces while this process waits.
  auto wait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
  r.whole = parse_pieces(c.text, c.bounds, 3, fake_parser, wait, [&r](OfxStatement& st, size_t first) {
    r.taken.push_back({first, st.transactions.size()});
  });
  if (r.whole.statement) {
    for (const OfxTransaction& t : r.whole.statement->transactions) r.ids.push_back(t.fitid);
  }
  return r;
}

TEST(OfxParallel, PiecesAreHandedOutInOrderAndAKilledChildsPieceIsParsedHere) {
  g_parent = ::getpid();
  const Parsed r = parse(cut_of({"T1\nT2\n", "T3\nKILL\nT4\n", "T5\n", "T6\nT7\n"}));
  ASSERT_TRUE(r.whole.statement) << r.whole.error;
  EXPECT_EQ(r.ids, (std::vector<std::string>{"T1", "T2", "T3", "T4", "T5", "T6", "T7"}));
  EXPECT_EQ(r.whole.statement->accounts.size(), 1u);
  EXPECT_EQ(r.taken, (std::vector<Taken>{{0, 2}, {2, 4}, {4, 5}, {5, 7}}));

  // A piece refused: its complaint is the statement's, and nothing from it on is handed out.
  const Parsed bad = parse(cut_of({"T1\nT2\n", "T3\nT4\n", "BAD\n", "T6\n"}));
  EXPECT_FALSE(bad.whole.statement);
  EXPECT_EQ(bad.whole.error, "bad piece");
  EXPECT_EQ(bad.taken, (std::vector<Taken>{{0, 2}, {2, 4}}));
}

}  // namespace
}  // namespace quorix::test
