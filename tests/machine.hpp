#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/pictures/screen_text.hpp"
#include "console/screen/errors.hpp"
#include "console/terminal/memory_terminal.hpp"

namespace vox::test {

// A clock that says what the test tells it, or walks through a list of readings.
class FakeClock final : public Clock {
 public:
  double now = 0;
  std::vector<double> readings;

  double secondsSinceMidnight() override {
    if (readings.empty()) return now;
    now = readings.front();
    if (readings.size() > 1) readings.erase(readings.begin());
    return now;
  }
};

// A console over a memory terminal: keys scripted in, cells out.
struct ConsoleMachine {
  explicit ConsoleMachine(bool interactive = true) : terminal(interactive), con(terminal, clock) {}

  MemoryTerminal terminal;
  FakeClock clock;
  Console con;

  const Screen& screen() const { return con.screen(); }
  std::string row(int r, int from = 1, int to = kScreenColumns) const {
    return RowGlyphs(con.screen(), r, from, to);
  }
  std::uint8_t attr(int r, int c) const { return con.screen().at(r, c).attr; }
};

// A glyph (UTF-8) repeated, for comparing runs of box characters.
inline std::string Repeat(std::string_view glyph, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += glyph;
  return out;
}

// The error number a call raises, or nothing when it raises none.
template <typename F>
std::optional<int> ErrorOf(F&& call) {
  try {
    call();
  } catch (const DosError& e) {
    return e.number;
  }
  return std::nullopt;
}

// Whether a call ends the program.
template <typename F>
bool Ends(F&& call) {
  try {
    call();
  } catch (const ProgramEnd&) {
    return true;
  }
  return false;
}

}  // namespace vox::test
