/*
 * Turns floats into 16-bit whole numbers; Checked adds the range test and the error.
 */
#include "console/screen/whole_number.hpp"

#include <cmath>

namespace vox {

std::optional<int> Whole(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  const float rounded = std::nearbyint(value);  // the default rounding mode: half to even
  // The range is tested after rounding: 32767.4 gives 32767, 32767.6 gives nothing.
  if (rounded < -32768.0f || rounded > 32767.0f) return std::nullopt;
  return static_cast<int>(rounded);
}

int Checked(float value, int low, int high, const Site& site) {
  const std::optional<int> whole = Whole(value);
  if (!whole || *whole < low || *whole > high) Raise(err::kIllegalFunctionCall, site);
  return *whole;
}

}  // namespace vox
