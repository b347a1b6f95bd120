/*
 * Names the code page 437 bytes that the screens use for shades, blocks and single and double box
 * lines, each beside the Unicode glyph it shows as, so that code can write frames and bars into
 * cells that hold code page 437.
 */
#pragma once

namespace vox {

// Code page 437 characters the screens draw with.
inline constexpr char kLightShade = '\xB0';            // ░
inline constexpr char kMediumShade = '\xB1';           // ▒
inline constexpr char kDarkShade = '\xB2';             // ▓
inline constexpr char kFullBlock = '\xDB';             // █
inline constexpr char kLowerHalf = '\xDC';             // ▄
inline constexpr char kUpperHalf = '\xDF';             // ▀
inline constexpr char kSingleVertical = '\xB3';        // │
inline constexpr char kSingleHorizontal = '\xC4';      // ─
inline constexpr char kSingleTopLeft = '\xDA';         // ┌
inline constexpr char kSingleTopRight = '\xBF';        // ┐
inline constexpr char kSingleBottomLeft = '\xC0';      // └
inline constexpr char kSingleBottomRight = '\xD9';     // ┘
inline constexpr char kDoubleVertical = '\xBA';        // ║
inline constexpr char kDoubleHorizontal = '\xCD';      // ═
inline constexpr char kDoubleTopLeft = '\xC9';         // ╔
inline constexpr char kDoubleTopRight = '\xBB';        // ╗
inline constexpr char kDoubleBottomLeft = '\xC8';      // ╚
inline constexpr char kDoubleBottomRight = '\xBC';     // ╝
// These two mixed corners meet where frames of different kinds join: the first has a single
// horizontal line meeting a double vertical one, and the second is the reverse.
inline constexpr char kDownDoubleLeftSingle = '\xB7';  // ╖
inline constexpr char kUpSingleRightDouble = '\xD4';   // ╘

}  // namespace vox
