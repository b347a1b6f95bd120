#include "console/terminal/tty/terminal_features.hpp"

#include <initializer_list>

namespace vox {
namespace {

bool StartsWith(std::string_view text, std::string_view start) {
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

}  // namespace

TerminalFeatures KnownFeatures(std::string_view term) {
  if (term == "linux") return family::kLinux;
  if (EightColorTerm(term)) return family::kEightColor;
  if (term == "xterm" || StartsWith(term, "xterm-")) return family::kXterm;
  if (StartsWith(term, "tmux") || StartsWith(term, "screen")) return family::kMultiplexer;
  return family::kPlain;
}

TerminalFeatures FeaturesFor(std::string_view term, const std::optional<TerminfoFacts>& entry) {
  if (!entry) return KnownFeatures(term);
  TerminalFeatures features;
  features.eightColors = EightColorTerm(term);
  features.backgroundErase = entry->backgroundErase;
  features.eraseChars = entry->eraseChars;
  features.repeatListed = entry->repeatChar;
  features.absoluteColumnRow = entry->columnAddress && entry->rowAddress;
  features.blinkShowsOnBlanks = term == "linux";
  return features;
}

}  // namespace vox
