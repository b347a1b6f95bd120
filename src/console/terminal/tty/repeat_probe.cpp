#include "console/terminal/tty/repeat_probe.hpp"

#include <cctype>

namespace vox {
namespace {

// Column 1, then the glyph and its two repeats: the cursor ends in column 4 after a repeat.
constexpr int kColumnAfterRepeats = 4;
constexpr std::size_t kAnswers = 2;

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

// Takes the first cursor position report out of `input`: its column, or -1 when none is there.
int TakeReportColumn(std::string& input) {
  for (std::size_t start = input.find("\x1b["); start != std::string::npos;
       start = input.find("\x1b[", start + 1)) {
    std::size_t at = start + 2;
    const int row = Number(input, at);
    if (row < 0 || at >= input.size() || input[at] != ';') continue;
    ++at;
    const int column = Number(input, at);
    if (column < 0 || at >= input.size() || input[at] != 'R') continue;
    input.erase(start, at + 1 - start);
    return column;
  }
  return -1;
}

}  // namespace

std::string RepeatProbe() {
  return "\x1b[Hx\x1b[2b\x1b[6n"              // a one-byte glyph
         "\x1b[H\xe2\x96\x91\x1b[2b\x1b[6n";  // the light shade, U+2591: three bytes
}

bool RepeatAnswer::take(std::string& input) {
  while (!complete()) {
    const int column = TakeReportColumn(input);
    if (column < 0) break;
    record(column);
  }
  return complete();
}

bool RepeatAnswer::record(int column) {
  if (!complete()) columns_.push_back(column);
  return complete();
}

bool RepeatAnswer::complete() const { return columns_.size() == kAnswers; }

bool RepeatAnswer::repeated(std::size_t probe) const {
  return probe < columns_.size() && columns_[probe] == kColumnAfterRepeats;
}

}  // namespace vox
