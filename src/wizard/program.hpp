#pragma once

#include <optional>

#include "console/screen/errors.hpp"
#include "console/services/host_services.hpp"
#include "console/terminal/terminal.hpp"

namespace vox {

// How a run ended: its exit status, and the failure that FatalError reported, if one did.
struct RunEnd {
  int status = 0;
  std::optional<DosError> failure;
};

// Runs the wizard to its end, whichever it is: the normal end, ESC, a failure (reported by
// FatalError) or a signal; closes every channel.
RunEnd RunVoxprepToEnd(Terminal& terminal, Clock& clock, const HostSettings& host);

// The same, for a caller that needs only the exit status.
int RunVoxprep(Terminal& terminal, Clock& clock, const HostSettings& host);

}  // namespace vox
