/*
 * Draws the program's name in block letters and keeps it on screen while the data is opened and
 * set up. HELLO takes the art from title_art, calls OPEN_FILES and INV_SETUP with the title
 * showing, then waits for a key.
 */
#include "app/title.h"

#include "app/setup.h"
#include "app/upgrade.h"
#include "book/state/open_files.h"
#include "ui/glyphs.h"
#include "ui/window.h"

namespace quorix {

namespace {

// Each letter drawn on a 5 x 7 grid, then scaled to 10 x 17 cells, two columns apart.
constexpr const char* kLetters[6][7] = {
    {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"},  // Q
    {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},  // U
    {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},  // O
    {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"},  // R
    {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"},  // I
    {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"},  // X
};
constexpr int kArtRows = 17;
constexpr int kLetterCols = 10;
constexpr int kGap = 2;

}  // namespace

std::vector<std::u32string> title_art() {
  std::vector<std::u32string> rows(kArtRows);
  for (int r = 0; r < kArtRows; ++r) {
    // Integer scaling repeats source rows: r 0 to 2 give 0, r 3 gives 21 / 17 = 1, and r 16 gives
    // 112 / 17 = 6, the last.
    const int src_row = r * 7 / kArtRows;
    for (int l = 0; l < 6; ++l) {
      if (l > 0) rows[r].append(kGap, U' ');
      for (int c = 0; c < kLetterCols; ++c) {
        const int src_col = c * 5 / kLetterCols;
        rows[r] += kLetters[l][src_row][src_col] == '#' ? glyph::kFullBlock : U' ';
      }
    }
  }
  return rows;
}

void HELLO(App& app) {
  Screen& screen = app.ui.screen();
  screen.set_colour(Colour{2, 0});
  Window title(screen, WindowShape{25, 80, 1, 1, false}, Colour{2, 0});
  const std::vector<std::u32string> art = title_art();
  for (int r = 0; r < static_cast<int>(art.size()); ++r) screen.put_text(4 + r, 5, art[r]);
  screen.show_cursor(false);
  // The setup reads the opened security file and the settings, so the opening comes first.
  OPEN_FILES(app);
  INV_SETUP(app);
  screen.set_colour(Colour{2, 0});
  screen.put_centred(25, 1, 80, "Hit Any Key to Begin");
  app.ui.read_key();
  screen.clear();
}

}  // namespace quorix
