/*
 * Takes the date and ratio of a stock split, shows the security's past splits beside them, and
 * makes the split once confirmed. SPLIT_FOR fills a StockSplit through the form, checking field by
 * field and then as a whole, and hands it to STOCK_SPLIT, which asks, converts the records and
 * commits or rolls back. SEC must hold the security before the form opens.
 */
#include <optional>
#include <string>
#include <vector>

#include "book/state/transactions.h"
#include "screens/holdings/cascade_view.h"
#include "screens/holdings/security.h"
#include "screens/income/splits.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

namespace {

enum FieldNo { kStart, kDate, kNew, kOld, kEnd };

// Rows of the past splits under their heading.
constexpr int kHistoryRow = 9;
// Rows 10 to 13 hold the splits, just above the separator on row 14, so a larger count needs the
// lines below moved.
constexpr int kHistoryRows = 4;

std::string ratio_text(const SplitRatio& n) {
  return format_picture(n, {5, 1, false});
}

// The security's past splits, the latest of them when they are more than the rows, each with its date and
// ratio under the fields', and the day from which they were recorded when earlier ones have no record.
void show_history(Window& w, const std::vector<SplRec>& splits) {
  w.put_text(kHistoryRow, 3, "Past Splits :");
  if (splits.empty()) {
    w.put_text(kHistoryRow, 17, "None");
    return;
  }
  // The last rows are the ones wanted: with 6 splits, first = 6 - 4 = 2 and entries 2 to 5 are
  // drawn. With 4 or fewer it is 0, which also avoids an unsigned subtraction going below zero.
  const size_t first = splits.size() > kHistoryRows ? splits.size() - kHistoryRows : 0;
  if (first > 0)
    w.put_text(kHistoryRow, 17,
               "latest " + std::to_string(kHistoryRows) + " of " + std::to_string(splits.size()));
  int row = kHistoryRow + 1;
  for (size_t i = first; i < splits.size(); ++i, ++row) {
    const SplRec& s = splits[i];
    w.put_text(row, 3, format_date(s.DATE));
    // Such a record marks where the recording began and carries no ratio to draw.
    if (s.unrecorded_before()) {
      w.put_text(row, 16, "earlier splits not recorded");
      continue;
    }
    w.put_text(row, 16, ratio_text(s.NEW_SHARES));
    w.put_text(row, 22, "For");
    w.put_text(row, 26, ratio_text(s.OLD_SHARES));
  }
}

// The form's field of a refused split.
int field_of(const Refusal& r) {
  // Refusals name their field by text, so it is matched against the book's own names. Whatever is
  // neither the date nor the old shares lands on the new shares.
  if (r.field == split_field_name(SplitField::kDate)) return kDate;
  if (r.field == split_field_name(SplitField::kOldShares)) return kOld;
  return kNew;
}

// A field's check: a date or ratio number of 0 beeps (the conversions divide by both).
Next field_check(App& app, const StockSplit& split, SplitField field) {
  return check_split(app, split, field) ? Next::refuse() : Next::next();
}

}  // namespace

bool STOCK_SPLIT(App& app, const StockSplit& split) {
  if (!GET_CONFIRM(app, 0, "Confirm Split")) return false;
  TX_LOG(app);
  bool done = false;
  {
    // The block closes the progress window before the transaction is ended.
    CascadeView view(app.ui, 25, 50);
    done = static_cast<bool>(split_security(app, split, view.progress()));
  }
  done ? COMMIT_TX(app) : ROLLBACK_TX(app);
  return done;
}

void SPLIT_FOR(App& app, int& result) {
  Window w(app.ui.screen(), WindowShape{.rows = 16, .cols = 50},
           app.ui.colours(WinKind::kForms, Subject::kSecurity));
  StockSplit split;
  split.symbol = app.SEC.SYMBOL;
  // The work date is offered when one is set, else today.
  split.date = app.work_date != 0 ? app.work_date : app.today();
  w.put_text(2, 21, "Stock Split");
  w.double_separator(3);
  w.put_text(4, 3, "Symbol :");
  w.put_text(4, 11, split.symbol.str());
  w.put_text(4, 17, GET_SEC_NM(app));
  w.single_separator(5);
  w.put_text(6, 3, "Split Date  :");
  w.put_text(7, 3, "Split Ratio :");
  w.put_text(7, 22, "For");
  w.single_separator(8);
  w.double_separator(14);
  w.put_text(15, 3, "CNTL-ENTER:Form Accept    CNTL-ESC:Form Reject");
  // No value means the history could not be had, and the form is not offered; an empty list is a
  // security with no past splits.
  const std::optional<std::vector<SplRec>> history = split_history(app, split.symbol);
  if (!history) return;
  show_history(w, *history);

  Form form(app.ui, w, "SPLIT");
  form.add(start_field());
  form.add(date_field(6, 16, split.date, to_ymd(app.today()).year).with_check([&](Form&) {
    return field_check(app, split, SplitField::kDate);
  }));
  form.add(number_field(7, 16, split.new_shares, 5).with_check([&](Form&) {
    return field_check(app, split, SplitField::kNewShares);
  }));
  form.add(number_field(7, 26, split.old_shares, 5).with_check([&](Form&) {
    return field_check(app, split, SplitField::kOldShares);
  }));
  bool refused_whole = false;
  form.add(end_field().with_check([&](Form&) {
    const Verdict v = check_split(app, split);
    if (!v) return Next::accept();
    // A refusal without a field can't be mended by typing, so the form closes without a message
    // here. One with a field is shown and the cursor goes back to it.
    if (v->field.empty()) {
      refused_whole = true;
      return Next::cancel();
    }
    SHOW_ERROR(app, v->message);
    return Next::go(field_of(*v));
  }));
  if (form.run(kStart) != Outcome::kAccepted || refused_whole) return;
  STOCK_SPLIT(app, split);
  // Set even when the question was declined or the split rolled back: it tells that a split was
  // asked for, not that one was made.
  result = 0;
}

}  // namespace quorix
