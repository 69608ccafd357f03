// The one-line window that shows a cascade of a new or deleted symbol through the logs: what is being done
// and the count of records handled so far. It opens at the first log and closes with its holder.
#pragma once

#include <optional>

#include "book/trades/securities.h"
#include "shell/app.h"
#include "ui/ui.h"
#include "ui/window.h"

namespace quorix {

class CascadeView {
 public:
  // The window columns of the text and of the count.
  explicit CascadeView(Ui& ui, int text_col = 18, int count_col = 53)
      : ui_(ui), text_col_(text_col), count_col_(count_col) {}
  ~CascadeView();
  CascadeView(const CascadeView&) = delete;
  CascadeView& operator=(const CascadeView&) = delete;

  // What the book's cascade reports to; valid while the view lives.
  CascadeProgress progress();

 private:
  void start(const char* text);
  void count(int n, bool show);

  Ui& ui_;
  int text_col_;
  int count_col_;
  bool cursor_was_visible_ = false;
  std::optional<Window> window_;
};

// Carries the symbol through the logs with the window in view (a blank new symbol deletes them); false after
// a failed write, which has shown the stop prompt and left every log as it was.
bool UPD_SEC(App& app, const Str<5>& old_symbol, const Str<5>& new_symbol);

}  // namespace quorix
