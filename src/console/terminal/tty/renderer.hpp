#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <string>

#include "console/screen/screen.hpp"
#include "console/terminal/tty/repeat_probe.hpp"
#include "console/terminal/tty/terminal_features.hpp"

namespace vox {

// Turns console frames into the bytes that show them on an ANSI terminal, writing only what
// the glass does not already show, in the fewest bytes the terminal's features allow: runs
// of blanks erased in their background where the terminal erases in colour, runs of one
// glyph repeated, the shortest cursor motion, only the SGR codes that change. A blank whose
// foreground alone differs (or its blink, where blink does not light the background) looks
// the same and is left alone.
class Renderer {
 public:
  explicit Renderer(TerminalFeatures features) : features_(features) {}

  // What to write before the first frame, and again after the terminal was handed to another
  // program: the cursor hidden, no autowrap (a glyph in column 80 must not move the cursor
  // on).
  std::string begin();
  // The bytes that make the glass show `screen`.
  std::string frame(const Screen& screen);
  // The next frame repaints every cell: the glass is no longer what was written.
  void invalidate();
  // What to write at the end: the last screen stays, the cursor goes below it and is shown,
  // the colours and autowrap are as the shell expects them.
  std::string end() const;
  // A notice for a terminal too small for the screen, in place of frames until it grows.
  std::string tooSmall(int columns, int rows);

  const TerminalFeatures& features() const { return features_; }
  // What the terminal answered to RepeatProbe().
  void learnRepeat(const RepeatAnswer& answer) { answer.applyTo(features_); }

 private:
  // What the terminal shows and where it stands, as far as the bytes written so far tell.
  struct Glass {
    std::array<Cell, kScreenRows * kScreenColumns> cells{};
    std::bitset<kScreenRows * kScreenColumns> known;
    int row = 0;  // the terminal's cursor; 0 when unknown
    int column = 0;
    int rendition = -1;  // kUnknownRendition, kDefaultRendition or an attribute
    std::optional<bool> cursorShown;
  };
  class Painter;

  TerminalFeatures features_;
  Glass glass_;
};

}  // namespace vox
