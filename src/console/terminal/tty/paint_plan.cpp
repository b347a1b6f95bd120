/*
 * Works out the fewest bytes that bring the glass to a screen, as a list of steps, and then
 * carries those steps out. PaintPlanner::plan goes down the rows it is given, solving each changed
 * row with SolveRow from the exits of the row before. Where a row's cells and its ways in match a
 * row solved earlier, it reuses that solution instead. It then takes the cheapest last exit,
 * adding the cursor's move when the cursor is shown, and follows the back links up through every
 * row. Steps are pushed in reverse and the list is reversed once at the end, after which CarryOut
 * feeds them in order to a GlassWriter.
 */
#include "console/terminal/tty/paint_plan.hpp"

#include <algorithm>
#include <array>

#include "console/terminal/tty/row_solver.hpp"

namespace vox {
namespace {

using namespace row_plan;

// The steps of an erase over an island, in reverse: the island's cells written again, the move
// to it, the erase (EL for a count of 0).
void IslandSteps(PaintPlan& plan, std::uint8_t row, std::uint8_t count, std::uint8_t from,
                 std::uint8_t to) {
  // The steps are built forward and appended reversed, because plan() collects all steps
  // backwards. After its final reversal the order is erase, move to `from`, then cells `from` to
  // `to`; for example, from 3 to 5 gives erase, move to 3, islands 3, 4 and 5.
  std::vector<PaintStep> forward;
  forward.push_back(count == 0 ? PaintStep{PaintStep::Kind::kEraseLine}
                               : PaintStep{PaintStep::Kind::kEraseChars, 0, 0, 0, false, count});
  forward.push_back(PaintStep{PaintStep::Kind::kMove, row, from});
  // The bound is inclusive, and a `from` past `to` adds no island cells.
  for (int i = from; i <= to; ++i) {
    forward.push_back(PaintStep{PaintStep::Kind::kIsland, row, static_cast<std::uint8_t>(i)});
  }
  plan.steps.insert(plan.steps.end(), forward.rbegin(), forward.rend());
}

}  // namespace

PaintPlan PaintPlanner::plan(const Glass& glass, const Screen& screen,
                             std::bitset<kScreenRows> rows, const LaterCells* later) {
  // The works hold one solved row each, top down. The exits start as one way out: where the
  // glass's cursor is, in its current pen.
  std::vector<RowWork> works;
  std::vector<Exit> exits = {
      Exit{glass.row, glass.column, PenCode(glass.rendition, glass.lineDrawing), 0, -1}};
  // A row like one solved before, entered alike, is solved alike: screens repeat rows (the
  // backdrop, the inside of a frame), and what a row costs depends on its row only through
  // the moves into it, which depend on how far they come and on the digits of its number.
  struct Solved {
    std::vector<std::uint32_t> key;
    std::size_t work;
    int base;  // the cheapest way in
  };
  std::vector<Solved> solved;
  std::vector<std::uint32_t> key;
  for (int row = 1; row <= kScreenRows; ++row) {
    // A skipped row leaves the exits as they were, so the next painted row is entered from the
    // last painted one.
    if (!rows[static_cast<std::size_t>(row - 1)]) continue;
    if (RowShows(rules_, glass, screen, row, later)) continue;
    // Exit costs go into the key relative to this base. A row reached at a higher total cost can
    // still match an earlier one when the differences between its entries are the same.
    int base = kInfinite;
    for (const Exit& exit : exits) base = std::min(base, exit.cost);
    key.clear();
    // A move's bytes depend on how many digits the row number has: 1 for rows 1-9, 2 for rows 10
    // and up.
    key.push_back(row < 10 ? 1 : 2);
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& shown = glass.at(row, c);
      const Cell& wanted = screen.at(row, c);
      const bool left = later && later->test(static_cast<std::size_t>(CellIndex(row, c)));
      // Each cell adds two words to the key: what is shown and what is wanted. The known and later
      // flags sit in bits above the character and attribute of the shown cell.
      key.push_back((glass.knows(row, c) ? 0x10000u : 0u) | (left ? 0x20000u : 0u) |
                    (std::uint32_t{shown.ch} << 8) | shown.attr);
      key.push_back((std::uint32_t{wanted.ch} << 8) | wanted.attr);
    }
    for (const Exit& exit : exits) {
      // An exit three rows above gives 3. An exit with no row on the glass (0 or less) gives
      // 0xFFFF, a value no real distance reaches.
      key.push_back(static_cast<std::uint32_t>(exit.row <= 0 ? 0xFFFF : row - exit.row));
      key.push_back(static_cast<std::uint32_t>(exit.column));
      key.push_back(static_cast<std::uint32_t>(exit.pen));
      key.push_back(static_cast<std::uint32_t>(exit.cost - base));
    }
    // The search is linear over every row solved so far, and only an exactly equal key matches.
    const auto same = std::find_if(solved.begin(), solved.end(),
                                   [&key](const Solved& earlier) { return earlier.key == key; });
    if (same != solved.end()) {
      // The earlier work is copied and moved by the change in base. For example, a base of 10 then
      // and 25 now turns an exit cost of 12 into 27, and the exits are relabelled to this row.
      RowWork work = works[same->work];
      const int shift = base - same->base;
      for (Exit& exit : work.exits) {
        exit.cost += shift;
        exit.row = row;
      }
      work.row = row;
      works.push_back(std::move(work));
    } else {
      solved.push_back({key, works.size(), base});
      works.push_back(SolveRow(rules_, costs_, glass, screen, row, exits, later));
    }
    // This row's exits are the ways into the next row solved.
    exits = works.back().exits;
  }
  // The cursor where the screen has it, when it is shown.
  const bool cursor = screen.cursorVisible() && !later;
  int bestCost = kInfinite;
  std::size_t best = 0;
  for (std::size_t e = 0; e < exits.size(); ++e) {
    int cost = exits[e].cost;
    if (cursor) {
      cost += static_cast<int>(CursorMotion(exits[e].row, exits[e].column, screen.cursorRow(),
                                            screen.hostCursorColumn(),
                                            rules_.features.absoluteColumnRow)
                                   .size());
    }
    // The comparison is strict, so on equal costs the earliest exit is kept.
    if (cost < bestCost) {
      bestCost = cost;
      best = e;
    }
  }

  PaintPlan plan;
  plan.cost = bestCost;
  if (cursor) {
    // The cursor's move is pushed first, so after the reversal it comes last.
    plan.steps.push_back(PaintStep{PaintStep::Kind::kMove,
                                   static_cast<std::uint8_t>(screen.cursorRow()),
                                   static_cast<std::uint8_t>(screen.hostCursorColumn())});
  }
  // Back from the last row's exit to the start, the steps in reverse.
  Exit left = exits[best];
  // The rows are walked bottom up. `left` is the exit the current row was left by.
  for (auto work = works.rbegin(); work != works.rend(); ++work) {
    const int pens = work->penCount();
    const std::uint8_t row = static_cast<std::uint8_t>(work->row);
    const ExitBack& out = left.back;
    const int slot = left.slot;
    // Here this is the total cost up to the exit. Subtracting the entry's cost at kEntry leaves
    // the row's own cost, with its move in included.
    plan.rowCost[row] = left.cost;
    // What ended the row happened last, so it is pushed first.
    if (out.leave == Leave::kEraseLine) {
      plan.steps.push_back(PaintStep{PaintStep::Kind::kEraseLine});
    } else if (out.leave == Leave::kEraseChars) {
      plan.steps.push_back(PaintStep{PaintStep::Kind::kEraseChars, 0, 0, 0, false, out.count});
    }
    int column = out.column;
    // The back table is indexed by column and pen. With 3 pens, column 4 and pen 2, the index is
    // (4-1)*3+2 = 11.
    int pen = slot % pens;
    if (out.leave == Leave::kEraseIsland) {
      IslandSteps(plan, row, out.count, out.from, out.to);
      pen = out.pen;
    }
    for (;;) {
      const Back& how = work->back[static_cast<std::size_t>((column - 1) * pens + pen)];
      const int code = work->pens[static_cast<std::size_t>(pen)];
      switch (how.via) {
        case Via::kEntry:
          plan.steps.push_back(
              PaintStep{PaintStep::Kind::kMove, row, static_cast<std::uint8_t>(column)});
          break;
        case Via::kPen:
          plan.steps.push_back(PaintStep{PaintStep::Kind::kPen, 0, 0,
                                         static_cast<std::uint8_t>(PenAttr(code)),
                                         PenLineDrawing(code)});
          break;
        case Via::kSkip:
          plan.steps.push_back(
              PaintStep{PaintStep::Kind::kMove, row, static_cast<std::uint8_t>(column)});
          break;
        case Via::kEraseIsland:
          plan.steps.push_back(
              PaintStep{PaintStep::Kind::kMove, row, static_cast<std::uint8_t>(column)});
          IslandSteps(plan, row, how.count, how.from, how.to);
          break;
        case Via::kErase:
          plan.steps.push_back(
              PaintStep{PaintStep::Kind::kMove, row, static_cast<std::uint8_t>(column)});
          plan.steps.push_back(PaintStep{PaintStep::Kind::kEraseChars, 0, 0, 0, false, how.count});
          break;
        case Via::kRepeat:
          // REP is pushed before the write, so after the reversal the glyph is written first and
          // then repeated.
          plan.steps.push_back(PaintStep{PaintStep::Kind::kRepeat, 0, 0, 0, false, how.count});
          [[fallthrough]];
        case Via::kWrite:
          plan.steps.push_back(
              PaintStep{PaintStep::Kind::kWrite, row, static_cast<std::uint8_t>(how.column),
                        static_cast<std::uint8_t>(PenAttr(code)), PenLineDrawing(code)});
          break;
        case Via::kNone:
          break;
      }
      // A state no way reached has nowhere to lead back to: stop rather than wander.
      if (how.via == Via::kNone) break;
      // An entry ends the row. The walk continues from the exit of the row above that this entry
      // came from; the top row has none, so its cost stays as counted from the start.
      if (how.via == Via::kEntry) {
        if (work + 1 != works.rend()) {
          left = (work + 1)->exits[static_cast<std::size_t>(how.entry)];
          plan.rowCost[row] -= left.cost;
        }
        break;
      }
      column = how.column;
      pen = how.pen;
    }
  }
  // Every step was pushed backwards, so this single reversal gives the order they are carried out
  // in.
  std::reverse(plan.steps.begin(), plan.steps.end());
  return plan;
}

void CarryOut(const PaintPlan& plan, const Screen& screen, GlassWriter& writer) {
  for (const PaintStep& step : plan.steps) {
    switch (step.kind) {
      case PaintStep::Kind::kMove:
        writer.moveTo(step.row, step.column);
        break;
      case PaintStep::Kind::kPen:
        writer.pen(step.attr, step.lineDrawing);
        break;
      case PaintStep::Kind::kIsland: {
        // In the colours after the pen, as the planner counted them.
        const Cell& cell = screen.at(step.row, step.column);
        const GlyphBytes::Set set = writer.rules().glyphs[cell.ch].set;
        // Text glyphs need the line-drawing set off and line-drawing glyphs need it on. Any other
        // glyph keeps whatever set is shifted in, so no shift bytes are spent on it.
        const bool shift = set == GlyphBytes::Set::kText          ? false
                           : set == GlyphBytes::Set::kLineDrawing ? true
                                                                  : writer.glass().lineDrawing;
        writer.pen(writer.rules().attributeAfter(writer.glass().rendition, cell), shift);
        writer.write(cell);
        break;
      }
      case PaintStep::Kind::kWrite:
        // A write sets its pen first, then writes the screen's cell at the step's row and column.
        writer.pen(step.attr, step.lineDrawing);
        writer.write(screen.at(step.row, step.column));
        break;
      case PaintStep::Kind::kRepeat:
        writer.repeat(step.count);
        break;
      case PaintStep::Kind::kEraseChars:
        writer.eraseChars(step.count);
        break;
      case PaintStep::Kind::kEraseLine:
        writer.eraseLine();
        break;
    }
  }
}

}  // namespace vox
