#pragma once

#include <optional>
#include <string>

#include "console/screen.hpp"

namespace vox {

// Turns console frames into the bytes that show them on an ANSI terminal, writing only what
// differs from what the terminal already shows.
class Renderer {
 public:
  struct Options {
    // Terminals known for eight colours get the bright foregrounds as bold.
    bool eightColors = false;
  };

  explicit Renderer(Options options) : options_(options) {}

  // What to write before the first frame: the cursor hidden, no autowrap (a glyph in column
  // 80 must not move the cursor on).
  static std::string begin();
  // The bytes that make the glass show `screen`.
  std::string frame(const Screen& screen);
  // The next frame repaints every cell: the glass is no longer what was written.
  void invalidate();
  // What to write at the end: the last screen stays, the cursor goes below it and is shown,
  // the colours and autowrap are as the shell expects them.
  std::string end() const;
  // A notice for a terminal too small for the screen, in place of frames until it grows.
  std::string tooSmall(int columns, int rows);

 private:
  void moveTo(std::string& out, int row, int column);
  void setAttribute(std::string& out, std::uint8_t attr);
  void putCell(std::string& out, int row, int column, const Cell& cell);

  Options options_;
  std::optional<Screen> shown_;  // what the glass shows; nothing when unknown
  int hostRow_ = 0;              // where the terminal's cursor is; 0 when unknown
  int hostColumn_ = 0;
  std::optional<std::uint8_t> sgr_;  // the attribute the terminal writes in; nothing: unknown
  std::optional<bool> cursorShown_;
};

}  // namespace vox
