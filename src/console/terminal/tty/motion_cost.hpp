#pragma once

// The sizes of the cursor's moves, counted without building them, and worked out while the
// program is compiled where a frame's planning asks for them thousands of times.
#include <algorithm>
#include <array>
#include <cstdint>

#include "console/screen/screen.hpp"

namespace vox {
namespace motion_size {

constexpr int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }
constexpr int CsiSize(int n) { return 3 + Digits(n); }                 // "\x1b[" n final
constexpr int CsiCountSize(int n) { return n == 1 ? 3 : CsiSize(n); }  // the 1 left out

constexpr int CupSize(int row, int column) {
  if (row == 1 && column == 1) return 3;
  if (column == 1) return CsiSize(row);
  return 4 + Digits(row) + Digits(column);
}

// Along one row from column `from` (0: not known) to `to`: CR, BS, CUF/CUB, CR then CUF, and
// CHA with `absolute`.
constexpr int HorizontalSize(int from, int to, bool absolute) {
  if (from == to) return 0;
  if (from <= 0) {
    int best = to == 1 ? 1 : 1 + CsiCountSize(to - 1);
    if (absolute && to > 1) best = std::min(best, CsiSize(to));
    return best;
  }
  int best = to == 1 ? 1 : from < to ? CsiCountSize(to - from) : CsiCountSize(from - to);
  if (from > to && from - to <= 3 && to > 1) best = from - to;
  if (to > 1) best = std::min(best, 1 + CsiCountSize(to - 1));
  if (absolute) best = std::min(best, CsiSize(to));
  return best;
}

using AlongTable = std::array<std::array<std::uint8_t, kScreenColumns + 1>, kScreenColumns + 1>;

constexpr AlongTable MakeAlongTable(bool absolute) {
  AlongTable table{};
  for (int from = 0; from <= kScreenColumns; ++from) {
    for (int to = 1; to <= kScreenColumns; ++to) {
      table[static_cast<std::size_t>(from)][static_cast<std::size_t>(to)] =
          static_cast<std::uint8_t>(HorizontalSize(from, to, absolute));
    }
  }
  return table;
}

inline constexpr AlongTable kAlongRelative = MakeAlongTable(false);
inline constexpr AlongTable kAlongAbsolute = MakeAlongTable(true);

}  // namespace motion_size

// HorizontalSize from a table: column 0 for a column not known, `to` 1 to 80.
inline int AlongSize(int from, int to, bool absolute) {
  const motion_size::AlongTable& table =
      absolute ? motion_size::kAlongAbsolute : motion_size::kAlongRelative;
  return table[static_cast<std::size_t>(from)][static_cast<std::size_t>(to)];
}

}  // namespace vox
