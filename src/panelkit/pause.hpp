#pragma once

#include "console/console.hpp"

namespace vox {

// Waits `seconds`, or until a key is pressed (the key is taken and dropped). With
// `showSpinner` 1 a spinner (─ \ │ /) turns at row 1, column 1, ten turns a second; without
// it the process sleeps until the end or the key. A pause that runs past midnight ends on
// time.
void TimedPause(Console& con, float seconds, float showSpinner);

}  // namespace vox
