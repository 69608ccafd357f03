/*
 * Builds the stop message, with a fixed text for an empty reason, and passes it to the app's stop
 * callback.
 */
#include "shell/app.h"

namespace quorix {

void PROGRAM_STOP(App& app, const std::string& prefix, const std::string& text) {
  const std::string message = prefix + (text.empty() ? "NO REASON GIVEN" : text);
  app.stop(message);
}

}  // namespace quorix
