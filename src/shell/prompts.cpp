/*
 * Passes the app's Ui to the shared prompt functions. GET_CONFIRM also hands over the three
 * confirmation settings, read at each call, so a changed setting applies from the next question.
 */
#include "shell/prompts.h"

#include "ui/messages.h"

namespace quorix {

void SHOW_ERROR(App& app, const std::string& message) {
  show_error(app.ui, message);
}

bool GET_CONFIRM(App& app, int action, const std::string& question, Key* last_key) {
  const Settings& s = app.settings;
  return get_confirm(app.ui, action, question, s.confirm_add, s.confirm_update, s.confirm_delete, last_key);
}

void SHOW_STATUS(App& app, const std::string& text) {
  show_status(app.ui, text);
}

Key NO_RECS(App& app, int row, int col, bool insert_allowed) {
  return no_recs(app.ui, row, col, insert_allowed);
}

}  // namespace quorix
