#include <string>
#include <vector>

#include "data/database.h"
#include "holdings/security.h"
#include "ui/window.h"

namespace quorix {

namespace {

// Window columns of the one-line window: what is being done, and the count of records handled so far.
constexpr int kLine = 2;
constexpr int kTextCol = 18;
constexpr int kCountCol = 53;
// The count reaches the terminal every so many records and at the end of each log.
constexpr int kShowEvery = 64;

struct LogTexts {
  const char* changing;
  const char* deleting;
  const char* stop_prefix;
};

constexpr LogTexts kOpenLog{"Changing Open Log Entries:", "Deleting Open Log Entries:", "Open : "};
constexpr LogTexts kCloseLog{"Changing Close Log Entries:", "Deleting Close Log Entries:", "Close : "};
constexpr LogTexts kDistrLog{"Changing Distr Log Entries:", "Deleting Distr Log Entries:", "Distr : "};
constexpr LogTexts kPriceLog{
    "Changing Price History Entries:", "Deleting Price History Entries:", "Price History : "};

class CascadeWindow {
 public:
  explicit CascadeWindow(Ui& ui)
      : ui_(ui),
        cursor_was_visible_(ui.screen().cursor_visible()),
        window_(ui.screen(), WindowShape{.rows = 3, .cols = 80},
                ui.colours(WinKind::kOther, Subject::kActivityAll)) {
    ui.screen().show_cursor(false);
  }
  ~CascadeWindow() { ui_.screen().show_cursor(cursor_was_visible_); }
  CascadeWindow(const CascadeWindow&) = delete;
  CascadeWindow& operator=(const CascadeWindow&) = delete;

  void start(const char* text) {
    window_.clear(kLine, 2, kLine, 79);
    window_.put_text(kLine, kTextCol, text);
    count(0, true);
  }
  void count(int n, bool show) {
    window_.put_text(kLine, kCountCol, std::to_string(n));
    if (show) ui_.screen().flush(ui_.terminal());
  }

 private:
  Ui& ui_;
  bool cursor_was_visible_;
  Window window_;
};

// Every record of the old symbol in one log gets the new symbol, or is deleted when the new symbol is blank.
// The positions are collected first, so that a rewritten record is never met again.
template <class R>
bool carry_log(App& app, RecordFile<R>& file, const LogTexts& texts, const Str<5>& old_symbol,
               const Str<5>& new_symbol, CascadeWindow& window) {
  const bool deleting = new_symbol.empty();
  window.start(deleting ? texts.deleting : texts.changing);
  R& record = file.buffer();
  record = R{};
  record.SYMBOL = old_symbol;
  std::vector<int64_t> positions;
  if (file.positions(1, positions) != Rc::kOk) {
    PROGRAM_STOP(app, texts.stop_prefix, file.error());
    return false;
  }
  int done = 0;
  for (const int64_t pos : positions) {
    Rc rc = Rc::kOk;
    if (deleting) {
      rc = file.erase(pos);
    } else if ((rc = file.get(pos)) == Rc::kOk) {
      record.SYMBOL = new_symbol;
      rc = file.put();
    }
    if (rc != Rc::kOk) {
      PROGRAM_STOP(app, texts.stop_prefix, file.error());
      return false;
    }
    ++done;
    window.count(done, done % kShowEvery == 0);
  }
  window.count(done, true);
  return true;
}

}  // namespace

bool carry_security_logs(App& app, const Str<5>& old_symbol, const Str<5>& new_symbol) {
  DataFiles& files = app.data();
  CascadeWindow window(app.ui);
  Bulk bulk(files.db());
  const bool carried = bulk.ok() && carry_log(app, files.opn, kOpenLog, old_symbol, new_symbol, window) &&
                       carry_log(app, files.cls, kCloseLog, old_symbol, new_symbol, window) &&
                       carry_log(app, files.dis, kDistrLog, old_symbol, new_symbol, window) &&
                       carry_log(app, files.prc, kPriceLog, old_symbol, new_symbol, window);
  if (!carried && bulk.ok()) return false;
  if (const int rc = bulk.commit(); rc != SQLITE_OK) {
    PROGRAM_STOP(app, kOpenLog.stop_prefix, describe_sqlite_error(files.db().handle(), rc, OpnRec::kFile));
    return false;
  }
  return true;
}

void UPD_SEC(App& app, const Str<5>& old_symbol, const Str<5>& new_symbol) {
  carry_security_logs(app, old_symbol, new_symbol);
}

}  // namespace quorix
