// The message windows every screen shares: the one-line error window, the yes/no question that honours the
// confirmation settings, the empty-list notice, the status line on row 25 and the progress window of long
// runs. They take the Ui only; the shell passes the settings they need.
#pragma once

#include <string>
#include <string_view>

#include "ui/key.h"
#include "ui/ui.h"
#include "ui/window.h"

namespace quorix {

// SHOW_ERROR: the message centred in 60 columns (cut to 60) on row 24 of a framed window on rows 23 to 25,
// with
// "(Hit Any Key)", a beep and a wait for any key; the screen under it comes back afterwards.
void show_error(Ui& ui, const std::string& message);

// GET_CONFIRM: true for yes, false for no. With an empty question the action picks the text and the setting
// that decides whether to ask at all: 1, 5 and 6 "Confirm Add" (confirm_add), 2 "Confirm Update"
// (confirm_update), 3 "Confirm Delete" (confirm_delete); when that setting is off the answer is yes and
// nothing is shown. Any other action asks "Confirm Action". A non-empty question is always asked.
//
// The answer starts on "Y". Left/Right, Up/Down, TAB, SHIFT-TAB and the space bar move between "Y" and "N";
// ENTER or CTRL-ENTER take the one marked; typing Y or N answers at once. ESC and CTRL-ESC answer no whatever
// the action; a caller that must tell them from "N" (the action -2 callers, where ESC cancels) reads
// `last_key`, which receives the key that ended the question (kNone when nothing was asked).
bool get_confirm(Ui& ui, int action, const std::string& question, bool confirm_add, bool confirm_update,
                 bool confirm_delete, Key* last_key = nullptr);

// NO_RECS: "No Records" at (row, col) in the current colours until a key ends it: ESC and CTRL-ESC always,
// INS when inserting is allowed, CTRL-ENTER when it is not. Returns that key for the caller to act on.
Key no_recs(Ui& ui, int row, int col, bool insert_allowed);

// SHOW_STATUS: the text without trailing blanks and "..." centred across row 25, replacing the whole row.
// Shown at once, since the work that follows reads no key.
void show_status(Ui& ui, const std::string& text);

// A framed one-line window on rows 23 to 25 with "-->" at column 3 and "<--" at column 76, shown while a long
// run works. The cursor is hidden while it is open; closing it restores the screen and the cursor.
class ProgressWindow {
 public:
  ProgressWindow(Ui& ui, Colour colour);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // Replaces what stands between the arrows with the message centred in 68 columns from column 7.
  void show(std::string_view message);
  // Puts a text at a column of the line, for runs whose texts stand at fixed columns (a symbol in brackets).
  void put(int col, std::string_view text);

 private:
  Ui& ui_;
  bool cursor_was_visible_;
  Window window_;
};

// A question of its own in a framed one-line window of `width` columns on rows 23 to 25: the question at
// column 3, then a choice of "Y" and "N" starting on "Y". True for "Y"; false for "N", ESC or CTRL-ESC.
bool ask_yes_no(Ui& ui, const std::string& question, int width, Colour colour, const std::string& help_topic);

}  // namespace quorix
