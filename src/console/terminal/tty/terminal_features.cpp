/*
 * Decides which terminal features the renderer may use, from the TERM name and, where one was
 * read, the terminfo entry's facts. FeaturesFor uses the entry when there is one and otherwise
 * falls back to KnownFeatures, which matches the name against fixed families. RefusalFor decides
 * on its own whether the program can draw at all. Names are only compared whole, by prefix or by
 * substring, so xterm-kitty, for example, falls in the xterm family.
 */
#include "console/terminal/tty/terminal_features.hpp"

#include <initializer_list>

namespace vox {
namespace {

bool StartsWith(std::string_view text, std::string_view start) {
  // substr clamps to the text's length, so a start longer than the text never matches.
  return text.substr(0, start.size()) == start;
}

bool AnyOf(std::string_view term, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (term == name) return true;
  }
  return false;
}

// The terminals that show eight colours only.
bool EightColorTerm(std::string_view term) {
  return AnyOf(term, {"linux", "vt100", "vt102", "vt220", "ansi", "cons25", "dumb"});
}

// A name that promises more than eight colours, as the usual suffixes do.
bool ManyColorName(std::string_view term) {
  for (std::string_view mark : {"256color", "16color", "88color", "direct", "truecolor"}) {
    if (term.find(mark) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

TerminalFeatures KnownFeatures(std::string_view term) {
  // This is checked before EightColorTerm, which also lists linux, so that the console gets its
  // own family with blink on blanks.
  if (term == "linux") return family::kLinux;
  if (EightColorTerm(term)) return family::kEightColor;
  if (term == "xterm" || StartsWith(term, "xterm-")) return family::kXterm;
  // For example, tmux-256color gets eightColors false, while plain screen keeps eight colours.
  if (StartsWith(term, "tmux") || StartsWith(term, "screen")) {
    TerminalFeatures features = family::kMultiplexer;
    features.eightColors = !ManyColorName(term);
    return features;
  }
  return family::kPlain;
}

TerminalFeatures FeaturesFor(std::string_view term, const std::optional<TerminfoFacts>& entry) {
  if (!entry) return KnownFeatures(term);
  TerminalFeatures features;
  // An entry without colors describes a terminal without colour: the eight basic colours
  // and bold are the most it may understand.
  features.eightColors = EightColorTerm(term) || entry->colors < 16;
  features.backgroundErase = entry->backgroundErase;
  features.eraseChars = entry->eraseChars;
  features.repeatListed = entry->repeatChar;
  features.absoluteColumnRow = entry->columnAddress && entry->rowAddress;
  features.blinkShowsOnBlanks = term == "linux";
  features.insertDeleteLines = entry->insertLines && entry->deleteLines;
  features.scrollRegion = entry->scrollRegion;
  return features;
}

std::optional<std::string> RefusalFor(std::string_view term,
                                      const std::optional<TerminfoFacts>& entry) {
  // With an entry, only its cup decides. Without an entry, only the name dumb is refused, so an
  // unknown name is let through.
  const bool cannotPlace = term == "dumb" || (entry && !entry->cursorAddress);
  if (!cannotPlace) return std::nullopt;
  return "voxprep: the terminal TERM=" + std::string(term) +
         " cannot move its cursor, and the set-up screens need one that can.\n"
         "Set TERM to the type of your terminal (for example TERM=xterm-256color, TERM=linux "
         "or TERM=vt100) and start voxprep again.\n";
}

}  // namespace vox
