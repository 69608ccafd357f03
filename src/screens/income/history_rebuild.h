// The rebuild of the price history after the interval setting changed, with its question and its progress
// window.
#pragma once

#include "shell/app.h"

namespace quorix {

inline constexpr const char* kRebuildQuestion =
    "Use price information from activity logs to rebuild history file?";

// A shorter interval first asks whether to add the prices of every lot; a longer one thins at once.
void REBUILD_HIST(App& app, int old_interval, int new_interval);

}  // namespace quorix
