// The start-up setup, run after the files are opened (and again after the DOS shell and the backup).
#pragma once

#include "shell/app.h"

namespace quorix {

// The working date set to today, an interrupted transaction undone, the "DCAT" categories brought up to
// today, and the three code tables built.
void INV_SETUP(App& app);

}  // namespace quorix
