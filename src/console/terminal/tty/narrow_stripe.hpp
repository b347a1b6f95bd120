#pragma once

// A narrow stripe of one colour down several rows of a screen, such as the shadow at a
// window's right. Painted in line, each of its rows pays to change the pen to the stripe's and
// back; painted in a second sweep down the stripe, once the rest is drawn, only a move from
// each row to the next.
#include <bitset>
#include <optional>

#include "console/screen/screen.hpp"
#include "console/terminal/tty/glass.hpp"

namespace vox {

// The widest a stripe is on a row, and the fewest rows that make one worth a second sweep.
inline constexpr int kStripeWidest = 3;
inline constexpr int kStripeFewestRows = 4;

// The cells of the colour that is narrow (1 to kStripeWidest cells) on the most rows, on the
// rows where it is that narrow; nothing where no colour is narrow on kStripeFewestRows rows.
// `cells` are the screen's, row by row.
std::optional<std::bitset<kScreenCells>> NarrowStripe(const Cell* cells);

}  // namespace vox
