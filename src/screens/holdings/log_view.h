// What the three logs (open lots, closed lots, distributions) share: a window with the symbol entry and the
// report date range, the table of the security's records in that range (records kept as values, in key
// order), the list over it and the browse loop of its keys. Each log draws its own lines and totals and names
// its form, its range kind and its report (`LogKeys`).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "book/state/actions.h"
#include "book/trades/maintenance.h"
#include "data/display_format.h"
#include "screens/holdings/security.h"
#include "screens/income/maintenance.h"
#include "screens/reports/reports.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/list.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace quorix {

struct LogLayout {
  WindowShape shape;
  Subject subject = Subject::kActivityAll;
  int title_col = 0;
  const char* title = "";
  int for_row = 4;  // "For" at for_col, the from-date 4 columns on, "to" 13 on and the to-date 16 on
  int for_col = 0;
  int heading_col = 5;
  const char* heading = "";
  const char* key_line = "";
  const char* key_line2 = "";  // row 24, when there is one
  const char* building = "";
  int building_col = 0;  // 0: centred between the arrows
  const char* file_stop = "";
  bool lookup_cancel_leaves =
      false;  // an unknown symbol whose lookup is left without a choice leaves the log
};

// What a log's keys act on. INS opens the form with kAdd, ENTER and DEL with kChange and kDelete on the
// highlighted record (read into the file's buffer first); F2 deletes the range's records of `range`, F3
// prints the `report` of the security.
struct LogKeys {
  std::function<int(FormAction)> form;  // 0 when it wrote
  std::function<void()> refresh;        // what the log shows beside its lines (the totals), drawn afresh
  RangeKind range = RangeKind::kOpen;
  int report = 0;
  bool add_reads_again = false;  // one add may write several records: the table is read again after it
  bool range_leaves = false;     // a range deleted, the log has done its work and is left
};

inline constexpr int kLogFirstRow = 8;
inline constexpr int kLogLastRow = 20;
inline constexpr int kLogTotalsRow = 21;

template <class R>
class LogView {
 public:
  struct Entry {
    R rec;
    int64_t pos = 0;
  };

  LogView(App& app, Str<5>& symbol, RecordFile<R>& file, LogLayout layout)
      : app_(app),
        symbol_(symbol),
        file_(file),
        layout_(layout),
        from_(app.report_from),
        to_(app.report_to),
        help_(app.ui, "LOGS"),
        window_(app.ui.screen(), layout.shape, app.ui.colours(WinKind::kTables, layout.subject)),
        source_(entries_),
        list_(
            app.ui, window_, source_, list_def(),
            [this](EntryId id, int row, bool) { draw_row_(at(id), row); },
            [this] { return NO_RECS(app_, window_.screen_row(kLogFirstRow), window_.screen_col(3), true); }) {
    window_.put_text(2, layout.title_col, layout.title);
    window_.put_text(4, 3, "Symbol :");
    window_.put_text(layout.for_row, layout.for_col, "For");
    if (from_ == 0) {
      window_.put_text(layout.for_row, layout.for_col + 4, fmt_date(app.today()));
    } else {
      window_.put_text(layout.for_row, layout.for_col + 4, fmt_date(from_));
      window_.put_text(layout.for_row, layout.for_col + 13, "to");
      window_.put_text(layout.for_row, layout.for_col + 16, fmt_date(to_));
    }
    window_.put_text(6, layout.heading_col, layout.heading);
    window_.single_separator(7);
    if (*layout.key_line2) window_.put_text(24, 3, layout.key_line2);
  }

  // The log: the symbol entry, then the list of the security chosen, until ESC in the symbol entry or
  // CTRL-ESC anywhere (or the range deleted, when that leaves).
  void run(const LogKeys& keys) {
    while (choose_security()) {
      keys.refresh();
      if (!browse(keys)) return;
    }
  }

  // How each log draws an entry's line.
  template <class Draw>
  void on_draw(Draw draw) {
    draw_row_ = std::move(draw);
  }

  // Whether the security in SEC is filed under the symbol; its name is shown either way.
  bool read_security() {
    SecRec key;
    key.SYMBOL = symbol_;
    const Found<SecRec> f = app_.data().sec.find(key);
    if (f.rc == Rc::kError) PROGRAM_STOP(app_, "SECURITY: ", app_.data().sec.error());
    app_.SEC = f ? f.record : SecRec{};
    window_.put_text(4, 17, app_.SEC.NAME.padded());
    return static_cast<bool>(f);
  }

  const std::vector<Entry>& entries() const { return entries_; }
  Window& window() { return window_; }
  Str<5>& symbol() { return symbol_; }

 private:
  // The list's keys until ESC (true: back to the symbol entry) or the log is left (false).
  bool browse(const LogKeys& keys) {
    for (;;) {
      const ListEvent e = list_.run();
      const Key& k = e.key;
      if (k.is(KeyCode::kCtrlEsc)) return false;
      if (k.is(KeyCode::kEsc)) return true;
      if (k.is(KeyCode::kIns)) {
        if (keys.form(kAdd) != 0) {
          list_.redraw();
        } else if (keys.add_reads_again) {
          build();
          keys.refresh();
          list_.show_first();
        } else {
          const auto at = insert(file_.position());
          keys.refresh();
          show(at, false);
        }
      } else if (!e.entry) {
        continue;
      } else if (k.is(KeyCode::kEnter) || k.is(KeyCode::kCtrlEnter) || k.is(KeyCode::kDel)) {
        const bool del = k.is(KeyCode::kDel);
        const size_t index = static_cast<size_t>(*e.entry);
        const int64_t pos = entries_[index].pos;
        if (!load(index) || keys.form(del ? kDelete : kChange) != 0) {
          list_.redraw();
          continue;
        }
        remove(index);
        const auto at = del ? std::nullopt : insert(pos);
        keys.refresh();
        show(at, true);
      } else if (k.is_fn(2)) {
        if (DEL_RANGE(app_, RangeDelete{keys.range, symbol_, from_, to_}) != RangeAnswer::kConfirmed) {
          list_.redraw();
        } else if (keys.range_leaves) {
          return false;
        } else {
          build();
          keys.refresh();
          list_.show_first();
        }
      } else if (k.is_fn(3)) {
        print(keys.report);
      }
    }
  }

  // The symbol entry: true when a security was chosen (it is then in SEC and its table built), false when
  // the log is to be left.
  bool choose_security() {
    Form form(app_.ui, window_, "LOGS");
    form.set_reporter([this](const std::string& m) { SHOW_ERROR(app_, m); });
    bool leave = false;
    form.add(start_field());
    form.add(text_field(4, 11, symbol_, true).with_check([&](Form&) {
      if (read_security()) return Next::accept();
      app_.SEC = SecRec{};
      app_.SEC.SYMBOL = symbol_;  // the lookup opens at the symbol typed
      if (SECLOOK_TAB(app_, kLookupMode) != 0) {
        if (!layout_.lookup_cancel_leaves) return Next::stay();
        leave = true;
        return Next::cancel();
      }
      symbol_ = app_.SEC.SYMBOL;
      read_security();
      return Next::accept();
    }));
    form.add(end_field());
    // Nothing to delete or print before there is a security.
    form.alert({Key::function(2), Key::function(3)}, [](Form&, const Key&) { return Next::stay(); });
    if (form.run() != Outcome::kAccepted || leave) return false;
    build();
    return true;
  }

  // Empties the table and reads the security's records in the range into it; the list starts again from
  // its first entry.
  void build() {
    entries_.clear();
    list_.restart();
    ProgressWindow building(app_.ui, app_.ui.colours(WinKind::kOther, layout_.subject));
    if (layout_.building_col == 0) {
      building.show(layout_.building);
    } else {
      building.put(layout_.building_col, layout_.building);
    }
    R key{};
    key.SYMBOL = symbol_;
    key.DATE = from_;
    const Rc rc = file_.walk(key, true, [&](const R& r, int64_t pos) {
      if (r.SYMBOL != symbol_ || (from_ != 0 && r.DATE > to_)) return false;
      entries_.push_back(Entry{r, pos});
      return true;
    });
    if (rc == Rc::kError) PROGRAM_STOP(app_, layout_.file_stop, file_.error());
    sort();
  }

  // The record at `pos` into the table when it is the security's and in the range; its index, if so.
  std::optional<size_t> insert(int64_t pos) {
    const Found<R> f = file_.find_at(pos);
    if (!f) {
      if (f.rc == Rc::kError) PROGRAM_STOP(app_, layout_.file_stop, file_.error());
      return std::nullopt;
    }
    if (f.record.SYMBOL != symbol_ || !in_range(f.record.DATE)) return std::nullopt;
    entries_.push_back(Entry{f.record, pos});
    sort();
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].pos == pos) return i;
    }
    return std::nullopt;
  }
  void remove(size_t index) { entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index)); }

  // The highlighted entry's record into the file's buffer, read at its position (where the forms write it
  // back); false when it is gone.
  bool load(size_t index) {
    if (file_.get(entries_[index].pos) == Rc::kOk) return true;
    PROGRAM_STOP(app_, layout_.file_stop, file_.error());
    return false;
  }

  // After the table changed: the list at `index` when there is one, else where the highlight was.
  void show(std::optional<size_t> index, bool removed) {
    if (index) {
      list_.show_at(static_cast<EntryId>(*index));
    } else if (removed) {
      list_.redraw_after_delete();
    } else {
      list_.redraw();
    }
  }

  bool in_range(Date d) const { return from_ == 0 || (d >= from_ && d <= to_); }
  const Entry& at(EntryId id) const { return entries_[static_cast<size_t>(id)]; }

  // F3: the detail report (`code`) of the security on screen, then the log as it was.
  void print(int code) {
    SecRec key;
    key.SYMBOL = symbol_;
    if (const Found<SecRec> sec = app_.data().sec.find(key)) LOG_REPORT(app_, code, sec.pos);
    list_.redraw();
  }

  ListDef list_def() const {
    std::vector<Key> keys = ListDef{}.keys;
    keys.push_back(Key::function(2));
    keys.push_back(Key::function(3));
    return ListDef{.first_row = kLogFirstRow,
                   .last_row = kLogLastRow,
                   .key_row = 23,
                   .key_col = 3,
                   .key_line = layout_.key_line,
                   .keys = keys};
  }

  // By key (symbol, date and, for closed lots, purchase date), then in the order filed.
  void sort() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      if (a.rec.DATE != b.rec.DATE) return a.rec.DATE < b.rec.DATE;
      if constexpr (requires { a.rec.OPN_DATE; }) {
        if (a.rec.OPN_DATE != b.rec.OPN_DATE) return a.rec.OPN_DATE < b.rec.OPN_DATE;
      }
      return a.pos < b.pos;
    });
  }

  App& app_;
  Str<5>& symbol_;
  RecordFile<R>& file_;
  LogLayout layout_;
  const Date from_;
  const Date to_;
  HelpTopic help_;
  Window window_;
  std::vector<Entry> entries_;
  TableSource source_;
  std::function<void(const Entry&, int row)> draw_row_;
  List list_;
};

}  // namespace quorix
