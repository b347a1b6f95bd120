#pragma once

#include <string>

#include "console/screen/screen.hpp"

namespace vox {

// A whole screen as text for tests and golden files: 25 lines of glyphs in UTF-8, then 25
// lines of attribute bytes in hexadecimal, two digits a cell.
std::string ScreenGlyphs(const Screen& screen);
std::string ScreenAttributes(const Screen& screen);
std::string ScreenText(const Screen& screen);

// The glyphs of one row, columns `from` to `to`, as UTF-8.
std::string RowGlyphs(const Screen& screen, int row, int from = 1, int to = kScreenColumns);

}  // namespace vox
