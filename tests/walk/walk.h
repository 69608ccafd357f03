// Random walks through the program: seeded keys typed into the screens, seeded import lines and commands on
// the command line, the books' invariants (ledger.h) after every step, and a failing walk cut down to the
// shortest sequence that still breaks the same invariant.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/date.h"
#include "ui/key.h"
#include "walk/ledger.h"

namespace quorix::walk {

// The walks' today, as the screen tests have it.
inline Date walk_today() {
  return make_date(2026, 12, 20);
}

// The folder every walk starts from: two brokers; stocks under FIFO, LIFO, MAX, MIN and ID and funds under
// SCAT (two) and DCAT, with lots on both sides of the holding period, sales under each kind of method,
// distributions (one reinvested), prices and a split after a sale.
void seed_folder(const std::filesystem::path& dir);
inline const std::vector<std::string> kSeededSymbols = {"ACME", "BOLT", "CRAN", "DYNA",
                                                        "ELMO", "FUND", "GROW", "HIGH"};

// What a walk found: the first invariant broken (none when all held) and how far it got.
struct WalkResult {
  std::optional<Fault> fault;
  size_t steps_done = 0;             // keys the program read (or commands run) before the fault
  int checks = 0;                    // states the invariants were checked on
  int starts = 0;                    // times the program was started
  std::vector<std::string> outside;  // the calls the stand-ins recorded (shell, backup, spooler)
};

// --- The screens ---

// `count` keys weighted as a user types: menu keys, ENTER, ESC, the arrows and the other keys of the lists
// and forms, symbols that exist and that do not, dates and numbers good and bad, now and then a long text.
std::vector<Key> random_keys(uint64_t seed, size_t count);

// The program on a seeded folder with these keys; once they are used up it is left (ESC, "E") and the
// folder is checked once more as a new start would open it. An exit with keys left starts it again.
WalkResult walk_screens(const std::vector<Key>& keys);

// Keys as text that decode_keys reads back: runs of characters in double quotes, other keys by name
// ("1" ENTER "ACME" CTRL-ENTER F2).
std::string encode_keys(const std::vector<Key>& keys);
std::vector<Key> decode_keys(std::string_view text);

// --- The command line ---

// One command: its arguments (the folder's --data is added) and, for an import, the CSV text.
// The columns of every import a command walk makes.
inline constexpr const char* kWalkHeader =
    "kind,symbol,date,shares,price,amount,commission,notes,name,type,method,broker,account,ira,"
    "distribution_type,per_share,reinvest_price,old_shares,new_shares,lots,short_term_first";

struct Command {
  std::vector<std::string> args;
  std::string csv;
  friend bool operator==(const Command&, const Command&) = default;
};
std::vector<Command> random_commands(uint64_t seed, size_t count);
// The commands in order on one seeded folder, the invariants after each.
WalkResult walk_commands(const std::vector<Command>& commands);
std::string describe(const std::vector<Command>& commands);

// --- Shrinking ---

// The shortest sequence found that still breaks `invariant`: the part after the failing step dropped, then
// halves, quarters ... and single steps taken out while the walk still fails the same way.
template <class T>
std::vector<T> shrink(std::vector<T> steps, const std::string& invariant,
                      const std::function<WalkResult(const std::vector<T>&)>& run) {
  const auto fails = [&](const std::vector<T>& s, size_t& done) {
    const WalkResult r = run(s);
    done = r.steps_done;
    return r.fault && r.fault->invariant == invariant;
  };
  size_t done = steps.size();
  if (!fails(steps, done)) return steps;
  if (done < steps.size()) {
    std::vector<T> head(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(done));
    size_t d = 0;
    if (fails(head, d)) steps = std::move(head);
  }
  for (size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
    for (size_t at = 0; at + chunk <= steps.size();) {
      std::vector<T> cut(steps);
      cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(at),
                cut.begin() + static_cast<std::ptrdiff_t>(at + chunk));
      size_t d = 0;
      if (fails(cut, d)) {
        steps = std::move(cut);
      } else {
        at += chunk;
      }
    }
    if (chunk == 1) break;
  }
  return steps;
}

// A small deterministic generator (the same walks on every platform).
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed) { state_ = next() ^ 0x2545F4914F6CDD1DULL; }
  uint64_t next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[static_cast<size_t>(below(static_cast<int>(v.size())))];
  }

 private:
  uint64_t state_;
};

// Texts both walks type.
std::string random_date(Dice& dice, bool iso);  // a valid date, mm/dd/yy (or mm/dd/yyyy, or yyyy-mm-dd)
std::string bad_date(Dice& dice);
std::string random_number(Dice& dice, int max_whole, int decimals);
std::string bad_number(Dice& dice);
std::string long_text(Dice& dice);

}  // namespace quorix::walk
