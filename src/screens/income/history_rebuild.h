// The rebuild of the price history after the interval setting changed, with its question and its progress
// window.
#pragma once

#include <optional>

#include "shell/app.h"
#include "ui/messages.h"

namespace quorix {

inline constexpr const char* kRebuildQuestion =
    "Use price information from activity logs to rebuild history file?";

// Opens the "Rebuilding Price History" window in `window`; it closes with the holder.
void open_rebuild_progress(App& app, std::optional<ProgressWindow>& window);

// A shorter interval first asks whether to add the prices of every lot; a longer one thins at once.
void REBUILD_HIST(App& app, int old_interval, int new_interval);

}  // namespace quorix
