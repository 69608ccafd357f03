// The DOS shell (F10 in every menu) and the backup command (F2 in the main menu): the terminal and the data
// files are handed to another program, then everything is opened and set up again as at start-up, because
// that program may have changed or restored the files.
#pragma once

#include <functional>

#include "shell/app.h"

namespace quorix {

inline constexpr const char* kNoBackupCommand = "No Backup Command defined in Global Settings";
inline constexpr const char* kBackupQuestion = "Execute Backup Command?";
inline constexpr const char* kBackupField = "Backup Command";

// The user's shell ($SHELL, else /bin/sh); the menu comes back when the user ends it.
void DOS_SHELL(App& app);
// The backup command of the settings through /bin/sh -c, after the question, which shows it; a command with
// a character the settings form does not take is refused with its reason.
void BACK_UP(App& app);

// Under a blank full screen in white on black: body() with the terminal handed over and every file closed,
// then the files opened and the settings loaded again (with the upgrade step), the colour table taken from
// them and the start-up setup repeated.
void run_outside(App& app, const std::function<void()>& body);

}  // namespace quorix
