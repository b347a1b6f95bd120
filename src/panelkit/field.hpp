#pragma once

#include <string>

#include "console/console.hpp"

namespace vox {

// How a field entry ended.
enum class FieldEnd { kEnter, kEsc };

// Single-line entry at the cursor: the text over a run of fill characters, append and
// Backspace at the end only, Tab as six blanks, the text cut to the width. The format string
// gives the fill character, the character class ("#" no digits, "@" letters only, "*" both),
// the case rule ("U" or "L") and the ESC mode (0: ESC empties the text, shows the emptied
// field and ends, 1: ESC is ignored, 2-9: ESC is an ordinary character). Extended keys and
// the other control characters are ignored: they never enter the text, which callers write
// as one line of a file.
void EditField(Console& con, float width, const std::string& format, std::string& text);

// The same entry, telling how it ended, for a caller that treats ESC as more than an empty
// field.
FieldEnd EditFieldEnding(Console& con, float width, const std::string& format, std::string& text);

}  // namespace vox
