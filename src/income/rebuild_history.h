// Re-applies the price-history interval to the whole file after the interval setting changed.
#pragma once

#include "shell/app.h"

namespace quorix {

inline constexpr const char* kRebuildQuestion =
    "Use price information from activity logs to rebuild history file?";

// A shorter interval offers to add the prices of every open and closed lot under the new interval; a longer
// one thins each security's prices at once. Every write is one group: a failed write stops with the stop
// prompt and leaves the file as it was.
void REBUILD_HIST(App& app, int old_interval, int new_interval);

}  // namespace quorix
