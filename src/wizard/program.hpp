#pragma once

#include "console/services/host_services.hpp"
#include "console/terminal/terminal.hpp"

namespace vox {

// Runs the wizard to its end, whichever it is: the normal end, ESC, a failure (reported by
// FatalError) or a signal; closes every channel. Returns the exit status.
int RunVoxprep(Terminal& terminal, Clock& clock, const HostSettings& host);

}  // namespace vox
