/*
 * Finds the colour that covers 1 to kStripeWidest cells on the most rows and marks its cells on
 * just those rows, counting attributes per row first and then collecting the winner's cells.
 */
#include "console/terminal/tty/narrow_stripe.hpp"

#include <algorithm>
#include <array>

namespace vox {

std::optional<std::bitset<kScreenCells>> NarrowStripe(const Cell* cells) {
  auto at = [cells](int row, int column) -> const Cell& {
    return cells[static_cast<std::size_t>(CellIndex(row, column))];
  };
  // narrowRows[a] counts the rows on which attribute a is narrow.
  std::array<int, 256> narrowRows{};
  for (int r = 1; r <= kScreenRows; ++r) {
    std::array<int, 256> count{};
    for (int c = 1; c <= kScreenColumns; ++c) ++count[at(r, c).attr];
    for (std::size_t a = 0; a < count.size(); ++a) {
      if (count[a] > 0 && count[a] <= kStripeWidest) ++narrowRows[a];
    }
  }
  // On a tie, max_element keeps the lowest attribute.
  const auto most = std::max_element(narrowRows.begin(), narrowRows.end());
  if (*most < kStripeFewestRows) return std::nullopt;
  const auto attr = static_cast<std::size_t>(most - narrowRows.begin());
  std::bitset<kScreenCells> stripe;
  for (int r = 1; r <= kScreenRows; ++r) {
    int count = 0;
    for (int c = 1; c <= kScreenColumns; ++c) count += at(r, c).attr == attr ? 1 : 0;
    // A row where the colour is absent or wider, say five cells, contributes nothing.
    if (count == 0 || count > kStripeWidest) continue;
    for (int c = 1; c <= kScreenColumns; ++c) {
      if (at(r, c).attr == attr) stripe.set(static_cast<std::size_t>(CellIndex(r, c)));
    }
  }
  return stripe;
}

}  // namespace vox
