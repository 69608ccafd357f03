// The command-line walk: random import lines (good ones and mutated ones) and the other commands, one after
// another on one folder, the invariants after each as the next command would open the folder.
#include <fstream>
#include <sstream>

#include "book/state/open_files.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "support/temp_dir.h"
#include "walk/walk.h"

namespace quorix::walk {

namespace {

enum Col {
  kKind,
  kSymbol,
  kDate,
  kShares,
  kPrice,
  kAmount,
  kComm,
  kNotes,
  kName,
  kType,
  kMethod,
  kBroker,
  kAccount,
  kIra,
  kDistType,
  kPerShare,
  kReinvest,
  kOld,
  kNew,
  kLots,
  kStFirst,
  kColCount
};

// The dates of a walk mostly come in order, as trades are entered: purchases up to 2025, sales and the rest
// after the folder's last purchase (09/01/26) up to today; now and then any date of the years around.
std::string trade_date(Dice& dice, bool sale) {
  if (dice.chance(8)) return random_date(dice, true);
  const int year = sale ? 2026 : dice.between(2021, 2025);
  const int month = sale ? dice.between(10, 12) : dice.between(1, 12);
  const int day = dice.between(1, month == 12 && sale ? 19 : 28);
  return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month) + (day < 10 ? "-0" : "-") +
         std::to_string(day);
}

std::string csv_line(std::vector<std::string> f) {
  std::string s;
  for (size_t i = 0; i < f.size(); ++i) {
    if (i) s += ',';
    s += f[i];
  }
  return s;
}

// A line as the import expects it, of a random kind.
std::vector<std::string> good_line(Dice& dice, std::vector<std::string>& symbols) {
  std::vector<std::string> f(kColCount);
  const std::string symbol = dice.pick(symbols);
  f[kSymbol] = symbol;
  switch (dice.below(12)) {
    case 0:
    case 1:
    case 2:
      f[kKind] = "buy";
      f[kDate] = trade_date(dice, false);
      f[kShares] = random_number(dice, 90, dice.below(3));
      if (f[kShares] == "0") f[kShares] = "1";
      f[kPrice] = random_number(dice, 40, dice.below(5));
      if (dice.chance(30)) f[kComm] = random_number(dice, 9, 2);
      if (dice.chance(10)) f[kAmount] = random_number(dice, 900, 2);
      break;
    case 3:
    case 4:
    case 5:
      f[kKind] = "sell";
      f[kDate] = trade_date(dice, true);
      f[kShares] = random_number(dice, 60, dice.below(3));
      f[kPrice] = random_number(dice, 40, 2);
      if (dice.chance(30)) f[kComm] = random_number(dice, 9, 2);
      if (dice.chance(30)) f[kStFirst] = dice.chance(50) ? "Y" : "N";
      if (dice.chance(15))
        f[kMethod] = dice.pick(std::vector<std::string>{"FIFO", "LIFO", "MAX", "MIN", "SCAT", "DCAT"});
      break;
    case 6:
      f[kKind] = "distribution";
      f[kDate] = trade_date(dice, true);
      f[kDistType] = dice.pick(std::vector<std::string>{"DIV", "STCG", "LTCG", "FEE"});
      f[kAmount] = random_number(dice, 90, 2);
      if (dice.chance(40)) f[kReinvest] = random_number(dice, 30, 2);
      break;
    case 7:
      f[kKind] = "price";
      f[kDate] = trade_date(dice, true);
      f[kPrice] = random_number(dice, 40, 4);
      break;
    case 8:
    case 9: {
      f[kKind] = "security";
      std::string s;
      for (int i = dice.between(2, 4); i > 0; --i) s += static_cast<char>('A' + dice.below(26));
      f[kSymbol] = s;
      symbols.push_back(s);
      f[kName] = "Walk " + s;
      const bool fund = dice.chance(50);
      f[kType] = fund ? dice.pick(std::vector<std::string>{"F", "SF", "BF", "MMF"})
                      : dice.pick(std::vector<std::string>{"S", "LCS", "B"});
      f[kMethod] = fund ? dice.pick(std::vector<std::string>{"SCAT", "DCAT", "FIFO"})
                        : dice.pick(std::vector<std::string>{"FIFO", "LIFO", "MAX", "MIN", "ID"});
      f[kBroker] = dice.chance(50) ? "First Broker" : "Second Broker";
      f[kIra] = "N";
      break;
    }
    case 10:
      f[kKind] = "broker";
      f[kSymbol] = "";
      f[kName] = "Broker " + std::to_string(dice.below(1000));
      break;
    default:
      f[kKind] = "split";
      f[kOld] = std::to_string(dice.between(1, 3));
      f[kNew] = std::to_string(dice.between(1, 4));
      // Import formats differ on whether a split line carries its date: both are walked.
      if (dice.chance(50)) f[kDate] = trade_date(dice, true);
      break;
  }
  return f;
}

void mutate(Dice& dice, std::vector<std::string>& f) {
  static const std::vector<std::string> junk = {"-1",         "0",          "abc", "1e9",  "99999999999",
                                                "13/45/2024", "2024-02-30", "",    "ZZZZ", "1,5",
                                                "\"",         "12.345678",  "Y",   "DCAT", "2099-12-31"};
  switch (dice.below(5)) {
    case 0:
      f[static_cast<size_t>(dice.between(1, kColCount - 1))] = dice.pick(junk);
      break;
    case 1:
      f[static_cast<size_t>(dice.between(1, kColCount - 1))] = "";
      break;
    case 2:
      f[static_cast<size_t>(dice.between(1, kColCount - 1))] = long_text(dice);
      break;
    case 3:
      f.push_back(dice.pick(junk));
      break;
    default:
      f.pop_back();
      break;
  }
}

}  // namespace

std::vector<Command> random_commands(uint64_t seed, size_t count) {
  Dice dice(seed);
  std::vector<std::string> symbols = kSeededSymbols;
  symbols.push_back("NONE");
  std::vector<Command> out;
  while (out.size() < count) {
    Command c;
    const int what = dice.below(10);
    if (what < 7) {
      c.csv = kWalkHeader;
      c.csv += '\n';
      for (int n = dice.between(1, 6); n > 0; --n) {
        std::vector<std::string> f = good_line(dice, symbols);
        if (dice.chance(25)) mutate(dice, f);
        c.csv += csv_line(f) + "\n";
      }
      c.args = {"import", "IN.csv"};
      if (dice.chance(40)) c.args.push_back("--skip-bad");
    } else if (what == 7) {
      c.args = {"check"};
    } else if (what == 8) {
      c.args = {"export", dice.pick(std::vector<std::string>{"securities", "brokers", "open-lots",
                                                             "closed-lots", "distributions", "prices"})};
    } else {
      c.args = {"preview-sale", dice.pick(symbols),         "--date",   trade_date(dice, true),
                "--shares",     random_number(dice, 50, 1), "--amount", random_number(dice, 900, 2)};
    }
    out.push_back(std::move(c));
  }
  return out;
}

WalkResult walk_commands(const std::vector<Command>& commands) {
  test::TempDir dir, side;
  seed_folder(dir.path());
  WalkResult result;
  Ledger ledger;
  const auto check = [&]() -> std::optional<Fault> {
    Book book(dir.path());
    book.clock = walk_today;
    if (const std::string e = cli::open_book(book); !e.empty()) return Fault{"the folder opens again", e};
    ++result.checks;
    std::optional<Fault> f = ledger.step(book);
    CLOSE_FILES(book);
    return f;
  };
  result.fault = check();
  for (const Command& c : commands) {
    if (result.fault) break;
    std::vector<std::string> args = c.args;
    if (!c.csv.empty()) {
      std::ofstream(side / "IN.csv", std::ios::binary) << c.csv;
      args[1] = (side / "IN.csv").string();
    }
    args.push_back("--data");
    args.push_back(dir.path().string());
    std::ostringstream out, err;
    try {
      cli::run_command(args, out, err, false, walk_today);
    } catch (const std::exception& e) {
      result.fault = Fault{"every command ends with a status", std::string("an exception: ") + e.what()};
      break;
    }
    ++result.steps_done;
    result.fault = check();
    if (result.fault) result.fault->detail += " (after: " + err.str().substr(0, 300) + ")";
  }
  return result;
}

std::string describe(const std::vector<Command>& commands) {
  std::string out;
  for (const Command& c : commands) {
    out += "quorix";
    for (const std::string& a : c.args) out += " " + a;
    out += "\n";
    if (!c.csv.empty()) {
      std::istringstream lines(c.csv);
      std::string line;
      std::getline(lines, line);  // the header, the same every time
      while (std::getline(lines, line)) out += "    " + line + "\n";
    }
  }
  return out;
}

}  // namespace quorix::walk
