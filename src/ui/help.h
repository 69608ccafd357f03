// The help viewer: F1 (or SHIFT-F1) shows the help topic of the screen in front, read from the help file.
//
// The help file is UTF-8 text, one section per topic:
//
//   ; Lines before the first topic are comments.
//   @MENU Menus
//   Text of the topic, shown as written, line by line.
//   @@ at the start of a text line stands for a single @.
//   @LOGS
//   ...
//
// A line starting with "@" opens a topic: its first word is the topic's name (matched without regard to
// case), the rest of the line, if any, the title shown above the text (else the name). The text runs to the
// next topic or the end of the file; blank lines at its end are dropped, tabs become blanks to the next
// multiple of 8, and a line wider than the help window is wrapped at a blank. A topic named twice keeps its
// first text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.h"

namespace quorix {

// The width of a line of help text; wider lines are wrapped.
constexpr int kHelpWidth = 76;

struct HelpSection {
  std::string name;
  std::string title;
  std::vector<std::string> lines;
};

// The sections of a help file's text, in file order.
std::vector<HelpSection> parse_help(std::string_view text);

// The section of that topic, if the sections have it.
std::optional<HelpSection> find_help(const std::vector<HelpSection>& sections, std::string_view topic);

// Shows the topic from ui.help_file() in a framed window: UP/DOWN scroll a line, PGUP/PGDN a page, HOME/END
// (and CTRL-PGUP/CTRL-PGDN) go to the top and the end; ENTER, ESC, CTRL-ENTER or CTRL-ESC leave and the
// screen comes back. A topic the file does not have, and a file that cannot be read, are said so in the
// window; a help file that is in none of the places looked at, in the error window.
void show_help(Ui& ui, const std::string& topic);

// Names where the help file may be, in order, and makes show_help the viewer of F1.
void install_help(Ui& ui, std::vector<std::filesystem::path> files);
void install_help(Ui& ui, std::filesystem::path file);

}  // namespace quorix
