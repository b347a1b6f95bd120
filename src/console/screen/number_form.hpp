#pragma once

#include <cstdint>
#include <string>

namespace vox {

// The one text of a number, on the screen and in files: the sign position (blank or "-"), at
// most 7 significant digits in fixed or exponent notation, and one trailing blank.
std::string NumberForm(float value);

// A 16-bit integer has the same form: every such value is exact in single precision and has
// at most five digits, so it never reaches exponent notation.
inline std::string NumberForm(std::int16_t value) { return NumberForm(static_cast<float>(value)); }

}  // namespace vox
