#pragma once

#include <optional>

#include "console/screen/errors.hpp"

namespace vox {

// A single-precision value as a whole number, a half going to the even neighbour (2.5 gives
// 2, 3.5 gives 4); nothing when the result does not fit 16 bits.
std::optional<int> Whole(float value);

// A whole number within [low, high]; anything else, a value beyond 16 bits included, is
// error 5 "Illegal function call" at `site`.
int Checked(float value, int low, int high, const Site& site);

}  // namespace vox
