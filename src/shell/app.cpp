#include "shell/app.h"

#include <cstdio>

namespace quorix {

void PROGRAM_STOP(App& app, const std::string& prefix, const std::string& text) {
  const std::string message = prefix + (text.empty() ? "NO REASON GIVEN" : text);
  if (app.stop) {
    app.stop(message);
  } else {
    std::fprintf(stderr, "Program Stop  %s\n", message.c_str());
  }
}

}  // namespace quorix
