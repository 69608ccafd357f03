// The books' invariants for the random walks: what must hold of the records at any point where no write is
// under way, and what must hold of a step from one such point to the next. The cost of a holding is kept
// from the records' history, because a walk of random keys cannot say what it entered: a lot that appears is
// a purchase (or a closed lot added back), a closed lot that goes took its cost with it; a sale only moves
// cost from the open side to the closed side; a change that keeps a lot's amount and commission (a note, a
// split) moves nothing. A step whose cost cannot be told from the records (a lot deleted or its amount
// changed in a pool that has had sales) starts the count again from what the records show.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "book/state/book.h"

namespace quorix::walk {

// Every record of the six files but the brokers, by position, and the holding period they were read under.
struct Snapshot {
  std::map<int64_t, SecRec> sec;
  std::map<int64_t, OpnRec> opn;
  std::map<int64_t, ClsRec> cls;
  std::map<int64_t, DisRec> dis;
  std::map<int64_t, PrcRec> prc;
  int hold_days = 0;
  std::string error;  // a file that could not be read
};
Snapshot take_snapshot(Book& book);

// A broken invariant: its name (what a shrunk sequence must still break) and what was seen.
struct Fault {
  std::string invariant;
  std::string detail;
  std::string text() const { return invariant + ": " + detail; }
};

// The invariants of one state, the program's own check included (run on `book`, whose stop handler is
// borrowed meanwhile so that nothing is shown).
std::optional<Fault> state_fault(Book& book, const Snapshot& s);

class Ledger {
 public:
  // The state's invariants, then the step from the previous state. The first state sets the costs paid.
  std::optional<Fault> step(Book& book);
  int steps() const { return steps_; }

 private:
  struct Paid {
    int64_t amt = 0;  // cents
    int64_t comm = 0;
  };
  std::optional<Fault> cost_step(const Snapshot& before, const Snapshot& now);

  std::optional<Snapshot> last_;
  std::map<std::string, Paid> paid_;  // by symbol
  int steps_ = 0;
};

}  // namespace quorix::walk
