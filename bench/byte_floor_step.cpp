// The floor's choice before the rows: nothing, the whole screen erased, or a block of rows moved.
#include <algorithm>
#include <map>

#include "byte_floor.hpp"
#include "byte_floor_parts.hpp"
#include "console/terminal/tty/narrow_stripe.hpp"

namespace voxbench {

using namespace floor_parts;

// Tries each prelude before the rows as an Option, holding its byte cost and the glass it leaves,
// then paints the rows after each and keeps the cheapest total; the first Option is no prelude at
// all.
std::size_t ByteFloor::step(Glass& glass, const std::vector<vox::Cell>& frame) const {
  const int W = columns_, H = rows_;
  struct Option {
    int prelude;
    Glass glass;
  };
  std::vector<Option> options = {{0, glass}};
  auto erasedCell = [&](int pen) { return vox::Cell{' ', static_cast<std::uint8_t>(pen)}; };
  const bool colourErase = terminal_.backgroundErase;

  // The whole screen erased, in the terminal's colours or in a pen of each blank look, with
  // the foregrounds that look's cells have or the current one.
  {
    // ED in the terminal's colours leaves blanks of an unseen pen, so every cell becomes unknown;
    // ESC [ m adds 3 bytes unless the pen is already the default.
    Option option{(glass.pen == kFloorDefaultPen ? 0 : 3) + 4, glass};  // ESC [ m, ESC [ 2 J
    option.glass.pen = kFloorDefaultPen;
    std::fill(option.glass.known.begin(), option.glass.known.end(), false);
    options.push_back(option);
  }
  const int mask = terminal_.blinkShowsOnBlanks ? 0xF0 : 0x70;
  // Groups the frame's attributes by the look they give a blank, each attribute listed once.
  std::map<int, std::vector<int>> penOfLook;
  for (const vox::Cell& cell : frame) {
    auto& list = penOfLook[cell.attr & mask];
    if (std::find(list.begin(), list.end(), cell.attr) == list.end()) list.push_back(cell.attr);
  }
  if (colourErase) {
    for (auto& [look, list] : penOfLook) {
      // Besides the frame's own attributes, this adds the look with the current pen's other bits,
      // which needs only the background part of an SGR.
      if (glass.pen >= 0) list.push_back(look | (glass.pen & ~mask & 0xFF));
      for (int pen : list) {
        Option option{sgr(glass.pen, static_cast<std::uint8_t>(pen)) + 4, glass};
        option.glass.pen = pen;
        // ED in a known pen leaves every cell a space in that pen, all of them known.
        std::fill(option.glass.cells.begin(), option.glass.cells.end(), erasedCell(pen));
        std::fill(option.glass.known.begin(), option.glass.known.end(), true);
        options.push_back(option);
      }
    }
  }

  // One block of rows moved.
  auto rowSame = [&](int i, int k) {
    for (int c = 1; c <= W; ++c) {
      const std::size_t from = static_cast<std::size_t>((k - 1) * W + c - 1);
      if (!glass.known[from] ||
          !looksSame(glass.cells[from], frame[static_cast<std::size_t>((i - 1) * W + c - 1)])) {
        return false;
      }
    }
    return true;
  };
  std::vector<std::vector<bool>> same(static_cast<std::size_t>(H + 1),
                                      std::vector<bool>(static_cast<std::size_t>(H + 1)));
  for (int i = 1; i <= H; ++i) {
    for (int k = 1; k <= H; ++k)
      same[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = rowSame(i, k);
  }
  // To a row, the column left as it is: the line operations do not care for it.
  auto toRow = [&](int fromRow, int row) {
    if (fromRow <= 0) return motion(0, 0, row, 1);
    if (fromRow == row) return 0;
    // Either a CUP to column 1 or vertical moves that keep the column.
    return std::min(motion(0, 0, row, 1), vertical(fromRow, row));
  };
  if (terminal_.insertDeleteLines || terminal_.scrollRegion) {
    // shift > 0 moves glass row i - shift down to frame row i. top runs over the rows whose source
    // is on screen, and each maximal run of matching rows is one candidate block.
    for (int shift = -(H - 1); shift <= H - 1; ++shift) {
      if (shift == 0) continue;
      const int n = std::abs(shift);
      for (int top = std::max(1, 1 + shift); top <= std::min(H, H + shift);) {
        if (!same[static_cast<std::size_t>(top)][static_cast<std::size_t>(top - shift)]) {
          ++top;
          continue;
        }
        int bottom = top;
        while (bottom + 1 <= std::min(H, H + shift) &&
               same[static_cast<std::size_t>(bottom + 1)]
                   [static_cast<std::size_t>(bottom + 1 - shift)]) {
          ++bottom;
        }
        // A block whose rows already match in place gains nothing from being moved.
        bool helps = false;
        for (int i = top; i <= bottom; ++i)
          helps = helps || !same[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)];
        const int movedTop = top, movedBottom = bottom;
        top = bottom + 1;
        if (!helps) continue;
        const bool down = shift > 0;
        // The region spans the block and the n rows it vacates: above it when moving down, below
        // it when moving up. Example: shift -2 with rows 5..10 matching gives a region of 5..12,
        // with rows 11..12 left.
        const int regionTop = down ? movedTop - n : movedTop;
        const int regionBottom = down ? movedBottom : movedBottom + n;
        // The pens to move in: the current one, and where erasing is in colour one for each
        // blank look of the rows it leaves.
        std::vector<int> movePens = {glass.pen};
        const int leftFrom = down ? regionTop : movedBottom + 1;
        for (int r = leftFrom; colourErase && r < leftFrom + n; ++r) {
          for (int c = 1; c <= W; ++c) {
            const vox::Cell& cell = frame[static_cast<std::size_t>((r - 1) * W + c - 1)];
            // Lines brought in are blank in the current background, so a pen made of each vacated
            // blank's look and the current pen's other bits (foreground 7 when unknown) would make
            // them right already.
            const int pen = (cell.attr & mask) | (glass.pen >= 0 ? glass.pen & ~mask & 0xFF : 7);
            if (Blank(cell.ch) &&
                std::find(movePens.begin(), movePens.end(), pen) == movePens.end()) {
              movePens.push_back(pen);
            }
          }
        }
        for (int pen : movePens) {
          const int penCost = pen == glass.pen ? 0 : sgr(glass.pen, static_cast<std::uint8_t>(pen));
          int best = kInfinite;
          int endRow = 0, endColumn = 0;
          auto offer = [&](int cost, int row, int column) {
            if (cost < best) {
              best = cost;
              endRow = row;
              endColumn = column;
            }
          };
          const int r0 = glass.row, c0 = glass.column;
          if (terminal_.insertDeleteLines) {
            // Down with IL/DL: first delete n lines ending at movedBottom so the rows below stay
            // put, then insert n at the region's top; the column afterwards is taken as unknown.
            if (down) {
              int cost = 0, at = r0;
              if (movedBottom < H) {
                cost += toRow(at, movedBottom - n + 1) + Counted(n);
                at = movedBottom - n + 1;
              }
              cost += toRow(at, regionTop) + Counted(n);
              offer(cost, regionTop, 0);
            } else {
              int cost = toRow(r0, movedTop) + Counted(n);
              int at = movedTop;
              if (regionBottom < H) {
                cost += toRow(at, movedBottom + 1) + Counted(n);
                at = movedBottom + 1;
              }
              offer(cost, at, 0);
            }
          }
          if (terminal_.scrollRegion) {
            // A full-screen region needs no DECSTBM. Otherwise setting it costs ESC [ top ; bottom
            // r, with top left out where it is 1, and resetting costs ESC [ r; the cursor is taken
            // to start and end at 1,1 in that case.
            const bool full = regionTop == 1 && regionBottom == H;
            const int set =
                full ? 0 : 3 + (regionTop == 1 ? 0 : Digits(regionTop)) + 1 + Digits(regionBottom);
            const int reset = full ? 0 : 3;
            const int start = full ? r0 : 1;
            // Inside the region, one IL or DL at its top does the move.
            if (terminal_.insertDeleteLines) {
              const int cost = set + toRow(start, regionTop) + Counted(n) + reset;
              offer(cost, full ? regionTop : 1, full ? 0 : 1);
            }
            // Or scroll at a margin: reverse index (2 bytes each) at the top to move down, LF at
            // the bottom to move up. The column is kept only where no motion was needed.
            const int edge = down ? regionTop : regionBottom;
            const int cost = set + toRow(start, edge) + (down ? 2 * n : n) + reset;
            offer(cost, full ? edge : 1, full ? (edge == r0 ? c0 : 0) : 1);
          }
          if (best >= kInfinite) continue;
          Option option{penCost + best, glass};
          Glass& moved = option.glass;
          moved.pen = pen;
          moved.row = endRow;
          moved.column = endColumn;
          // Source rows are read from this unmoved copy while moved is overwritten. Rows brought
          // in are spaces, known only where erasing is in colour and the pen is known.
          const Glass was = glass;
          for (int r = regionTop; r <= regionBottom; ++r) {
            const int source = r - shift;
            for (int c = 1; c <= W; ++c) {
              const std::size_t to = static_cast<std::size_t>((r - 1) * W + c - 1);
              if (source >= regionTop && source <= regionBottom) {
                const std::size_t from = static_cast<std::size_t>((source - 1) * W + c - 1);
                moved.cells[to] = was.cells[from];
                moved.known[to] = was.known[from];
              } else {
                moved.cells[to] = erasedCell(pen < 0 ? 0 : pen);
                moved.known[to] = colourErase && pen >= 0;
              }
            }
          }
          options.push_back(std::move(option));
        }
      }
    }
  }

  // A narrow stripe may be painted in a second sweep.
  std::vector<bool> stripe;
  // The stripe is looked for only on a screen of the standard size.
  if (W == vox::kScreenColumns && H == vox::kScreenRows) {
    if (const auto cells = vox::NarrowStripe(frame.data())) {
      stripe.resize(frame.size());
      for (std::size_t i = 0; i < frame.size(); ++i) stripe[i] = cells->test(i);
    }
  }
  int best = kInfinite;
  Outcome bestOutcome;
  for (const Option& option : options) {
    // A prelude that alone reaches or passes the best total cannot win.
    if (option.prelude >= best) continue;
    const Outcome outcome = paintRows(option.glass, frame);
    if (option.prelude + outcome.cost < best) {
      best = option.prelude + outcome.cost;
      bestOutcome = outcome;
    }
    if (stripe.empty()) continue;
    // Two sweeps: the first leaves out the stripe's cells, and then the glass shows every other
    // cell of the frame. The second sweep starts from the cursor and pen the first left, and its
    // outcome gives the final cursor and pen.
    const Outcome first = paintRows(option.glass, frame, stripe);
    if (option.prelude + first.cost >= best) continue;
    Glass between = option.glass;
    for (std::size_t i = 0; i < frame.size(); ++i) {
      if (stripe[i]) continue;
      between.cells[i] = frame[i];
      between.known[i] = true;
    }
    between.row = first.row;
    between.column = first.column;
    between.pen = first.pen;
    const Outcome second = paintRows(between, frame);
    if (option.prelude + first.cost + second.cost < best) {
      best = option.prelude + first.cost + second.cost;
      bestOutcome = second;
    }
  }
  // The glass now shows the whole frame, with the cursor and pen of the cheapest way.
  glass.cells = frame;
  std::fill(glass.known.begin(), glass.known.end(), true);
  glass.row = bestOutcome.row;
  glass.column = bestOutcome.column;
  glass.pen = bestOutcome.pen;
  return static_cast<std::size_t>(best);
}

}  // namespace voxbench
