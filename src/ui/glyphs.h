// The code page 437 glyphs the program draws, as Unicode code points, and the whole code page for anything
// else.
#pragma once

#include <cstdint>

namespace quorix {

// Maps a code page 437 byte to the Unicode character it shows. Bytes 0x01-0x1F and 0x7F give their graphic
// glyphs (0x10 ►, 0x1E ▲, 0x7F ⌂), 0x00 a blank, 0x20-0x7E ASCII, 0x80-0xFF the upper half (0xFF: no-break
// space).
char32_t cp437_to_unicode(uint8_t byte);

namespace glyph {

// Double-line frame (0xC9 0xCD 0xBB 0xBA 0xC8 0xBC) and its junctions (0xCC 0xB9 0xCB 0xCA 0xCE).
constexpr char32_t kDoubleTopLeft = U'\u2554';      // ╔
constexpr char32_t kDoubleHorizontal = U'\u2550';   // ═
constexpr char32_t kDoubleTopRight = U'\u2557';     // ╗
constexpr char32_t kDoubleVertical = U'\u2551';     // ║
constexpr char32_t kDoubleBottomLeft = U'\u255A';   // ╚
constexpr char32_t kDoubleBottomRight = U'\u255D';  // ╝
constexpr char32_t kDoubleTeeRight = U'\u2560';     // ╠ double separator meets the left double side
constexpr char32_t kDoubleTeeLeft = U'\u2563';      // ╣ double separator meets the right double side
constexpr char32_t kDoubleTeeDown = U'\u2566';      // ╦
constexpr char32_t kDoubleTeeUp = U'\u2569';        // ╩
constexpr char32_t kDoubleCross = U'\u256C';        // ╬

// Single-line pieces (0xDA 0xC4 0xBF 0xB3 0xC0 0xD9 0xC3 0xB4 0xC2 0xC1 0xC5).
constexpr char32_t kSingleTopLeft = U'\u250C';      // ┌
constexpr char32_t kSingleHorizontal = U'\u2500';   // ─
constexpr char32_t kSingleTopRight = U'\u2510';     // ┐
constexpr char32_t kSingleVertical = U'\u2502';     // │
constexpr char32_t kSingleBottomLeft = U'\u2514';   // └
constexpr char32_t kSingleBottomRight = U'\u2518';  // ┘
constexpr char32_t kSingleTeeRight = U'\u251C';     // ├
constexpr char32_t kSingleTeeLeft = U'\u2524';      // ┤
constexpr char32_t kSingleTeeDown = U'\u252C';      // ┬
constexpr char32_t kSingleTeeUp = U'\u2534';        // ┴
constexpr char32_t kSingleCross = U'\u253C';        // ┼

// A single separator meeting the double sides of a frame (0xC7 0xB6).
constexpr char32_t kSingleOnDoubleRight = U'\u255F';  // ╟
constexpr char32_t kSingleOnDoubleLeft = U'\u2562';   // ╢

// Blocks (0xDB 0xB0 0xB1 0xB2 0xDC 0xDF).
constexpr char32_t kFullBlock = U'\u2588';    // █
constexpr char32_t kLightShade = U'\u2591';   // ░
constexpr char32_t kMediumShade = U'\u2592';  // ▒
constexpr char32_t kDarkShade = U'\u2593';    // ▓
constexpr char32_t kLowerHalf = U'\u2584';    // ▄
constexpr char32_t kUpperHalf = U'\u2580';    // ▀

// Marks and pointers (0xFB 0x10 0x1E 0xAE 0xAF).
constexpr char32_t kCheckMark = U'\u221A';       // √
constexpr char32_t kPointerRight = U'\u25BA';    // ►
constexpr char32_t kPointerUp = U'\u25B2';       // ▲
constexpr char32_t kGuillemetLeft = U'\u00AB';   // «
constexpr char32_t kGuillemetRight = U'\u00BB';  // »

}  // namespace glyph
}  // namespace quorix
