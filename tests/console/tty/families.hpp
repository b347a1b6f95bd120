#pragma once

#include <array>
#include <ostream>

#include "console/tty/ansi_model.hpp"
#include "console/tty/terminal_features.hpp"

namespace vox::test {

// A kind of terminal as the renderer sees it (the features its TERM names) and as it really
// behaves (the model's rules, which refuse whatever that terminal does not understand).
struct Family {
  const char* term;
  TerminalRules rules;
};

// Tests name a family by its TERM.
inline void PrintTo(const Family& family, std::ostream* out) { *out << family.term; }

// Rules: bce, erase takes blink, blink shows on blanks, ECH, REP, CHA/VPA, SGR 90-97.
inline constexpr std::array<Family, 6> kFamilies = {{
    {"xterm-256color", {"xterm", true, false, false, true, true, true, true}},
    {"linux", {"the Linux console", true, true, true, true, false, true, false}},
    // tmux erases in colour, but its entry does not say so; GNU screen does not by default.
    {"tmux-256color", {"tmux", true, false, false, true, true, true, true}},
    {"screen", {"GNU screen", false, false, false, false, false, true, true}},
    {"vt220", {"an eight-colour VT220", false, false, false, false, false, false, false}},
    {"st-unknown", {"an unknown terminal", false, false, false, false, false, false, true}},
}};

}  // namespace vox::test
