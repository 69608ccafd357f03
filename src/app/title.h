// The title screen and the main procedure.
#pragma once

#include <string>
#include <vector>

#include "shell/app.h"

namespace quorix {

// The program's name in large letters of full blocks: 17 rows, shown on rows 4 to 20 from column 5.
std::vector<std::u32string> title_art();

// The title screen: the name, the opening of the files and the setup with the status line, then "Hit Any Key
// to Begin"; any key goes on.
void HELLO(App& app);

}  // namespace quorix
