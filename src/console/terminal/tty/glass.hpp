#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/screen/screen.hpp"
#include "console/terminal/tty/motion_cost.hpp"
#include "console/terminal/tty/output_charset.hpp"
#include "console/terminal/tty/terminal_features.hpp"
#include "console/terminal/tty/terminal_sequences.hpp"

namespace vox {

inline constexpr int kScreenCells = kScreenRows * kScreenColumns;

inline int CellIndex(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }

// Blanks are the cells whose glyph shows nothing: only their background (and, where blink
// lights it, their blink) can be seen.
inline bool IsBlankGlyph(std::uint8_t ch) { return ch == 0 || ch == ' '; }

// What the renderer knows of a terminal while it paints, and the rule of when two cells look
// the same on it.
struct PaintRules {
  TerminalFeatures features;
  GlyphTable glyphs;
  // The terminal's window is the screen, no larger: erasing to a line's end, a whole screen
  // or inserted lines in colour stays on the screen. In a larger window those colour the
  // margins, so only ECH erases in colour there.
  bool exactWindow = true;

  bool eraseLineInColour() const { return features.backgroundErase && exactWindow; }
  bool eraseCharsInColour() const { return features.backgroundErase && features.eraseChars; }
  // What of an attribute shows on a blank.
  std::uint8_t blankMask() const { return features.blinkShowsOnBlanks ? 0xF0 : 0x70; }
  bool sameBlank(std::uint8_t a, std::uint8_t b) const { return ((a ^ b) & blankMask()) == 0; }
  bool looksSame(const Cell& a, const Cell& b) const {
    const bool blankA = IsBlankGlyph(a.ch);
    if (blankA != IsBlankGlyph(b.ch)) return false;
    return blankA ? sameBlank(a.attr, b.attr) : a == b;
  }
  // The attribute to write a cell in after `rendition`: a blank keeps what of the rendition
  // does not show on it, so that the SGR changes as little as it can.
  std::uint8_t attributeAfter(int rendition, const Cell& cell) const {
    if (rendition < 0 || !IsBlankGlyph(cell.ch)) return cell.attr;
    return static_cast<std::uint8_t>((rendition & ~blankMask()) | (cell.attr & blankMask()));
  }
};

// What the terminal shows and where it stands, as far as the bytes written so far tell.
struct Glass {
  std::array<Cell, kScreenCells> cells{};
  std::bitset<kScreenCells> known;
  int row = 0;                        // the terminal's cursor; 0 when unknown
  int column = 0;                     // 0 when unknown, though the row may be known
  int rendition = kUnknownRendition;  // kUnknownRendition, kDefaultRendition or an attribute
  bool lineDrawing = false;           // the line-drawing set is shifted in
  std::optional<bool> cursorShown;

  const Cell& at(int row, int column) const { return cells[CellIndex(row, column)]; }
  bool knows(int row, int column) const { return known[CellIndex(row, column)]; }
};

// Writes to the terminal through its output bytes, keeping the Glass in step with every byte.
class GlassWriter {
 public:
  GlassWriter(const PaintRules& rules, Glass& glass, std::string& out)
      : rules_(rules), glass_(glass), out_(out) {}

  // The colours of what follows, and the set its glyphs come from.
  void pen(std::uint8_t attr, bool lineDrawing);
  // The terminal's own colours.
  void defaultPen();
  void moveTo(int row, int column);
  // Writes a cell at the cursor with the current pen.
  void write(const Cell& cell);
  // Repeats the glyph just written `count` times (REP).
  void repeat(int count);
  void eraseChars(int count);
  void eraseLine();
  void eraseScreen();
  // The rows from `top` to `bottom` as a scrolling region (DECSTBM); the whole screen for 0.
  // The cursor goes home.
  void scrollRegion(int top, int bottom);
  // Inserts or deletes `count` lines at the cursor's row, down to the region's bottom.
  void insertLines(int count);
  void deleteLines(int count);
  // Line feed at the region's bottom, reverse index at its top: the region scrolls.
  void scrollUpAtBottom();
  void scrollDownAtTop();
  void showCursor(bool shown);

  const Glass& glass() const { return glass_; }
  const PaintRules& rules() const { return rules_; }

 private:
  // The rows from `top` to `bottom` move down by `count` (up when negative); the rows they
  // leave are erased.
  void shiftRows(int top, int bottom, int count);
  Cell erased() const { return Cell{' ', static_cast<std::uint8_t>(glass_.rendition)}; }
  bool erasesInColour() const { return rules_.features.backgroundErase && glass_.rendition >= 0; }

  const PaintRules& rules_;
  Glass& glass_;
  std::string& out_;
  int regionTop_ = 1, regionBottom_ = kScreenRows;
};

// The byte counts the planner weighs: SGR changes between any two renditions, kept once
// worked out, and cursor motion along a row.
class PaintCosts {
 public:
  explicit PaintCosts(const PaintRules& rules) : rules_(rules) {}
  int sgr(int from, std::uint8_t to) {
    auto& row = sgr_[static_cast<std::size_t>(from + 2)];
    if (!row) {
      row = std::make_unique<std::array<std::uint8_t, 256>>();
      row->fill(0xFF);
    }
    std::uint8_t& cost = (*row)[to];
    if (cost == 0xFF) cost = sgrOf(from, to);
    return cost;
  }
  // From column `from` to `to` on one row; `from` 0 when the column is unknown.
  int along(int from, int to) const {
    return AlongSize(from, to, rules_.features.absoluteColumnRow);
  }

 private:
  std::uint8_t sgrOf(int from, std::uint8_t to) const;

  const PaintRules& rules_;
  // Worked out as they are first needed: a frame needs few of them.
  std::array<std::unique_ptr<std::array<std::uint8_t, 256>>, 258> sgr_;
};

}  // namespace vox
