#pragma once

#include <string>
#include <vector>

namespace vox {

// What a window too small for the screen shows in its place: what the window lacks in plain
// words ("one more row", "6 more columns") and that ESC ends the run, wrapped to the window's
// width so that it can be read however narrow the window is. The lines that fit, top first.
std::vector<std::string> TooSmallNoticeLines(int columns, int rows);

// The bytes that show the notice on a cleared glass in the terminal's own colours.
std::string TooSmallNotice(int columns, int rows);

}  // namespace vox
