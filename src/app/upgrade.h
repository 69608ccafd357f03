// Opening the data at start-up, with the one-time upgrade to the price history: when the settings file was
// written by another version (or is new) and buy or sell records exist, the user enters the history interval
// and the price history is built from the lots.
#pragma once

#include <string>

#include "shell/app.h"

namespace quorix {

void upgrade_step(App& app, const std::string& previous_version);
// Opens everything, takes the colour table from the settings, then runs the upgrade step.
void OPEN_FILES(App& app);

}  // namespace quorix
