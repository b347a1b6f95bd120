#pragma once

#include "console/console.hpp"

namespace vox {

// Runs the wizard to its end, whichever it is: the normal end, ESC, a failure (reported by
// FatalError) or a signal. Returns the exit status.
int RunVoxprep(Console& con);

}  // namespace vox
