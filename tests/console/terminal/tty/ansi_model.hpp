#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen/screen.hpp"

namespace vox::test {

// What one kind of terminal does with the sequences that differ between kinds. A sequence the
// terminal does not know is noted as a fault instead of being carried out, except REP, which
// such a terminal ignores.
struct TerminalRules {
  const char* name = "xterm";
  bool backgroundErase = true;      // erased cells take the current background (bce)
  bool eraseTakesBlink = false;     // ... and the current blink (the Linux console)
  bool blinkShowsOnBlanks = false;  // blink lights the background (the Linux console)
  bool eraseChars = true;           // ECH
  bool repeat = true;               // REP
  bool repeatWide = false;          // REP after a glyph of more than one byte
  bool absoluteColumnRow = true;    // CHA (and HPA) and VPA
  bool brightColors = true;         // SGR 90-97 and 100-107
  bool lineDrawingInG1 = false;     // G1 holds the line-drawing set from the start (Linux)
  bool lineDrawingBlock = false;    // the set has arrows and a block (Linux, tmux, screen)
  bool linuxPalette = false;        // OSC P and OSC R set the palette, without a terminator
  bool latin1 = false;              // bytes are ISO 8859-1 characters, not UTF-8
};

// A model of an ANSI terminal, enough to read back what a renderer or a curses library
// writes: cursor motion absolute and relative, erasing, insertion and deletion, scrolling
// regions, repetition, SGR colours, insert mode, autowrap, cursor visibility, UTF-8 glyphs.
class AnsiModel {
 public:
  struct Cell {
    char32_t glyph = U' ';
    int fg = -1;  // ANSI colour number 0-15; -1 the terminal's default
    int bg = -1;
    bool blink = false;
  };

  AnsiModel(int columns, int rows, TerminalRules rules = {});

  void feed(std::string_view bytes);

  const Cell& at(int row, int column) const { return cells_[(row - 1) * columns_ + column - 1]; }
  bool cursorVisible() const { return cursorVisible_; }
  // The colours the next glyph or erase takes: ANSI numbers, -1 for the terminal's own.
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  bool bold() const { return bold_; }
  int row() const { return row_; }
  int column() const { return column_; }
  const TerminalRules& rules() const { return rules_; }
  // Every sequence the terminal did not know, in the order met.
  const std::vector<std::string>& faults() const { return faults_; }
  // The answers to the cursor position reports asked for so far, as the terminal sends them.
  std::string takeAnswers() { return std::exchange(answers_, std::string()); }
  // Everything that decides what later bytes do and show, as one string: two models with the
  // same snapshot are the same terminal.
  std::string snapshot() const;
  // The sixteen colours as set by OSC 4 (or the Linux console's OSC P): -1 where the
  // terminal's own is in place.
  const std::array<long, 16>& palette() const { return palette_; }
  // Whether synchronized output (mode 2026) is set, and how often it was set.
  bool synchronizing() const { return synchronizing_; }

 private:
  Cell& cellAt(int row, int column) { return cells_[(row - 1) * columns_ + column - 1]; }
  Cell blank() const;
  void control(char c);
  void put(char32_t glyph);
  void lineFeed();
  void reverseLineFeed();
  void scrollUp(int top, int bottom, int count);
  void scrollDown(int top, int bottom, int count);
  void eraseCells(int row, int from, int to);
  std::size_t escape(std::string_view bytes, std::size_t at);
  void csi(char final, const std::string& params, char prefix);
  void sgr(const std::vector<int>& values);
  void osc(const std::string& text);
  void moveTo(int row, int column);
  void fault(std::string what) { faults_.push_back(std::move(what)); }

  int columns_, rows_;
  TerminalRules rules_;
  std::vector<Cell> cells_;
  int row_ = 1, column_ = 1;
  bool wrapNext_ = false;  // a glyph written in the last column waits to wrap
  int top_ = 1, bottom_;   // the scrolling region
  int fg_ = -1, bg_ = -1;
  bool bold_ = false, blink_ = false;
  bool cursorVisible_ = true, autowrap_ = true, insert_ = false;
  bool g0Graphics_ = false;  // G0 holds the DEC line-drawing set
  bool g1Graphics_ = false;  // G1 does
  bool shiftOut_ = false;    // SO: G1 is in use
  std::array<long, 16> palette_;
  bool synchronizing_ = false;
  char32_t lastGlyph_ = 0;  // what REP repeats
  int savedRow_ = 1, savedColumn_ = 1;
  std::vector<std::string> faults_;
  std::string pending_;  // the start of a sequence that the next bytes complete
  std::string answers_;
};

// Where the model does not show the console's cells as a person sees them (the glyph and
// the background; the foreground and blink of what is not blank; the blink of a blank where
// it lights the background), described; nothing when every cell looks right.
std::optional<std::string> DifferenceFrom(const AnsiModel& model, const Screen& screen);

}  // namespace vox::test
