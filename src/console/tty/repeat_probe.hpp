#pragma once

#include <optional>
#include <string>

namespace vox {

// Whether a terminal's REP repeats a glyph of several bytes can only be asked of the terminal:
// write a three-byte glyph at the top left corner, repeat it twice and ask where the cursor
// is. The first frame erases what the probe wrote.
std::string RepeatProbe();

// Takes the first cursor position report (ESC [ row ; column R) out of `input`; true when it
// says that the probe's glyph was repeated, false when it was not, nothing when `input` holds
// no report.
std::optional<bool> TakeRepeatAnswer(std::string& input);

}  // namespace vox
