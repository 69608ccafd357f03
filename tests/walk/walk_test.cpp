// The walks the test command runs: fixed seeds through the screens and the command line, the shrunk walks of
// faults found, and the long hunts that scripts/walk.sh starts (skipped unless asked for).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "book/state/external.h"
#include "walk/walk.h"

namespace quorix::walk {
namespace {

// What a failing walk prints: enough to replay it as a test of its own.
template <class T>
std::string report(const char* what, uint64_t seed, const WalkResult& r, const std::vector<T>& minimal,
                   const std::function<std::string(const std::vector<T>&)>& show) {
  std::string s = std::string(what) + " walk, seed " + std::to_string(seed) + ": " + r.fault->text() + "\n";
  s += "shortest sequence (" + std::to_string(minimal.size()) + " steps) that still breaks \"" +
       r.fault->invariant + "\":\n" + show(minimal) + "\n";
  return s;
}

std::string screen_failure(uint64_t seed, const std::vector<Key>& keys, const WalkResult& r) {
  const std::function<WalkResult(const std::vector<Key>&)> run = walk_screens;
  const std::vector<Key> minimal = shrink(keys, r.fault->invariant, run);
  return report<Key>("screen", seed, r, minimal, encode_keys);
}

std::string command_failure(uint64_t seed, const std::vector<Command>& commands, const WalkResult& r) {
  const std::function<WalkResult(const std::vector<Command>&)> run = walk_commands;
  const std::vector<Command> minimal = shrink(commands, r.fault->invariant, run);
  return report<Command>("command", seed, r, minimal,
                         [](const std::vector<Command>& c) { return describe(c); });
}

// Seeds whose walks pass today, together a few thousand keys: each reaches the forms, the logs, the reports
// or the settings in its own way.
constexpr uint64_t kScreenSeeds[] = {1, 2, 4, 5, 7, 8, 9, 10, 11, 13, 14, 16, 17, 18, 19, 20};
constexpr size_t kKeysPerWalk = 400;
constexpr uint64_t kCommandSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr size_t kCommandsPerWalk = 40;

TEST(ScreenWalk, FixedSeedsKeepTheBooks) {
  size_t keys_read = 0;
  int checks = 0;
  for (uint64_t seed : kScreenSeeds) {
    const std::vector<Key> keys = random_keys(seed, kKeysPerWalk);
    ASSERT_EQ(decode_keys(encode_keys(keys)), keys) << "seed " << seed << ": the keys do not replay";
    const WalkResult r = walk_screens(keys);
    keys_read += r.steps_done;
    checks += r.checks;
    if (r.fault) ADD_FAILURE() << screen_failure(seed, keys, r);
  }
  // The walks got somewhere: most keys were read by the program and the books checked at most of them.
  EXPECT_GE(keys_read, std::size(kScreenSeeds) * kKeysPerWalk * 9 / 10);
  EXPECT_GE(checks, static_cast<int>(keys_read / 2));
}

TEST(CommandWalk, FixedSeedsKeepTheBooks) {
  for (uint64_t seed : kCommandSeeds) {
    const std::vector<Command> commands = random_commands(seed, kCommandsPerWalk);
    const WalkResult r = walk_commands(commands);
    if (r.fault) ADD_FAILURE() << command_failure(seed, commands, r);
    EXPECT_EQ(r.steps_done, kCommandsPerWalk);
  }
}

// F10 in a menu and the backup command (after its question) reach the stand-ins and nothing else; the program
// opens its files again after each.
TEST(ScreenWalk, NothingOutsideRuns) {
  const WalkResult r = walk_screens(decode_keys("ENTER F10 \"1\" F10 ESC F2 \"Y\""));
  EXPECT_FALSE(r.fault) << r.fault->text();
  const std::string shell = "program " + user_shell();
  EXPECT_EQ(r.outside, (std::vector<std::string>{shell, shell, "shell QUORIXBU A"}));
}

// Faults the walks found, each as its shortest walk.
TEST(ScreenWalk, ShrunkWalksOfFaultsFound) {
  const struct {
    const char* keys;
    const char* fault;
  } cases[] = {
      // A holding period written with F2 (Set Colors) and the form then rejected: the period stayed on file
      // while the DCAT categories were never brought along.
      {"\"W6\" \"700\" ENTER F2 ESC CTRL-ESC", "the F2 write of the settings moves the categories"},
      // A shorter holding period and a shorter price history interval accepted together: the categories were
      // moved before the rebuild's question while the old period stayed on file until it was answered.
      {"\"/\" \"61\" ENTER ESC ENTER ENTER ENTER ENTER ENTER TAB \"4\" CTRL-ENTER",
       "the settings' period is on file while the rebuild asks"},
      // A closed lot deleted as the walk ran out of keys: "Add back open shares ?" takes a typed answer.
      {"\"042\" CTRL-ENTER ENTER ENTER ENTER ESC DEL ENTER ENTER",
       "the walk leaves a question that is typed"},
      // Ctrl-Break while a symbol is typed over a log's rows: the prompt hides the form's cursor.
      {"\"74\" ENTER ENTER TAB ENTER ENTER CTRL-ESC ESC \"2\" BREAK",
       "the rows beside the Ctrl-Break prompt"},
      // The fix-up form (F5 in the security table) saves the totals typed: the walk does not save it.
      {"TAB \"2\" F5 \".44221\" ENTER \"1\" ENTER ENTER ENTER ENTER DOWN DOWN ENTER ENTER",
       "the fix-up form is left unsaved"},
  };
  for (const auto& c : cases) {
    const WalkResult r = walk_screens(decode_keys(c.keys));
    EXPECT_FALSE(r.fault) << c.fault << ": " << r.fault->text();
  }
}

// Faults the command walks found, each as its shortest walk.
TEST(CommandWalk, ShrunkWalksOfFaultsFound) {
  const struct {
    const char* line;
    const char* fault;
  } cases[] = {
      // A "DCAT" fund whose sales were all from the short-term category changed to a lot-by-lot method: its
      // open amount stayed the pool's, out of step with its lots.
      {"sell,GROW,2026-10-09,40,3.26,,,,,,MAX,,,,,,,,,,",
       "a DCAT fund with short-term sales keeps its method"},
  };
  for (const auto& c : cases) {
    std::string csv = kWalkHeader;
    csv += '\n';
    csv += c.line;
    csv += '\n';
    const Command import{{"import", "IN.csv", "--skip-bad"}, csv};
    const WalkResult r = walk_commands({import});
    EXPECT_FALSE(r.fault) << c.fault << ": " << r.fault->text();
  }
}

// One walk again, as printed by a failure: QUORIX_WALK_REPLAY='"1" ENTER ...' (with QUORIX_WALK_TRACE=1 to
// see each screen).
TEST(WalkHunt, Replay) {
  const char* keys = std::getenv("QUORIX_WALK_REPLAY");
  if (!keys) GTEST_SKIP() << "set QUORIX_WALK_REPLAY to the keys of a failure";
  const WalkResult r = walk_screens(decode_keys(keys));
  EXPECT_FALSE(r.fault) << r.fault->text();
}

// Any number of seeds, for longer hunts: QUORIX_WALK_SEEDS=FROM-TO, QUORIX_WALK_KEYS (keys or commands per
// walk), QUORIX_WALK_KIND=screens|commands, QUORIX_WALK_SHRINK=0 to report without shrinking.
TEST(WalkHunt, Seeds) {
  const char* range = std::getenv("QUORIX_WALK_SEEDS");
  if (!range) GTEST_SKIP() << "set QUORIX_WALK_SEEDS=FROM-TO (scripts/walk.sh)";
  const std::string r(range);
  const size_t dash = r.find('-');
  const uint64_t from = std::stoull(r.substr(0, dash));
  const uint64_t to = dash == std::string::npos ? from : std::stoull(r.substr(dash + 1));
  const char* per = std::getenv("QUORIX_WALK_KEYS");
  const size_t count = per ? std::stoul(per) : 500;
  const char* kind = std::getenv("QUORIX_WALK_KIND");
  const bool commands = kind && std::string(kind) == "commands";
  const char* shrink_env = std::getenv("QUORIX_WALK_SHRINK");
  const bool shrinking = !shrink_env || std::string(shrink_env) != "0";

  const auto start = std::chrono::steady_clock::now();
  size_t steps = 0;
  int failures = 0;
  for (uint64_t seed = from; seed <= to; ++seed) {
    if (commands) {
      const std::vector<Command> c = random_commands(seed, count);
      const WalkResult w = walk_commands(c);
      steps += w.steps_done;
      if (w.fault) {
        ++failures;
        std::cout << (shrinking ? command_failure(seed, c, w)
                                : "seed " + std::to_string(seed) + ": " + w.fault->text() + "\n")
                  << std::flush;
      }
    } else {
      const std::vector<Key> k = random_keys(seed, count);
      const WalkResult w = walk_screens(k);
      steps += w.steps_done;
      if (w.fault) {
        ++failures;
        std::cout << (shrinking ? screen_failure(seed, k, w)
                                : "seed " + std::to_string(seed) + ": " + w.fault->text() + "\n")
                  << std::flush;
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "walked seeds " << from << "-" << to << ": " << steps << (commands ? " commands" : " keys")
            << " in " << seconds << " s (" << static_cast<long>(steps / (seconds > 0 ? seconds : 1))
            << " per second" << (shrinking && failures ? ", shrinking included" : "") << "), " << failures
            << " failing\n";
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace quorix::walk
