#include "cli/session.h"

#include "book/state/open_files.h"
#include "book/state/sell_methods.h"
#include "book/state/transactions.h"
#include "book/state/types.h"
#include "book/state/upgrade.h"
#include "book/trades/category_migration.h"

namespace quorix::cli {

std::string open_book(Book& book) {
  book.last_stop.clear();
  const std::string previous = open_data(book);
  std::string error = book.last_stop;
  if (error.empty() && upgrade_due(book, previous)) {
    // The upgrade asks for the history interval: only the screen program can make it.
    error =
        "the files were written by another version of QUORIX: start QUORIX in this folder once to "
        "upgrade them";
  }
  // Read-only files keep what they hold; an interrupted transaction would have stopped the open already.
  if (error.empty() && book.settings.log_tx && !book.files->read_only()) {
    ROLLBACK_TX(book);
    error = book.last_stop;
  }
  if (!error.empty()) {
    CLOSE_FILES(book);
    return error;
  }
  book.data().sec.scan([&book](const SecRec& sec, int64_t) {
    if (is_method(sec.SELL_METHOD, SellMethodKind::kDcat)) book.dcat_in_use = true;
    return !book.dcat_in_use;
  });
  BLD_SEC_TYPE(book);
  BLD_SEL_METH(book);
  BLD_DIS_TYPE(book);
  return {};
}

bool migrate_for_writing(Book& book) {
  return !book.dcat_in_use || migrate_categories(book, true, book.today());
}

}  // namespace quorix::cli
