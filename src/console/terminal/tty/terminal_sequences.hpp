#pragma once

#include <cstdint>
#include <string>

namespace vox {

// The SGR state of a terminal as the renderer knows it: a PC attribute byte, or one of these.
inline constexpr int kUnknownRendition = -1;  // nothing known: start from a reset
inline constexpr int kDefaultRendition = -2;  // just reset: the terminal's own colours

// The shortest SGR sequence that takes the terminal from rendition `from` to PC attribute
// `to`: the changes alone, or a reset and the whole attribute when that is shorter. Empty when
// nothing changes. With `eightColors` the bright foregrounds are bold.
std::string RenditionChange(int from, std::uint8_t to, bool eightColors);

// The shortest bytes that move the cursor from (fromRow, fromColumn) to (row, column): CUP,
// or, when the cursor's place is known (fromRow > 0), CR, LF, BS and the relative moves, and
// CHA and VPA with `absoluteColumnRow`; a known row with an unknown column (fromColumn 0)
// starts from a carriage return. Line feed and reverse index never cross the screen's
// edge, so nothing scrolls; empty when the cursor is there already.
std::string CursorMotion(int fromRow, int fromColumn, int row, int column, bool absoluteColumnRow);
// CursorMotion(...).size(), counted without building it.
int MotionCost(int fromRow, int fromColumn, int row, int column, bool absoluteColumnRow);

}  // namespace vox
