#pragma once

#include <optional>
#include <string_view>

#include "console/terminal/tty/key_decoder.hpp"

namespace vox {

// A key reported as "CSI code ; modifiers u" (the kitty keyboard protocol, and xterm's and
// tmux's "CSI 27 ; modifiers ; code ~"), as the PC keyboard gives it: a key, a signal key
// (Ctrl+C, Ctrl+\, Ctrl+Z, which such a terminal reports instead of raising the signal), or
// nothing for a key the PC keyboard lacks, a key's release, or a body of another shape.
std::optional<Input> ReportedKey(std::string_view body);

}  // namespace vox
