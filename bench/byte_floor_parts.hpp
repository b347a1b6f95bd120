#pragma once

// What the two halves of the floor share: the sizes of the sequences it counts.
#include <cstdint>

#include "byte_floor.hpp"
#include "console/screen/cp437.hpp"

namespace voxbench::floor_parts {

constexpr int kInfinite = 1 << 28;
// The longest run of other cells an erase passes over, to write them again after it.
constexpr int kIsland = 3;

inline int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }
// CSI, a count left out where it is 1, the final byte.
inline int Counted(int n) { return n == 1 ? 3 : 3 + Digits(n); }

inline bool Blank(std::uint8_t ch) { return ch == 0 || ch == ' '; }

inline int GlyphSize(std::uint8_t ch) {
  const char32_t u = vox::Cp437ToUnicode(ch);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
}

}  // namespace voxbench::floor_parts

namespace voxbench {

struct ByteFloor::Outcome {
  int cost = 0;
  int row = 0, column = 0, pen = kFloorUnknownPen;
};

}  // namespace voxbench
