#pragma once

#include <string>

#include "console/console.hpp"

namespace vox {

// A framed window: a blank margin column on each side, the border of `style` ("1" single,
// "2" double, "3" solid block, "4" single top and left with double right and bottom, any
// other character a border of that character), an inside of blanks in the current colours,
// and, for a shadowColor of 0 to 31, a shadow two columns wide on the right and one row deep
// below. `style` is cut to its first character in place. The cursor is hidden afterwards.
void DrawFrame(Console& con, float top, float left, float bottom, float right, std::string& style,
               float shadowColor);

}  // namespace vox
