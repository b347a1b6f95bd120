#pragma once

#include <string>

#include "console/screen/screen.hpp"

namespace vox {

// A screen as an SVG picture: the cells in the PC's sixteen colours inside a margin of the
// border colour, the characters as text in a monospace font (so that the picture can be
// searched and copied from), block, shade and box-drawing characters drawn as shapes,
// blinking cells and the cursor, where it is shown, blinking.
std::string ScreenSvg(const Screen& screen);

}  // namespace vox
