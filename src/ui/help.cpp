/*
 * Reads the help text, cuts it into sections and shows one of them in a window that scrolls.
 * install_help hands show_help to the Ui as its viewer, and from then on a call goes through
 * section_for, which reads the file, has parse_help split it and find_help pick the topic.
 * Failures on that path become a HelpSection with a short message, so the window code has one case
 * to draw. Nothing is kept between calls: each one reads and parses the file afresh.
 */
#include "ui/help.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "data/utf8.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace quorix {
namespace {

// Rows of text the window shows at most: 25 rows less the frame, the title, two separators and the key line.
constexpr int kMaxTextRows = kScreenRows - 6;

// Columns are counted in characters of the output so far, which is why the line must already be
// decoded from UTF-8. After "ab" a tab adds 8 - 2 = 6 blanks; at a multiple of 8 it adds a full 8.
std::u32string expand_tabs(std::u32string_view line) {
  std::u32string out;
  for (char32_t c : line) {
    if (c == U'\t') {
      out.append(8 - out.size() % 8, U' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u32string trimmed_right(std::u32string s) {
  // For a string of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
  // everything is erased.
  s.erase(s.find_last_not_of(U' ') + 1);
  return s;
}

// A line cut at blanks into pieces of at most kHelpWidth; the pieces after the first keep its indentation.
void wrap_into(std::vector<std::string>& out, std::u32string line) {
  const size_t width = kHelpWidth;
  // An empty line has no non-blank; min turns npos into 0 and the line is pushed below as an empty
  // string.
  size_t indent = std::min(line.find_first_not_of(U' '), line.size());
  // Deep indentation is given up for the later pieces, so that each has at least half the width
  // for its text.
  if (indent > width / 2) indent = 0;
  while (line.size() > width) {
    // The search starts at index width, not width - 1: a blank just past a piece of 76 characters
    // still lets that piece stand whole.
    size_t cut = line.rfind(U' ', width);
    // A blank inside the indentation is no place to cut: the piece would be empty and the line
    // would never get shorter. A word too long for the width is cut hard instead.
    if (cut == std::u32string::npos || cut <= indent) cut = width;
    out.push_back(to_utf8(trimmed_right(line.substr(0, cut))));
    const size_t next = line.find_first_not_of(U' ', cut);
    if (next == std::u32string::npos) return;
    // With indentation 4, a line of 100 characters cut at the blank at 70 goes on as 4 + 29 = 33
    // characters.
    line = std::u32string(indent, U' ') + line.substr(next);
  }
  out.push_back(to_utf8(line));
}

// Only ASCII letters are folded; other bytes, those of UTF-8 characters included, must match
// exactly.
bool same_name(std::string_view a, std::string_view b) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return upper(x) == upper(y); });
}

std::string_view trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  // Without this, substr would be called with npos and throw.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Gives nullopt for a path that is empty, not a regular file or unreadable; an empty file gives an
// empty string. Binary mode leaves line ends as they are, and parse_help drops the '\r'.
std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return text;
}

// What the window shows for the topic: its section, or a few words on why there is none.
HelpSection section_for(const std::filesystem::path& file, const std::string& topic) {
  const std::optional<std::string> text = read_text(file);
  if (!text) {
    return HelpSection{topic, "Help", {"The help file " + file.filename().string() + " cannot be read."}};
  }
  // find_help returns a copy, so the section outlives the parsed list, which is gone at the end of
  // this statement.
  if (std::optional<HelpSection> found = find_help(parse_help(*text), topic)) return *std::move(found);
  if (trim(topic).empty()) return HelpSection{"", "Help", {"No help for this screen."}};
  return HelpSection{topic, topic, {"No help for " + topic}};
}

}  // namespace

std::vector<HelpSection> parse_help(std::string_view text) {
  std::vector<HelpSection> sections;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Steps over the newline; after a last line without one, start lies past the end and the loop
    // stops.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (line.starts_with('@') && !line.starts_with("@@")) {
      const std::string_view rest = trim(line.substr(1));
      const size_t blank = rest.find_first_of(" \t");
      HelpSection s;
      // For "@MENU Menus" the name is "MENU" and the title "Menus". With no blank, substr(0, npos)
      // takes the whole rest as the name.
      s.name = std::string(rest.substr(0, blank));
      s.title = blank == std::string_view::npos ? s.name : std::string(trim(rest.substr(blank)));
      sections.push_back(std::move(s));
      continue;
    }
    if (sections.empty()) continue;  // comments before the first topic
    if (line.starts_with("@@")) line.remove_prefix(1);
    wrap_into(sections.back().lines, trimmed_right(expand_tabs(from_utf8(line))));
  }
  // Blank lines can only be judged trailing once the whole section is read; those between
  // paragraphs stay.
  for (HelpSection& s : sections) {
    while (!s.lines.empty() && s.lines.back().empty()) s.lines.pop_back();
  }
  return sections;
}

std::optional<HelpSection> find_help(const std::vector<HelpSection>& sections, std::string_view topic) {
  topic = trim(topic);
  // A line with a bare "@" makes a section with an empty name; an empty topic must not find it.
  if (topic.empty()) return std::nullopt;
  for (const HelpSection& s : sections) {
    if (same_name(s.name, topic)) return s;
  }
  return std::nullopt;
}

void show_help(Ui& ui, const std::string& topic) {
  const std::filesystem::path file = ui.help_file();
  if (file.empty()) {
    const std::string name = ui.help_files().empty() ? "QUORIX.HLP" : ui.help_files()[0].filename().string();
    show_error(ui, name + " not found beside the data or the program");
    return;
  }
  const HelpSection section = section_for(file, topic);
  // A section without text still gets one row, so the window keeps its shape.
  const int count = std::max(1, static_cast<int>(section.lines.size()));
  const int visible = std::min(count, kMaxTextRows);
  // The highest line index that may stand at the top. With 30 lines and 19 visible it is 11, so
  // the last page is full and scrolling stops there.
  const int last_top = count - visible;
  const int rows = visible + 6;

  // Help comes between any two steps of a screen: the screen goes on in its colours, with its cursor, and
  // its next window opens where it would have without help.
  Screen& screen = ui.screen();
  // Taken before the window is opened, since the window changes all three. The inner block ends
  // the window's life before they are put back.
  const Area area = screen.area_last_written();
  const Colour colour = screen.colour();
  const bool cursor = screen.cursor_visible();
  {
    Window w(screen, WindowShape{rows, kScreenCols, (kScreenRows - rows) / 2 + 1, 1},
             ui.colours(WinKind::kTables, Subject::kOther));
    screen.show_cursor(false);
    w.put_centred(2, 2, kScreenCols - 2, section.title);
    w.double_separator(3);
    w.single_separator(rows - 2);
    w.put_centred(rows - 1, 2, kScreenCols - 2,
                  last_top > 0 ? "UP/DOWN/PGUP/PGDN:Scroll     ENTER,ESC:Return" : "ENTER,ESC:Return");
    int top = 0;
    for (bool done = false; !done;) {
      // Cleared on each pass, as a new line may be shorter than the one it replaces.
      w.clear(4, 2, 3 + visible, kScreenCols - 1);
      // The second bound matters for a section without lines, where visible is 1 but there is
      // nothing to index.
      for (int i = 0; i < visible && top + i < static_cast<int>(section.lines.size()); ++i) {
        w.put_text(4 + i, 3, section.lines[static_cast<size_t>(top + i)]);
      }
      const Key k = ui.read_key();
      switch (k.code) {
        case KeyCode::kUp:
          top = std::max(0, top - 1);
          break;
        case KeyCode::kDown:
          top = std::min(last_top, top + 1);
          break;
        case KeyCode::kPgUp:
          top = std::max(0, top - visible);
          break;
        case KeyCode::kPgDn:
          top = std::min(last_top, top + visible);
          break;
        case KeyCode::kHome:
        case KeyCode::kCtrlPgUp:
        case KeyCode::kCtrlHome:
          top = 0;
          break;
        case KeyCode::kEnd:
        case KeyCode::kCtrlPgDn:
        case KeyCode::kCtrlEnd:
          top = last_top;
          break;
        case KeyCode::kEnter:
        case KeyCode::kEsc:
        case KeyCode::kCtrlEnter:
        case KeyCode::kCtrlEsc:
          done = true;
          break;
        default:
          break;
      }
    }
  }
  screen.show_cursor(cursor);
  screen.set_colour(colour);
  screen.set_area_last_written(area);
}

void install_help(Ui& ui, std::filesystem::path file) {
  install_help(ui, std::vector<std::filesystem::path>{std::move(file)});
}

void install_help(Ui& ui, std::vector<std::filesystem::path> files) {
  ui.set_help_files(std::move(files));
  ui.set_help_viewer(show_help);
}

}  // namespace quorix
