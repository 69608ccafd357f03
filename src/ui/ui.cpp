#include "ui/ui.h"

#include <algorithm>

#include "data/settings.h"
#include "data/utf8.h"
#include "ui/window.h"

namespace quorix {

Colour Ui::colours(WinKind kind, Subject subject) const {
  const int k = static_cast<int>(kind), r = static_cast<int>(subject);
  return Colour{static_cast<uint8_t>(colours_[colour_offset(kColourFore, k, r)] & 0x0F),
                static_cast<uint8_t>(colours_[colour_offset(kColourBack, k, r)] & 0x07)};
}

std::filesystem::path Ui::help_file() const {
  for (const std::filesystem::path& p : help_files_) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p;
  }
  return {};
}

// A viewer with somewhere to look: it says so itself when the file is nowhere.
bool Ui::help_available() const {
  return help_viewer_ && !help_files_.empty();
}

Key Ui::read_raw_key() {
  screen_.flush(terminal_);
  return terminal_.read_key();
}

std::optional<Key> Ui::poll_key() {
  std::optional<Key> k = terminal_.poll_key();
  if (k && k->is(KeyCode::kBreak)) {
    stop("Ctrl-Break");
    return std::nullopt;
  }
  return k;
}

Key Ui::read_key() {
  for (;;) {
    Key k = read_raw_key();
    if (k.is(KeyCode::kBreak)) {
      stop("Ctrl-Break");
      continue;
    }
    const bool help_key = k.is_fn(1) || k.is_fn(1, KeyMod::kShift);
    if (help_key && !in_help_ && help_available()) {
      in_help_ = true;
      help_viewer_(*this, help_topic_);
      in_help_ = false;
      continue;
    }
    return k;
  }
}

void Ui::unexpected(const std::string& what) {
  if (cleanup_) cleanup_();
  stop("Error : " + what);
  screen_.invalidate();
}

void Ui::stop(const std::string& message) {
  if (in_stop_) return;
  in_stop_ = true;
  const std::string first = "Program Stop  " + message;
  const std::string keys = "Press Esc to quit program, Enter to continue";
  // A long message is wrapped on blanks to the width of the screen.
  std::vector<std::string> lines;
  const size_t width = 74;
  std::u32string text = from_utf8(first);
  while (text.size() > width) {
    const size_t blank = text.rfind(U' ', width);
    const bool at_blank = blank != std::u32string::npos && blank > 0;
    const size_t cut = at_blank ? blank : width;
    lines.push_back(to_utf8(text.substr(0, cut)));
    text.erase(0, at_blank ? cut + 1 : cut);
  }
  lines.push_back(to_utf8(text));
  size_t inner = keys.size();
  for (const std::string& l : lines) inner = std::max(inner, from_utf8(l).size());
  const int rows = static_cast<int>(lines.size()) + 4;
  const int cols = static_cast<int>(inner) + 4;
  // The prompt can come between any two steps of a screen (Ctrl-Break): after ENTER the screen goes on in its
  // colours, with its cursor, and its next window opens where it would have without the prompt.
  const Area area = screen_.area_last_written();
  const Colour colour = screen_.colour();
  const bool cursor = screen_.cursor_visible();
  bool quit = false;
  {
    Window w(screen_, WindowShape{rows, cols, (25 - rows) / 2 + 1, (80 - cols) / 2 + 1},
             colours(WinKind::kOther, Subject::kOther));
    for (size_t i = 0; i < lines.size(); ++i) w.put_text(static_cast<int>(i) + 2, 3, lines[i]);
    w.put_centred(rows - 1, 2, cols - 2, keys);
    screen_.show_cursor(false);
    terminal_.beep();
    for (;;) {
      Key k = read_raw_key();
      if (k.is(KeyCode::kEsc)) quit = true;
      if (k.is(KeyCode::kEsc) || k.is(KeyCode::kEnter)) break;
    }
  }
  in_stop_ = false;
  if (quit) throw EndProgram{};
  screen_.show_cursor(cursor);
  screen_.set_colour(colour);
  screen_.set_area_last_written(area);
  screen_.flush(terminal_);
}

}  // namespace quorix
