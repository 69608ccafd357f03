/*
 * Decides whether a book's files need the one-time upgrade and carries it out. The work runs
 * between TX_LOG and COMMIT_TX in a fixed order: settings, then the history if asked for, then the
 * blank IRA fields.
 */
#include "book/state/upgrade.h"

#include <vector>

#include "book/prices/rebuild_history.h"
#include "book/state/transactions.h"

namespace quorix {

namespace {

bool no_lots(Book& book) {
  int64_t open = 0, closed = 0;
  // A failed count answers false, the same as when lots exist, so a read failure alone doesn't
  // rule the upgrade out.
  if (book.data().opn.count(open) != Rc::kOk || book.data().cls.count(closed) != Rc::kOk) return false;
  return open == 0 && closed == 0;
}

void fill_blank_ira(Book& book) {
  RecordFile<SecRec>& sec = book.data().sec;
  // Records are gathered first and written after, so no put happens while the scan is running.
  std::vector<Found<SecRec>> blank;
  Rc rc = sec.scan([&](const SecRec& s, int64_t pos) {
    if (s.IRA.empty()) blank.push_back(Found<SecRec>{Rc::kOk, s, pos});
    return true;
  });
  for (size_t i = 0; rc == Rc::kOk && i < blank.size(); ++i) {
    blank[i].record.IRA = "N";
    rc = sec.put(blank[i].pos, blank[i].record);
  }
  if (rc != Rc::kOk) PROGRAM_STOP(book, "SECURITY: ", sec.error());
}

}  // namespace

bool upgrade_due(Book& book, const std::string& previous_version) {
  if (!book.files || !book.data().is_open(FileId::kOpn) || !book.data().is_open(FileId::kCls)) return false;
  if (no_lots(book)) return false;
  return previous_version != kProgramVersion;
}

void apply_upgrade(Book& book, int16_t interval, bool rebuild) {
  TX_LOG(book);
  book.settings.history_interval = interval;
  if (std::string e = save_settings(book.dir, book.settings); !e.empty())
    PROGRAM_STOP(book, "Settings : ", e);
  if (rebuild) rebuild_history(book, interval + 1, interval);
  fill_blank_ira(book);
  COMMIT_TX(book);
}

}  // namespace quorix
