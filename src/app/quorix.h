// The main procedure: the title screen with the opening of the data, then the main menu until "E) Exit".
#pragma once

#include "shell/app.h"

namespace quorix {

void QUORIX(App& app);

}  // namespace quorix
