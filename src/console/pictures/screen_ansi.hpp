#pragma once

#include <string>

#include "console/screen/screen.hpp"

namespace vox {

// A screen as 25 lines of UTF-8 text with ANSI colour sequences, to show in a terminal: the
// sixteen colours as the standard and bright ANSI colours, blink as blink. Every line starts
// from the default rendition and returns to it at its end.
std::string ScreenAnsi(const Screen& screen);

}  // namespace vox
