// The allocation screen: the value of the open holdings by security type and by type group, with F2 to print.
#pragma once

#include "shell/app.h"

namespace quorix {

void SHOW_ALLOC(App& app);

}  // namespace quorix
