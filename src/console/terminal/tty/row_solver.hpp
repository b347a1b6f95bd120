#pragma once

// One row of a frame planned by dynamic programming over the cursor's column and the pen; the
// rows are chained by PaintPlanner (paint_plan.hpp).
#include <bitset>
#include <cstdint>
#include <vector>

#include "console/terminal/tty/glass.hpp"

namespace vox::row_plan {

constexpr int kInfinite = 1 << 28;
// A change is never reached by writing again more unchanged cells than this: moving there
// costs at most this many bytes ("\x1b[25;80H").
constexpr int kReach = 8;
// What one way of leaving a row can save over another on the next row: with the same pen, a
// move at most (the longest is "\x1b[25;80H"); with another, also the longest SGR change
// and a shift of the line-drawing set.
constexpr int kSamePenSlack = 8;
constexpr int kExitSlack = 32;
constexpr int kColumnsPast = kScreenColumns + 1;  // the state after column 80 is written

// A pen is an SGR state (an attribute, or kUnknownRendition / kDefaultRendition) and whether
// the line-drawing set is shifted in.
constexpr int kPenCodes = (256 + 2) * 2;
inline int PenCode(int attr, bool lineDrawing) { return (attr + 2) * 2 + (lineDrawing ? 1 : 0); }
inline int PenAttr(int code) { return code / 2 - 2; }
inline bool PenLineDrawing(int code) { return (code & 1) != 0; }

inline int CountedCost(int count) {  // "\x1b[" count final, the count left out for 1
  return count == 1 ? 3 : count < 10 ? 4 : 5;
}

enum class Via : std::uint8_t { kNone, kEntry, kPen, kSkip, kErase, kEraseIsland, kWrite, kRepeat };
enum class Leave : std::uint8_t { kNone, kDone, kEraseLine, kEraseChars, kEraseIsland };

// The longest run of other cells an erase passes over, to write them again right after it.
constexpr int kIsland = 3;

// How a state was reached: kept small, as there is one for every column and pen of a row.
struct Back {
  std::uint16_t pen;    // the pen's index of the state before
  std::uint8_t column;  // its column, on this row
  Via via;
  std::uint8_t count;     // REP, ECH: the count; kEraseIsland: 0 for EL
  std::uint8_t from, to;  // kEraseIsland: the island written again
  std::uint16_t entry;    // kEntry: the exit of the row before
};

struct ExitBack {
  std::uint16_t pen;  // kEraseIsland: the pen before
  std::uint8_t column;
  Leave leave;
  std::uint8_t count;
  std::uint8_t from, to;
};

inline Back Reached(int column, int pen, Via via, int count = 0, int from = 0, int to = 0) {
  return Back{static_cast<std::uint16_t>(pen),
              static_cast<std::uint8_t>(column),
              via,
              static_cast<std::uint8_t>(count),
              static_cast<std::uint8_t>(from),
              static_cast<std::uint8_t>(to),
              0};
}

inline ExitBack Left(int column, int pen, Leave leave, int count = 0, int from = 0, int to = 0) {
  return ExitBack{static_cast<std::uint16_t>(pen),
                  static_cast<std::uint8_t>(column),
                  leave,
                  static_cast<std::uint8_t>(count),
                  static_cast<std::uint8_t>(from),
                  static_cast<std::uint8_t>(to)};
}

// A way of leaving a row: the cursor's place and pen, what it cost so far, and how the row
// was left.
struct Exit {
  int row, column, pen, cost;
  int slot;  // the state left from: its column and pen in the row's table; -1 for the start
  ExitBack back{};
};

struct RowWork {
  int row = 0;
  std::vector<int> pens;
  // How each state (column, pen) was reached, for the way back; only these and the exits are
  // kept once the row is solved, so that a frame's planning stays small.
  std::vector<Back> back;
  std::vector<Exit> exits;
  int penCount() const { return static_cast<int>(pens.size()); }
};

// Cells left for a later sweep: a row's plan need not paint them, though it may write them on
// its way past.
using LaterCells = std::bitset<kScreenCells>;

// Whether a row of the glass shows the screen's row already, the cells left for later aside.
bool RowShows(const PaintRules& rules, const Glass& glass, const Screen& screen, int row,
              const LaterCells* later = nullptr);

// The cheapest ways through a row with changes, from each of the ways the rows above were left.
RowWork SolveRow(const PaintRules& rules, PaintCosts& costs, const Glass& glass,
                 const Screen& screen, int row, const std::vector<Exit>& before,
                 const LaterCells* later = nullptr);

}  // namespace vox::row_plan
