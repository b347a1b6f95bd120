#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "console/terminal/tty/glass.hpp"
#include "console/terminal/tty/row_solver.hpp"

namespace vox {

// One step of a plan, carried out by a GlassWriter.
struct PaintStep {
  enum class Kind : std::uint8_t {
    kMove,
    kPen,
    kWrite,
    kIsland,  // a cell written again after an erase, in the colours after the pen
    kRepeat,
    kEraseChars,
    kEraseLine
  };
  Kind kind;
  std::uint8_t row = 0, column = 0;  // kMove: where to; kWrite: the cell
  std::uint8_t attr = 0;             // kPen, kWrite: the pen
  bool lineDrawing = false;
  std::uint8_t count = 0;  // kRepeat, kEraseChars
};

struct PaintPlan {
  int cost = 0;  // the bytes the steps write
  std::vector<PaintStep> steps;
  // The bytes each row costs, the move into it included (index 1-25).
  std::array<int, kScreenRows + 1> rowCost{};
};

// Finds the fewest bytes that make the glass show a screen, row by row from the top: for
// every row with changes, the cheapest mix of glyphs written (unchanged ones too, where
// that is cheaper than a move), runs repeated with REP, runs of blanks erased in colour with
// ECH or to the line's end with EL, SGR changes and cursor moves, found exactly by dynamic
// programming over the cursor's column and the pen, carried from row to row. The cursor
// ends where the screen has it when it is shown.
class PaintPlanner {
 public:
  PaintPlanner(const PaintRules& rules, PaintCosts& costs) : rules_(rules), costs_(costs) {}
  // Rows outside `rows` are known to show the screen already. With `later`, those cells are
  // left for a second sweep and the cursor where the plan ends: that sweep places it.
  PaintPlan plan(const Glass& glass, const Screen& screen,
                 std::bitset<kScreenRows> rows = std::bitset<kScreenRows>().set(),
                 const row_plan::LaterCells* later = nullptr);

 private:
  const PaintRules& rules_;
  PaintCosts& costs_;
};

// Carries out `plan` for `screen`.
void CarryOut(const PaintPlan& plan, const Screen& screen, GlassWriter& writer);

}  // namespace vox
