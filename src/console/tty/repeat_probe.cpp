#include "console/tty/repeat_probe.hpp"

#include <cctype>

namespace vox {
namespace {

// Column 1, then the glyph and its two repeats: the cursor ends in column 4 after a repeat.
constexpr int kColumnAfterRepeats = 4;

// The digits at `at`, or -1; `at` moves past them.
int Number(const std::string& text, std::size_t& at) {
  int value = -1;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = (value < 0 ? 0 : value * 10) + (text[at] - '0');
    if (value > 9999) return -1;
    ++at;
  }
  return value;
}

}  // namespace

std::string RepeatProbe() { return "\x1b[H\xe2\x96\x91\x1b[2b\x1b[6n"; }  // ░ U+2591

std::optional<bool> TakeRepeatAnswer(std::string& input) {
  for (std::size_t start = input.find("\x1b["); start != std::string::npos;
       start = input.find("\x1b[", start + 1)) {
    std::size_t at = start + 2;
    const int row = Number(input, at);
    if (row < 0 || at >= input.size() || input[at] != ';') continue;
    ++at;
    const int column = Number(input, at);
    if (column < 0 || at >= input.size() || input[at] != 'R') continue;
    input.erase(start, at + 1 - start);
    return row == 1 && column == kColumnAfterRepeats;
  }
  return std::nullopt;
}

}  // namespace vox
