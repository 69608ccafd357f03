// The main procedure: the title screen with the opening of the data, then the main menu until "E) Exit".
#pragma once

#include <filesystem>
#include <vector>

#include "shell/app.h"

namespace quorix {

void QUORIX(App& app);

// Where the help file is looked for, in order: beside the data, beside the program, in the share folder of
// the program's installation, and in the sources it was built from.
std::vector<std::filesystem::path> help_places(const std::filesystem::path& data_dir);

}  // namespace quorix
