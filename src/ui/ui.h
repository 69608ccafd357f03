// What every screen of the program shares: the screen buffer, the terminal, the colour table, the help topic
// of the screen in front, and the one place keys are read. Reading a key first shows the screen; Ctrl-C
// (the break key) brings the stop prompt with "Ctrl-Break"; F1 or SHIFT-F1 shows the current help topic when
// the help file exists (without it the key is an ordinary key).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/settings.h"
#include "ui/cell.h"
#include "ui/key.h"
#include "ui/screen.h"
#include "ui/terminal.h"

namespace quorix {

// Thrown when the user ends the program at the stop prompt, or when the keyboard's input has ended; only
// main catches it.
struct EndProgram {};

// Columns (kind of window) and rows (subject) of the colour table.
enum class WinKind : uint8_t { kForms = 1, kTables = 2, kOther = 3 };
enum class Subject : uint8_t {
  kSecurity = 1,
  kActivityAll = 2,
  kBuy = 3,
  kSell = 4,
  kDistr = 5,
  kBroker = 6,
  kOther = 7,
};

class Ui {
 public:
  explicit Ui(Terminal& terminal) : terminal_(terminal) {}
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  Screen& screen() { return screen_; }
  Terminal& terminal() { return terminal_; }

  // The 42 colour bytes of the settings: (fore, back) per kind column per subject row.
  void set_colour_table(const ColourTable& table) { colours_ = table; }
  Colour colours(WinKind kind, Subject subject) const;

  // Where the help file may be, in the order looked at ("QUORIX.HLP" beside the data, then where the
  // program is installed), and the topic of the screen in front.
  void set_help_files(std::vector<std::filesystem::path> paths) { help_files_ = std::move(paths); }
  void set_help_file(std::filesystem::path path) { help_files_ = {std::move(path)}; }
  // The first of them that is there (a folder too: the viewer says it cannot be read); empty when none is.
  std::filesystem::path help_file() const;
  const std::vector<std::filesystem::path>& help_files() const { return help_files_; }
  const std::string& help_topic() const { return help_topic_; }
  void set_help_topic(std::string topic) { help_topic_ = std::move(topic); }

  // The next key the program acts on. Ctrl-Break and help are handled here and never returned.
  Key read_key();
  // A key already typed, without waiting (Ctrl-Break brings the stop prompt and counts as none).
  std::optional<Key> poll_key();
  // A key read with nothing handled (the stop prompt's own ESC / ENTER).
  Key read_raw_key();
  void beep() { terminal_.beep(); }

  // The stop prompt: "Program Stop  " + message, then "Press Esc to quit program, Enter to continue". ESC
  // throws EndProgram; ENTER returns. Other keys are ignored.
  void stop(const std::string& message);
  // An exception that reached a menu from what it ran (a form, a list, a report): the clean-up the program
  // set (the App's undoes a logged transaction left open), then the stop prompt with "Error : " and the
  // exception's text. ENTER goes back to the menu; ESC ends the program.
  void unexpected(const std::string& what);
  void set_cleanup(std::function<void()> cleanup) { cleanup_ = std::move(cleanup); }

  // Replaces how help is shown (the help viewer installs itself; tests may watch).
  void set_help_viewer(std::function<void(Ui&, const std::string&)> viewer) {
    help_viewer_ = std::move(viewer);
  }

 private:
  bool help_available() const;

  Terminal& terminal_;
  Screen screen_;
  ColourTable colours_ = default_colour_table();
  std::vector<std::filesystem::path> help_files_;
  std::string help_topic_;
  std::function<void(Ui&, const std::string&)> help_viewer_;
  std::function<void()> cleanup_;
  bool in_stop_ = false;
  bool in_help_ = false;
};

// The help topic of a screen while it is in front; the previous topic comes back when it closes.
class HelpTopic {
 public:
  HelpTopic(Ui& ui, std::string topic) : ui_(ui), saved_(ui.help_topic()) {
    ui.set_help_topic(std::move(topic));
  }
  ~HelpTopic() { ui_.set_help_topic(saved_); }
  HelpTopic(const HelpTopic&) = delete;
  HelpTopic& operator=(const HelpTopic&) = delete;

 private:
  Ui& ui_;
  std::string saved_;
};

}  // namespace quorix
