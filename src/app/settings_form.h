// The "Global Settings" form with its colour selection and colour picker.
#pragma once

#include <string>

#include "shell/app.h"

namespace quorix {

inline constexpr const char* kLinesPerPageMessage = "Lines per page must be between 50 and 66";
inline constexpr int kMinLinesPerPage = 50;
inline constexpr int kMaxLinesPerPage = 66;

// The lines-per-page check: empty when the value is allowed, else the message.
std::string check_lines_per_page(int lines);

// 0 when the settings were saved, `cancel` when the form was rejected (every change since the last write is
// lost; colours chosen with F2 were written at once and stay).
int SETTING_FOR(App& app, int cancel);
// The 7 x 3 grid of the colour table; on accept the table in memory and the Ui's take the new colours.
void SET_COLORS(App& app);
// Colour numbers 0..15. On accept they receive the chosen colours; otherwise they are left alone.
void PICK_COLOR(App& app, int& fore, int& back);

// Whether a foreground would vanish on a background: the same colour, or the same as the background shows
// (the screen has 8 backgrounds, so 8..15 show as 0..7).
bool colours_clash(int fore, int back);

}  // namespace quorix
