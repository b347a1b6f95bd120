#pragma once

#include <array>
#include <ostream>
#include <stdexcept>
#include <string_view>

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

// tmux erases in colour, though its entry does not say so, and repeats one-byte glyphs only;
// GNU screen does not erase in colour by default, and its entry (and its name) promise eight
// colours only.
inline constexpr std::array<Family, 7> kFamilies = {{
    {"xterm-256color", {.name = "xterm", .repeatWide = true}},
    {"xterm-256color",
     {.name = "a terminal that answers to xterm's name but repeats one-byte glyphs only"}},
    {"linux",
     {.name = "the Linux console",
      .eraseTakesBlink = true,
      .blinkShowsOnBlanks = true,
      .repeat = false,
      .brightColors = false,
      .lineDrawingInG1 = true,
      .lineDrawingBlock = true,
      .linuxPalette = true}},
    {"tmux-256color", {.name = "tmux", .lineDrawingBlock = true}},
    {"screen",
     {.name = "GNU screen",
      .backgroundErase = false,
      .eraseChars = false,
      .repeat = false,
      .brightColors = false,
      .lineDrawingBlock = true}},
    {"vt220",
     {.name = "an eight-colour VT220",
      .backgroundErase = false,
      .eraseChars = false,
      .repeat = false,
      .absoluteColumnRow = false,
      .brightColors = false}},
    {"st-unknown",
     {.name = "an unknown terminal",
      .backgroundErase = false,
      .eraseChars = false,
      .repeat = false,
      .absoluteColumnRow = false}},
}};

// The rules of the first family with this TERM, for code that names a family by its TERM.
constexpr const TerminalRules& RulesOf(std::string_view term) {
  for (const Family& family : kFamilies) {
    if (std::string_view(family.term) == term) return family.rules;
  }
  throw std::invalid_argument("no family has this TERM");
}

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
