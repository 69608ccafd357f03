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

// Positions of the fields in an import line. good_line fills them by these names and csv_line
// writes them in this order, so it has to agree with the columns of kWalkHeader, which
// random_commands puts on top.
enum Col {
  kKind,
  kSymbol,
  kDate,
  kShares,
  kPrice,
  kAmount,
  kComm,
  // Notes, account, per-share amount and lots stay empty in a good line; a value gets there
  // through mutate.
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
  // The number of columns, 21, which follows the list when a column is added before it.
  kColCount
};

// The dates of a walk mostly come in order, as trades are entered: purchases up to 2025, sales and the rest
// after the folder's last purchase (09/01/26) up to today; now and then any date of the years around.
std::string trade_date(Dice& dice, bool sale) {
  if (dice.chance(8)) return random_date(dice, true);
  const int year = sale ? 2026 : dice.between(2021, 2025);
  const int month = sale ? dice.between(10, 12) : dice.between(1, 12);
  // Days stop at 28 so that the date exists in any month, and at 19 in a December of sales. A sale
  // thus falls between 2026-10-01 and 2026-12-19.
  const int day = dice.between(1, month == 12 && sale ? 19 : 28);
  // Month and day are padded to two digits, as in 2026-10-05; ofx_date below cuts such a date by
  // position.
  return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month) + (day < 10 ? "-0" : "-") +
         std::to_string(day);
}

// Joins the fields as they are, without quoting. A field "1,5" therefore becomes two and shifts
// those after it, and a lone quote goes into the line unescaped.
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
  // One empty field for each column; a kind of line fills just those it needs. Symbols is the
  // caller's list and grows here when a security is made.
  std::vector<std::string> f(kColCount);
  const std::string symbol = dice.pick(symbols);
  f[kSymbol] = symbol;
  // Twelve equal draws weight the kinds: three each for buy and sell, two for security, and one
  // each for distribution, price, broker and split.
  switch (dice.below(12)) {
    case 0:
    case 1:
    case 2:
      f[kKind] = "buy";
      f[kDate] = trade_date(dice, false);
      f[kShares] = random_number(dice, 90, dice.below(3));
      // Keeps a purchase drawn as "0" from being a line without shares.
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
      // Drawn without regard to the security's type, whereas the security lines below choose from
      // separate lists for funds and for the rest.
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
      // Later lines, in this import and in those after it, can now name the new security. The name
      // is added even if the line is mutated afterwards, so some later lines may refer to a
      // security that was not taken in.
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
      // Clears the symbol set above for all kinds, since a broker line has none.
      f[kSymbol] = "";
      f[kName] = "Broker " + std::to_string(dice.below(1000));
      break;
    default:
      f[kKind] = "split";
      // The two numbers are drawn apart, so a split may be 1 for 1 or reduce the shares, such as 3
      // old for 1 new.
      f[kOld] = std::to_string(dice.between(1, 3));
      f[kNew] = std::to_string(dice.between(1, 4));
      // Import formats differ on whether a split line carries its date: both are walked.
      if (dice.chance(50)) f[kDate] = trade_date(dice, true);
      break;
  }
  return f;
}

// Spoils one thing in a line made by good_line: a field gets junk, nothing or a long text, or the
// line becomes one field too long or too short. The result need not be a bad line, since "Y" can
// land in a column that takes it and an empty field may be blanked again.
void mutate(Dice& dice, std::vector<std::string>& f) {
  static const std::vector<std::string> junk = {"-1",         "0",          "abc", "1e9",  "99999999999",
                                                "13/45/2024", "2024-02-30", "",    "ZZZZ", "1,5",
                                                "\"",         "12.345678",  "Y",   "DCAT", "2099-12-31"};
  switch (dice.below(5)) {
    case 0:
      // Starts at 1 to leave column 0 alone, so the line keeps its kind and gets as far as the
      // checks for that kind.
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
      // Drops the last column, kStFirst, leaving 20 fields.
      f.pop_back();
      break;
  }
}

// A broker's statement as the OFX import reads it: a few transactions of the seeded securities (and one
// the folder lacks), their ids drawn from a small pool so that statements walked later repeat some, and now
// and then the positions held.
std::string ofx_statement(Dice& dice) {
  static const std::vector<std::string> tickers = {"ACME", "BOLT", "CRAN", "ELMO", "FUND", "GROW", "NEWS"};
  // Five digits and a four-letter ticker give the nine characters of a CUSIP.
  const auto cusip = [](const std::string& t) { return "90000" + t; };
  // Turns 2026-10-05 into 20261005.
  const auto ofx_date = [](const std::string& iso) {
    return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2);
  };
  const auto secid = [&](const std::string& t) {
    return "<SECID><UNIQUEID>" + cusip(t) + "<UNIQUEIDTYPE>CUSIP</SECID>";
  };
  std::string tx;
  // One entry per transaction, repeats included, so a security traded twice is also listed twice
  // among the positions.
  std::vector<std::string> used;
  for (int n = dice.between(1, 5); n > 0; --n) {
    const std::string t = dice.pick(tickers);
    used.push_back(t);
    const bool fund = t == "FUND" || t == "GROW";
    // Left open after DTTRADE, as each kind of transaction adds its own date and the closing tag.
    // The ids run from W0 to W39.
    const std::string inv = "<INVTRAN><FITID>W" + std::to_string(dice.below(40)) + "<DTTRADE>";
    // Units and price are drawn for all kinds, though income and splits do not use them.
    const std::string units = random_number(dice, 30, dice.below(3));
    const std::string price = random_number(dice, 40, 2);
    switch (dice.below(5)) {
      case 0:
        // Funds and stocks differ in the tags around the same body, so the opening and closing
        // tags must be chosen by the same test. The total is drawn on its own and need not be
        // units times price; it is negative because money goes out.
        tx += std::string(fund ? "<BUYMF><INVBUY>" : "<BUYSTOCK><INVBUY>") + inv +
              ofx_date(trade_date(dice, false)) + "</INVTRAN>" + secid(t) + "<UNITS>" + units +
              "<UNITPRICE>" + price + (dice.chance(30) ? "<COMMISSION>" + random_number(dice, 9, 2) : "") +
              "<TOTAL>-" + random_number(dice, 900, 2) + "<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVBUY>" +
              (fund ? "<BUYTYPE>BUY</BUYMF>\n" : "<BUYTYPE>BUY</BUYSTOCK>\n");
        break;
      case 1:
        // A sale has the signs the other way round: negative units and a positive total.
        tx += std::string(fund ? "<SELLMF><INVSELL>" : "<SELLSTOCK><INVSELL>") + inv +
              ofx_date(trade_date(dice, true)) + "</INVTRAN>" + secid(t) + "<UNITS>-" + units +
              "<UNITPRICE>" + price + "<TOTAL>" + random_number(dice, 900, 2) +
              "<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVSELL>" +
              (fund ? "<SELLTYPE>SELL</SELLMF>\n" : "<SELLTYPE>SELL</SELLSTOCK>\n");
        break;
      case 2:
        tx += "<INCOME>" + inv + ofx_date(trade_date(dice, true)) + "</INVTRAN>" + secid(t) + "<INCOMETYPE>" +
              dice.pick(std::vector<std::string>{"DIV", "CGLONG", "CGSHORT"}) + "<TOTAL>" +
              random_number(dice, 90, 2) + "<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INCOME>\n";
        break;
      case 3:
        tx += "<REINVEST>" + inv + ofx_date(trade_date(dice, true)) + "</INVTRAN>" + secid(t) +
              "<INCOMETYPE>" + dice.pick(std::vector<std::string>{"DIV", "CGLONG", "CGSHORT"}) + "<TOTAL>-" +
              random_number(dice, 90, 2) + "<SUBACCTSEC>CASH<UNITS>" + units + "<UNITPRICE>" + price +
              "</REINVEST>\n";
        break;
      default:
        // The units are fixed at 1 old and 2 new while the ratio is drawn, from 1/3 up to 4/1.
        tx += "<SPLIT>" + inv + ofx_date(trade_date(dice, true)) + "</INVTRAN>" + secid(t) +
              "<SUBACCTSEC>CASH<OLDUNITS>1<NEWUNITS>2<NUMERATOR>" + std::to_string(dice.between(1, 4)) +
              "<DENOMINATOR>" + std::to_string(dice.between(1, 3)) + "</SPLIT>\n";
        break;
    }
  }
  std::string positions;
  if (dice.chance(50)) {
    positions = "<INVPOSLIST>";
    for (const std::string& t : used) {
      // The units held are drawn afresh and do not follow from the transactions above, so a
      // comparison with the folder can find differences.
      positions += "<POSSTOCK><INVPOS>" + secid(t) + "<HELDINACCT>CASH<POSTYPE>LONG<UNITS>" +
                   random_number(dice, 200, 0) +
                   "<UNITPRICE>7<MKTVAL>0<DTPRICEASOF>20261219</INVPOS></POSSTOCK>";
    }
    positions += "</INVPOSLIST>\n";
  }
  std::string seclist;
  // Lists all the tickers, traded or not, so each security id used above can be matched to its
  // ticker.
  for (const std::string& t : tickers) {
    const bool fund = t == "FUND" || t == "GROW";
    seclist += std::string(fund ? "<MFINFO>" : "<STOCKINFO>") + "<SECINFO>" + secid(t) + "<SECNAME>Walk " +
               t + "<TICKER>" + t + (fund ? "</SECINFO></MFINFO>\n" : "</SECINFO></STOCKINFO>\n");
  }
  return "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
         "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n"
         "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20261219120000<LANGUAGE>ENG"
         "</SONRS></SIGNONMSGSRSV1>\n<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO"
         "</STATUS>\n<INVSTMTRS><DTASOF>20261219<CURDEF>USD\n<INVACCTFROM><BROKERID>walk.example<ACCTID>W-1"
         "</INVACCTFROM>\n<INVTRANLIST><DTSTART>20210101<DTEND>20261219\n" +
         tx + "</INVTRANLIST>\n" + positions + "</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\n" +
         "<SECLISTMSGSRSV1><SECLIST>\n" + seclist + "</SECLIST></SECLISTMSGSRSV1>\n</OFX>\n";
}

}  // namespace

// Makes count commands from one seed. All choices come from a single Dice, so adding, dropping or
// moving a draw changes what the same seed gives from there on. Of 14 draws, 0 to 6 make a CSV
// import, 7 a check, 8 an export, 9 the sale preview in the last branch, 10 a tax form, 11 a
// chart, and 12 and 13 a statement. Nothing is run here: the commands are plain data, which
// walk_commands runs and describe prints.
std::vector<Command> random_commands(uint64_t seed, size_t count) {
  Dice dice(seed);
  // A copy, since good_line adds the securities it invents; it lives through the whole loop so
  // that later commands can use them.
  std::vector<std::string> symbols = kSeededSymbols;
  symbols.push_back("NONE");
  std::vector<Command> out;
  while (out.size() < count) {
    Command c;
    const int what = dice.below(14);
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
    } else if (what == 10) {
      // The tax year's sales: the walk's own year, the seeded years and one without sales.
      const std::string year = std::to_string(dice.between(2023, 2027));
      c.args = dice.chance(50)
                   ? std::vector<std::string>{"export", dice.chance(50) ? "form-8949" : "txf", "--year", year}
                   : std::vector<std::string>{"report", dice.chance(70) ? "form-8949" : "schedule-d",
                                              "--year", year};
      if (dice.chance(30)) c.args.push_back("--no-1099b");
    } else if (what == 11) {
      c.args = {"chart", dice.chance(70) ? dice.pick(symbols) : "portfolio"};
      if (dice.chance(40)) {
        // From a purchase date to a sale date, which puts the range in order unless one of them is
        // a date drawn from the years around.
        c.args.insert(c.args.end(), {"--from", trade_date(dice, false), "--to", trade_date(dice, true)});
      }
      if (dice.chance(30)) c.args.insert(c.args.end(), {"--width", std::to_string(dice.between(20, 120))});
    } else if (what >= 12) {
      // The statement goes in the import's file; check --against reads the same file.
      c.csv = ofx_statement(dice);
      c.args = {dice.chance(75) ? "import" : "check", "IN.csv"};
      // Gives check, --against, IN.csv. The file name moves from place 1 to place 2, which
      // walk_commands allows for.
      if (c.args[0] == "check") c.args.insert(c.args.begin() + 1, "--against");
      if (c.args[0] == "import" && dice.chance(30)) c.args.push_back("--skip-bad");
    } else {
      c.args = {"preview-sale", dice.pick(symbols),         "--date",   trade_date(dice, true),
                "--shares",     random_number(dice, 50, 1), "--amount", random_number(dice, 900, 2)};
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Runs the commands on one freshly seeded folder and checks it before the first and after each. It
// stops at the first fault, so the fault belongs to the command just run, or to the seeded folder
// if steps_done is 0 and no exception is named.
WalkResult walk_commands(const std::vector<Command>& commands) {
  // The import file lives in a second folder, apart from the data files that the commands work on.
  test::TempDir dir, side;
  seed_folder(dir.path());
  WalkResult result;
  // One ledger for the whole walk: it is handed the book after each command in turn.
  Ledger ledger;
  const auto check = [&]() -> std::optional<Fault> {
    // A new Book each time, so what is checked is what the command left on disk and not something
    // held in memory.
    Book book(dir.path());
    book.clock = walk_today;
    // An empty string means the folder opened. On an error the check ends here and is not counted.
    if (const std::string e = cli::open_book(book); !e.empty()) return Fault{"the folder opens again", e};
    ++result.checks;
    std::optional<Fault> f = ledger.step(book);
    // Closed before returning, as the next command opens the same files.
    CLOSE_FILES(book);
    return f;
  };
  result.fault = check();
  for (const Command& c : commands) {
    if (result.fault) break;
    // A copy, so the temporary paths put in below do not get into the commands that describe
    // prints.
    std::vector<std::string> args = c.args;
    if (!c.csv.empty()) {
      // The unnamed stream closes at the end of the statement, so the file is complete before the
      // command reads it. Binary mode keeps the line ends as they were made.
      std::ofstream(side / "IN.csv", std::ios::binary) << c.csv;
      // Replaces the plain name with the real path: place 1 in "import IN.csv", place 2 in "check
      // --against IN.csv". Commands with a text have at least these two arguments.
      args[args[1] == "--against" ? 2 : 1] = (side / "IN.csv").string();
    }
    args.push_back("--data");
    args.push_back(dir.path().string());
    std::ostringstream out, err;
    try {
      // The status is not looked at: refusing a bad line is a proper outcome. An exception or a
      // broken invariant is what counts as a fault.
      cli::run_command(args, out, err, false, walk_today);
    } catch (const std::exception& e) {
      result.fault = Fault{"every command ends with a status", std::string("an exception: ") + e.what()};
      break;
    }
    ++result.steps_done;
    result.fault = check();
    // Adds the first 300 characters of the command's error output, to show what it said before the
    // fault was found.
    if (result.fault) result.fault->detail += " (after: " + err.str().substr(0, 300) + ")";
  }
  return result;
}

// Writes the walk as command lines, each followed by its input indented by four blanks. The file
// name stays IN.csv, as the commands were made.
std::string describe(const std::vector<Command>& commands) {
  std::string out;
  for (const Command& c : commands) {
    out += "quorix";
    for (const std::string& a : c.args) out += " " + a;
    out += "\n";
    if (!c.csv.empty()) {
      // For a statement the first line dropped is "OFXHEADER:100", which is the same in each one
      // too.
      std::istringstream lines(c.csv);
      std::string line;
      std::getline(lines, line);  // the header, the same every time
      while (std::getline(lines, line)) out += "    " + line + "\n";
    }
  }
  return out;
}

}  // namespace quorix::walk
