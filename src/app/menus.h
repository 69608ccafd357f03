// The three menus that lead to every function: the main menu, the activity menu and the log maintenance menu.
#pragma once

#include "shell/app.h"

namespace quorix {

void MAIN_MENU(App& app);  // returns when the user chooses "E) Exit"
void ACTIVITY_MEN(App& app);
void LOGMAINT_MEN(App& app);

}  // namespace quorix
