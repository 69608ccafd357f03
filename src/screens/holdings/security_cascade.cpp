/*
 * Shows the progress of a long write in a one-line window that opens only when the first text
 * arrives, so work that reports nothing draws nothing. The writer drives it through two callbacks,
 * one starting a line of text and one updating its count.
 */
#include <string>

#include "screens/holdings/cascade_view.h"
#include "shell/app.h"

namespace quorix {

namespace {
// Window columns of the one-line window.
constexpr int kLine = 2;
}  // namespace

// Closes the window before restoring the cursor state saved when it opened.
CascadeView::~CascadeView() {
  if (window_) {
    window_.reset();
    ui_.screen().show_cursor(cursor_was_visible_);
  }
}

CascadeProgress CascadeView::progress() {
  // Both callbacks hold this view's address, so the view must outlive the progress object.
  return CascadeProgress{[this](const char* text) { start(text); },
                         [this](int n, bool show) { count(n, show); }};
}

void CascadeView::start(const char* text) {
  if (!window_) {
    cursor_was_visible_ = ui_.screen().cursor_visible();
    window_.emplace(ui_.screen(), WindowShape{.rows = 3, .cols = 80},
                    ui_.colours(WinKind::kOther, Subject::kActivityAll));
    ui_.screen().show_cursor(false);
  }
  window_->clear(kLine, 2, kLine, 79);
  window_->put_text(kLine, text_col_, text);
}

void CascadeView::count(int n, bool show) {
  // A count arriving before any text has no window to go in and is dropped.
  if (!window_) return;
  window_->put_text(kLine, count_col_, std::to_string(n));
  if (show) ui_.screen().flush(ui_.terminal());
}

bool UPD_SEC(App& app, const Str<5>& old_symbol, const Str<5>& new_symbol) {
  CascadeView view(app.ui);
  return carry_security_logs(app, old_symbol, new_symbol, view.progress());
}

}  // namespace quorix
