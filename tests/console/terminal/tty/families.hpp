#pragma once

#include <array>
#include <ostream>

#include "console/terminal/tty/ansi_model.hpp"
#include "console/terminal/tty/repeat_probe.hpp"
#include "console/terminal/tty/terminal_features.hpp"

namespace vox::test {

// A kind of terminal as the renderer sees it (the features its TERM names) and as it really
// behaves (the model's rules, which refuse whatever that terminal does not understand).
struct Family {
  const char* term;
  TerminalRules rules;
};

// Tests name a family by its rules.
inline void PrintTo(const Family& family, std::ostream* out) { *out << family.rules.name; }

// Rules: bce, erase takes blink, blink shows on blanks, ECH, REP, REP of a glyph of several
// bytes, CHA/VPA, SGR 90-97. tmux erases in colour, though its entry does not say so, and
// repeats one-byte glyphs only; GNU screen does not erase in colour by default.
inline constexpr std::array<Family, 7> kFamilies = {{
    {"xterm-256color", {"xterm", true, false, false, true, true, true, true, true}},
    {"xterm-256color",
     {"a terminal that answers to xterm's name but repeats one-byte glyphs only", true, false,
      false, true, true, false, true, true}},
    {"linux", {"the Linux console", true, true, true, true, false, false, true, false}},
    {"tmux-256color", {"tmux", true, false, false, true, true, false, true, true}},
    {"screen", {"GNU screen", false, false, false, false, false, false, true, true}},
    {"vt220", {"an eight-colour VT220", false, false, false, false, false, false, false, false}},
    {"st-unknown", {"an unknown terminal", false, false, false, false, false, false, false, true}},
}};

// The features the program uses on a terminal with these rules: those of its TERM, with what
// the terminal answers to the repeat probe.
inline TerminalFeatures AsAnswered(const TerminalRules& rules, TerminalFeatures features) {
  if (features.repeatListed) {
    AnsiModel terminal(80, 25, rules);
    terminal.feed(RepeatProbe());
    std::string answers = terminal.takeAnswers();
    RepeatAnswer answer;
    answer.take(answers);
    answer.applyTo(features);
  }
  return features;
}

}  // namespace vox::test
