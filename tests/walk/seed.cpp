// The folder the walks start from.
#include <stdexcept>

#include "book/state/open_files.h"
#include "book/trades/splits.h"
#include "cli/import.h"
#include "cli/session.h"
#include "walk/walk.h"

namespace quorix::walk {

namespace {

// Today is 12/20/26: lots on both sides of the 365 days, sales from lots bought before and after, a
// reinvested distribution, and a CRAN split after one of its sales.
constexpr const char* kSeed =
    "kind,symbol,date,shares,price,amount,commission,notes,name,type,method,broker,account,ira,"
    "distribution_type,per_share,reinvest_price,old_shares,new_shares,lots,short_term_first\n"
    "broker,,,,,,,,First Broker,,,,,,,,,,,,\n"
    "broker,,,,,,,,Second Broker,,,,,,,,,,,,\n"
    "security,ACME,,,,,,,Acme Tools,S,FIFO,First Broker,A-1,N,,,,,,,\n"
    "security,BOLT,,,,,,,Bolt Co,LCS,LIFO,First Broker,A-1,N,,,,,,,\n"
    "security,CRAN,,,,,,,Crane Inc,S,MAX,Second Broker,B-2,N,,,,,,,\n"
    "security,DYNA,,,,,,,Dyna Ltd,FS,MIN,Second Broker,B-2,Y,,,,,,,\n"
    "security,ELMO,,,,,,,Elm Picks,S,ID,First Broker,,N,,,,,,,\n"
    "security,FUND,,,,,,,Fund One,F,SCAT,First Broker,A-2,N,,,,,,,\n"
    "security,GROW,,,,,,,Growth Fund,SF,DCAT,Second Broker,B-3,N,,,,,,,\n"
    "security,HIGH,,,,,,,High Yield,HYBF,SCAT,Second Broker,B-3,N,,,,,,,\n"
    "buy,ACME,2024-01-05,10,20.50,,5.00,first lot,,,,,,,,,,,,,\n"
    "buy,ACME,2024-03-01,5,22.00,,,,,,,,,,,,,,,,\n"
    "buy,ACME,2026-02-10,7,30.00,,1.00,,,,,,,,,,,,,,\n"
    "buy,BOLT,2023-06-01,100,3.3333,,9.99,,,,,,,,,,,,,,\n"
    "buy,BOLT,2025-06-01,50,4.00,,,,,,,,,,,,,,,,\n"
    "buy,CRAN,2024-05-05,20,11.00,,,,,,,,,,,,,,,,\n"
    "buy,CRAN,2024-06-05,20,9.00,,2.00,,,,,,,,,,,,,,\n"
    "buy,DYNA,2025-01-02,30,15.00,,,,,,,,,,,,,,,,\n"
    "buy,DYNA,2025-02-02,30,17.00,,,,,,,,,,,,,,,,\n"
    "buy,ELMO,2024-01-05,10,10.00,,,,,,,,,,,,,,,,\n"
    "buy,ELMO,2024-02-05,10,12.00,,,,,,,,,,,,,,,,\n"
    "buy,FUND,2023-01-10,100,10.00,,10.00,,,,,,,,,,,,,,\n"
    "buy,FUND,2024-01-10,60,12.3457,,,,,,,,,,,,,,,,\n"
    "buy,FUND,2025-01-10,50,13.00,,5.00,,,,,,,,,,,,,,\n"
    "buy,GROW,2024-02-01,40,20.00,,,,,,,,,,,,,,,,\n"
    "buy,GROW,2025-03-01,30,21.37,,3.00,,,,,,,,,,,,,,\n"
    "buy,GROW,2026-06-01,25,22.11,,,,,,,,,,,,,,,,\n"
    "buy,GROW,2026-09-01,15,23.00,,,,,,,,,,,,,,,,\n"
    "buy,HIGH,2025-05-05,33,9.99,,,,,,,,,,,,,,,,\n"
    "buy,HIGH,2026-05-05,17,10.01,,,,,,,,,,,,,,,,\n"
    "sell,ACME,2024-06-03,12,25.00,,4.95,,,,,,,,,,,,,,\n"
    "sell,CRAN,2024-09-01,10,12.00,,1.00,,,,,,,,,,,,,,\n"
    "sell,ELMO,2024-06-03,,15.00,,,,,,,,,,,,,,,2024-02-05:4;2024-01-05:1,\n"
    "sell,FUND,2025-06-01,70,14.00,,,,,,,,,,,,,,,,\n"
    "sell,GROW,2026-10-01,20,24.00,,,,,,,,,,,,,,,,Y\n"
    "sell,BOLT,2025-07-01,60,5.00,,,,,,,,,,,,,,,,\n"
    "distribution,ACME,2024-07-01,,,3.00,,,,,,,,,DIV,,25.00,,,,\n"
    "distribution,FUND,2025-12-15,,,45.67,,,,,,,,,LTCG,,13.50,,,,\n"
    "distribution,GROW,2026-03-15,,,12.00,,,,,,,,,DIV,,,,,,\n"
    "distribution,HIGH,2026-06-30,,,2.50,,,,,,,,,FEE,,,,,,\n"
    "price,ACME,2024-08-01,,26.00,,,,,,,,,,,,,,,,\n"
    "price,FUND,2026-11-01,,14.25,,,,,,,,,,,,,,,,\n"
    "price,CRAN,2026-11-01,,10.50,,,,,,,,,,,,,,,,\n";

}  // namespace

// Builds the books in `dir` in a fixed order: open, migrate, import the CSV, split CRAN, close. A
// failure is thrown, not returned as a Fault. walk_screens calls this before its try block, so a
// bad seed ends the run there and is never taken for a broken invariant and shrunk.
void seed_folder(const std::filesystem::path& dir) {
  Book book(dir);
  // With the day pinned, a lot's age does not depend on when the tests run: the ACME lot of
  // 2026-02-10 is 313 days old on 12/20/26, on the short side of 365, while that of 2024-03-01 is
  // well past it.
  book.clock = walk_today;
  // An empty string means the folder opened; otherwise the text says why not.
  if (const std::string e = cli::open_book(book); !e.empty())
    throw std::runtime_error("the walks' folder: " + e);
  cli::migrate_for_writing(book);
  const cli::ImportSummary s = cli::import_csv(book, kSeed);
  // The split runs after the import because it must find CRAN's lots and its sale of 2024-09-01
  // already on file. When the import failed, && skips the split and `split` is false too.
  const bool split = s.ok && split_security(book, {Str<5>("CRAN"), walk_today(), SplitRatio::whole(1),
                                                   SplitRatio::whole(2)});
  // Closed ahead of the checks below, so the files are released whether these throw or return, and
  // the walk can then open the same folder itself.
  CLOSE_FILES(book);
  // Tested before `split`, since a failed import also leaves that false and would be reported as a
  // split failure. One refused line is enough to stop, even with `ok` set: every walk counts on
  // the full set of records.
  if (!s.ok || !s.bad.empty()) {
    // Only the first refused line is described; with none listed, the message ends at the colon.
    throw std::runtime_error("the walks' folder was refused: " +
                             (s.bad.empty() ? "" : describe(s.bad.front())));
  }
  if (!split) throw std::runtime_error("the walks' folder: the split failed: " + book.last_stop);
}

}  // namespace quorix::walk
