#pragma once

#include "console/console.hpp"

namespace vox {

// A foreground (0-15) and background (0-7) chosen with the arrow keys at the cursor: a sample
// of the two colours on the cursor's row, their names on the row below. Up and Down change the
// foreground, Left and Right the background, stopping at the limits; ENTER and ESC both end it
// and keep the values chosen. Both areas are blanked (white on black) when it ends.
void PickColor(Console& con, float& foreground, float& background);

}  // namespace vox
