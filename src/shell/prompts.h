// The shared prompts with the program's settings: the error window, the confirmation that honours the three
// confirmation settings, the empty-list notice and the status line.
#pragma once

#include <string>

#include "shell/app.h"
#include "ui/key.h"

namespace quorix {

void SHOW_ERROR(App& app, const std::string& message);
// True for yes. `last_key` receives the key that answered (ESC tells a cancel from a "no").
bool GET_CONFIRM(App& app, int action, const std::string& question = "", Key* last_key = nullptr);
// The status line: the text without trailing blanks and "...", centred on row 25.
void SHOW_STATUS(App& app, const std::string& text);
// Returns the key that ended the notice.
Key NO_RECS(App& app, int row, int col, bool insert_allowed);

}  // namespace quorix
