#pragma once

// The floor: the fewest bytes any encoder could send to take a terminal from one screen to the
// next with the operations that terminal has, as the benchmark counts them. It is worked out
// exactly, by dynamic programming, over these operations at their shortest:
// - glyphs written (UTF-8), each cell's own or, to get past it, an unchanged one again;
// - REP of the glyph just written, any count, where the terminal repeats such glyphs;
// - ECH of any count and EL, where the terminal erases in the current background, also over
//   one run of up to three other cells, written again right after the erase;
// - SGR changes at their shortest: the changes alone, or a reset (an empty parameter) and the
//   whole rendition; bold for bright foregrounds on eight-colour terminals;
// - cursor motion at its shortest: CUP with its parameters left out where they are 1, CR, LF,
//   BS, reverse index, CUU/CUD/CUF/CUB, and CHA/HPA and VPA where the terminal has them;
// - before the rows, at most one of: the whole screen erased (ED) in any pen, or one block of
//   rows moved up or down by deleting and inserting lines or by scrolling a region (DECSTBM
//   with IL/DL, or LF and reverse index at its margins);
// - the rows painted from the top down, each in one sweep from left to right; or, where a
//   narrow stripe of one colour runs down several rows (a window's shadow, found as
//   NarrowStripe finds it), twice: every other cell so first, then the stripe's, each sweep at
//   its fewest, the second from where the first left the cursor and the pen. The second sweep
//   paints every cell of the stripe: an encoder whose first sweep writes some of them in
//   passing, where the stripe does not end its row, can go below the floor by what the
//   second sweep then leaves out.
// It leaves out the cursor: where the frame leaves it and whether it is shown. Tab stops are not
// among the operations (they are the user's to set), nor insertion or deletion of characters.
// The cursor's place and the pen at the start of a frame are where the floor's own way of
// painting the frame before left them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/screen/screen.hpp"
#include "console/terminal/tty/terminal_features.hpp"

namespace voxbench {

// What an encoder may rely on a terminal for.
struct FloorTerminal {
  bool backgroundErase = false;
  bool eraseChars = false;
  bool repeat = false;      // REP of a one-byte glyph
  bool repeatWide = false;  // REP of any glyph
  bool absoluteColumnRow = false;
  bool insertDeleteLines = false;
  bool scrollRegion = false;
  bool eightColors = false;
  bool blinkShowsOnBlanks = false;
};

FloorTerminal FloorTerminalFor(const vox::TerminalFeatures& features);

inline constexpr int kFloorUnknownPen = -1;
inline constexpr int kFloorDefaultPen = -2;

class ByteFloor {
 public:
  ByteFloor(FloorTerminal terminal, int columns, int rows);

  // The terminal as far as the bytes so far tell: cells row by row, the cursor (row 0 when
  // unknown, column 0 when unknown), the pen (an attribute, or one of the two above).
  struct Glass {
    std::vector<vox::Cell> cells;
    std::vector<bool> known;
    int row = 0, column = 0;
    int pen = kFloorUnknownPen;
  };
  // A terminal nothing is known of.
  Glass unknown() const;

  // The floor for taking `glass` to `frame` (cells row by row); `glass` then shows the frame,
  // with the cursor and the pen where the cheapest way left them.
  std::size_t step(Glass& glass, const std::vector<vox::Cell>& frame) const;

  // The parts, for tests: the shortest SGR from a pen to an attribute, the shortest motion.
  int sgr(int from, std::uint8_t to) const;
  int motion(int fromRow, int fromColumn, int row, int column) const;

 private:
  struct Outcome;
  // `later`: cells left for a second sweep (none where empty).
  Outcome paintRows(const Glass& glass, const std::vector<vox::Cell>& frame,
                    const std::vector<bool>& later = {}) const;
  bool looksSame(const vox::Cell& a, const vox::Cell& b) const;
  int vertical(int fromRow, int row) const;

  FloorTerminal terminal_;
  int columns_, rows_;
};

}  // namespace voxbench
