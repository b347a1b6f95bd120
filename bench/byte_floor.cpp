#include "byte_floor.hpp"

#include <algorithm>
#include <map>

#include "console/screen/cp437.hpp"

namespace voxbench {
namespace {

constexpr int kInfinite = 1 << 28;
// The longest run of other cells an erase passes over, to write them again after it.
constexpr int kIsland = 3;

int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }
// CSI, a count left out where it is 1, the final byte.
int Counted(int n) { return n == 1 ? 3 : 3 + Digits(n); }

bool Blank(std::uint8_t ch) { return ch == 0 || ch == ' '; }

int GlyphSize(std::uint8_t ch) {
  const char32_t u = vox::Cp437ToUnicode(ch);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
}

// The parameters of an SGR sequence: how many, and their digits.
struct Codes {
  int count = 0, digits = 0;
  void add(int code) {
    ++count;
    digits += Digits(code);
  }
  // ESC [ codes separated by ; m
  int plain() const { return count == 0 ? 0 : 3 + digits + count - 1; }
  // ESC [ ; codes m: the empty first parameter resets.
  int afterReset() const { return 3 + digits + count; }
};

struct Rendition {
  int fore, back;
  bool blink;
  explicit Rendition(int attr)
      : fore(attr & 15), back((attr >> 4) & 7), blink((attr & 0x80) != 0) {}
};

Codes Whole(const Rendition& to, bool eight) {
  Codes codes;
  if (eight && to.fore >= 8) codes.add(1);
  codes.add((to.fore >= 8 && !eight ? 90 : 30) + (to.fore & 7));
  codes.add(40 + to.back);
  if (to.blink) codes.add(5);
  return codes;
}

}  // namespace

FloorTerminal FloorTerminalFor(const vox::TerminalFeatures& f) {
  FloorTerminal t;
  t.backgroundErase = f.backgroundErase;
  t.eraseChars = f.eraseChars;
  t.repeat = f.repeatChar;
  t.repeatWide = f.repeatChar && f.repeatWide;
  t.absoluteColumnRow = f.absoluteColumnRow;
  t.insertDeleteLines = f.insertDeleteLines;
  t.scrollRegion = f.scrollRegion;
  t.eightColors = f.eightColors;
  t.blinkShowsOnBlanks = f.blinkShowsOnBlanks;
  return t;
}

ByteFloor::ByteFloor(FloorTerminal terminal, int columns, int rows)
    : terminal_(terminal), columns_(columns), rows_(rows) {}

ByteFloor::Glass ByteFloor::unknown() const {
  Glass glass;
  glass.cells.assign(static_cast<std::size_t>(columns_ * rows_), vox::Cell{});
  glass.known.assign(glass.cells.size(), false);
  return glass;
}

int ByteFloor::sgr(int from, std::uint8_t to) const {
  const Rendition want(to);
  const bool eight = terminal_.eightColors;
  const Codes whole = Whole(want, eight);
  if (from == kFloorUnknownPen) return whole.afterReset();
  if (from == kFloorDefaultPen) return whole.plain();
  if (from == to) return 0;
  const Rendition was(from);
  Codes changes;
  if (eight) {
    if ((was.fore >= 8) != (want.fore >= 8)) changes.add(want.fore >= 8 ? 1 : 22);
    if ((was.fore & 7) != (want.fore & 7)) changes.add(30 + (want.fore & 7));
  } else if (was.fore != want.fore) {
    changes.add((want.fore >= 8 ? 90 : 30) + (want.fore & 7));
  }
  if (was.back != want.back) changes.add(40 + want.back);
  if (was.blink != want.blink) changes.add(want.blink ? 5 : 25);
  return std::min(changes.plain(), whole.afterReset());
}

int ByteFloor::motion(int fromRow, int fromColumn, int row, int column) const {
  auto cup = [](int r, int c) {
    if (r == 1 && c == 1) return 3;
    return 3 + (r != 1 ? Digits(r) : 0) + (c != 1 ? 1 + Digits(c) : 0);
  };
  const bool absolute = terminal_.absoluteColumnRow;
  auto horizontal = [&](int from, int to) {
    if (from == to) return 0;
    int best = to == 1 ? 1 : 1 + Counted(to - 1);  // CR, then forward
    if (absolute) best = std::min(best, Counted(to));
    if (from > 0) {
      if (to > from) best = std::min(best, Counted(to - from));
      if (to < from) best = std::min({best, from - to, Counted(from - to)});
    }
    return best;
  };
  if (fromRow <= 0) return cup(row, column);
  return std::min(cup(row, column), vertical(fromRow, row) + horizontal(fromColumn, column));
}

int ByteFloor::vertical(int from, int to) const {
  if (from == to) return 0;
  int best = from < to ? std::min(to - from, Counted(to - from))
                       : std::min(2 * (from - to), Counted(from - to));
  if (terminal_.absoluteColumnRow) best = std::min(best, Counted(to));
  return best;
}

bool ByteFloor::looksSame(const vox::Cell& a, const vox::Cell& b) const {
  if (Blank(a.ch) != Blank(b.ch)) return false;
  if (!Blank(a.ch)) return a == b;
  const int mask = terminal_.blinkShowsOnBlanks ? 0xF0 : 0x70;
  return ((a.attr ^ b.attr) & mask) == 0;
}

struct ByteFloor::Outcome {
  int cost = 0;
  int row = 0, column = 0, pen = kFloorUnknownPen;
};

ByteFloor::Outcome ByteFloor::paintRows(const Glass& glass,
                                        const std::vector<vox::Cell>& frame) const {
  const int W = columns_;
  const int mask = terminal_.blinkShowsOnBlanks ? 0xF0 : 0x70;
  // Exact bounds for dropping a way out of a row: another with the same pen cheaper by more
  // than the longest motion, or any other cheaper by more than that and the longest SGR.
  const int longestMotion = motion(0, 0, rows_, columns_);
  int longestSgr = 0;
  for (int attr = 0; attr < 256; ++attr) {
    longestSgr = std::max(longestSgr, sgr(kFloorUnknownPen, static_cast<std::uint8_t>(attr)));
  }
  const int reach = longestMotion;

  struct Exit {
    int row, column, pen, cost;
  };
  std::vector<Exit> exits = {{glass.row, glass.column, glass.pen, 0}};
  for (int row = 1; row <= rows_; ++row) {
    auto target = [&](int c) -> const vox::Cell& {
      return frame[static_cast<std::size_t>((row - 1) * W + c - 1)];
    };
    std::vector<bool> dirty(static_cast<std::size_t>(W + 2), false);
    std::vector<int> nextDirty(static_cast<std::size_t>(W + 2), W + 1);
    for (int c = 1; c <= W; ++c) {
      const std::size_t at = static_cast<std::size_t>((row - 1) * W + c - 1);
      dirty[static_cast<std::size_t>(c)] =
          !glass.known[at] || !looksSame(glass.cells[at], target(c));
    }
    for (int c = W; c >= 1; --c) {
      nextDirty[static_cast<std::size_t>(c)] =
          dirty[static_cast<std::size_t>(c)] ? c : nextDirty[static_cast<std::size_t>(c + 1)];
    }
    const int first = nextDirty[1];
    if (first > W) continue;

    // The pens: those the row is entered with, its glyphs', and for its blanks every pen
    // that shows them with a foreground the row or the pens entered with use, blinking or not.
    std::vector<int> pens;
    auto addPen = [&pens](int pen) {
      if (std::find(pens.begin(), pens.end(), pen) == pens.end()) pens.push_back(pen);
    };
    std::vector<int> fores;
    for (const Exit& exit : exits) {
      addPen(exit.pen);
      if (exit.pen >= 0) fores.push_back(exit.pen & 15);
    }
    std::vector<int> looks;
    for (int c = 1; c <= W; ++c) {
      const vox::Cell& cell = target(c);
      if (Blank(cell.ch)) {
        looks.push_back(cell.attr & mask);
        addPen(cell.attr);
      } else {
        addPen(cell.attr);
        fores.push_back(cell.attr & 15);
      }
    }
    for (int look : looks) {
      for (int fore : fores) {
        addPen(look | fore);
        if (!terminal_.blinkShowsOnBlanks) addPen(look | fore | 0x80);
      }
      addPen(look | 7);
    }
    const int P = static_cast<int>(pens.size());
    auto slot = [P](int c, int p) { return static_cast<std::size_t>((c - 1) * P + p); };
    std::vector<int> dist(static_cast<std::size_t>((W + 1) * P), kInfinite);
    std::vector<int> out(static_cast<std::size_t>(W * P), kInfinite);
    auto relax = [&](int c, int p, int cost) {
      int& d = dist[slot(c, p)];
      d = std::min(d, cost);
    };
    auto leave = [&](int x, int p, int cost) {
      int& d = out[slot(x, p)];
      d = std::min(d, cost);
    };
    for (const Exit& exit : exits) {
      const int p = static_cast<int>(std::find(pens.begin(), pens.end(), exit.pen) - pens.begin());
      for (int c = std::max(1, first - reach); c <= first; ++c) {
        relax(c, p, exit.cost + motion(exit.row, exit.column, row, c));
      }
    }
    auto erasable = [&](int c, int pen) {
      return pen >= 0 && Blank(target(c).ch) && ((target(c).attr ^ pen) & mask) == 0;
    };
    for (int c = 1; c <= W + 1; ++c) {
      if (c <= W) {
        // A change of pen, writing nothing (one is always enough: a single SGR does what two
        // would).
        std::vector<int> before(dist.begin() + static_cast<long>(slot(c, 0)),
                                dist.begin() + static_cast<long>(slot(c, 0)) + P);
        for (int p = 0; p < P; ++p) {
          if (before[static_cast<std::size_t>(p)] >= kInfinite) continue;
          for (int q = 0; q < P; ++q) {
            if (pens[static_cast<std::size_t>(q)] < 0 || q == p) continue;
            relax(c, q,
                  before[static_cast<std::size_t>(p)] +
                      sgr(pens[static_cast<std::size_t>(p)],
                          static_cast<std::uint8_t>(pens[static_cast<std::size_t>(q)])));
          }
        }
      }
      for (int p = 0; p < P; ++p) {
        const int d = dist[slot(c, p)];
        if (d >= kInfinite) continue;
        const int pen = pens[static_cast<std::size_t>(p)];
        const int x = std::min(c, W);
        const int next = c > W ? W + 1 : nextDirty[static_cast<std::size_t>(c)];
        if (next > W) {
          leave(x, p, d);
          continue;
        }
        for (int q = std::max(c + 1, next - reach); q <= next; ++q) {
          relax(q, p, d + motion(row, c, row, q));
        }
        if (terminal_.backgroundErase && erasable(c, pen)) {
          int end = c;
          while (end + 1 <= W && erasable(end + 1, pen)) ++end;
          if (end == W) leave(c, p, d + 3);  // EL
          if (terminal_.eraseChars) {
            for (int k = 1; c + k - 1 <= end; ++k) {
              if (!dirty[static_cast<std::size_t>(c + k - 1)]) continue;
              const int cost = d + Counted(k);
              const int after = nextDirty[static_cast<std::size_t>(c + k)];
              if (after > W) {
                leave(c, p, cost);
                continue;
              }
              relax(c + k, p, cost + motion(row, c, row, c + k));
              for (int q = std::max(c + k + 1, after - reach); q <= after; ++q) {
                relax(q, p, cost + motion(row, c, row, q));
              }
            }
          }
        }
        if (terminal_.backgroundErase && pen >= 0) {
          // An erase that passes over one short run of other cells (an island), written again
          // right after it: the pen need not change back for the blanks beyond.
          int s = c;
          while (s <= W && erasable(s, pen)) ++s;
          int t = s;
          while (t + 1 <= W && !erasable(t + 1, pen) && t + 1 - s < kIsland) ++t;
          if (s <= W && (t == W || erasable(t + 1, pen))) {
            int stretchEnd = t;
            while (stretchEnd + 1 <= W && erasable(stretchEnd + 1, pen)) ++stretchEnd;
            int e = stretchEnd;
            while (e > t && !dirty[static_cast<std::size_t>(e)]) --e;
            if (e > t) {
              int island = 0, last = pen;
              for (int i = s; i <= t; ++i) {
                const vox::Cell& cell = target(i);
                island += sgr(last, cell.attr) + (Blank(cell.ch) ? 1 : GlyphSize(cell.ch));
                last = cell.attr;
              }
              const int lastPen =
                  static_cast<int>(std::find(pens.begin(), pens.end(), last) - pens.begin());
              const int cursor = std::min(t + 1, W);
              std::vector<int> erases;
              if (terminal_.eraseChars) erases.push_back(Counted(e - c + 1));
              if (stretchEnd == W) erases.push_back(3);  // EL
              for (int erase : erases) {
                const int cost = d + erase + motion(row, c, row, s) + island;
                const int after = nextDirty[static_cast<std::size_t>(e + 1)];
                if (after > W) {
                  leave(cursor, lastPen, cost);
                  continue;
                }
                for (int q = std::max(e + 1, after - reach); q <= after; ++q) {
                  relax(q, lastPen, cost + motion(row, cursor, row, q));
                }
              }
            }
          }
        }
        const vox::Cell& cell = target(c);
        const bool fits = Blank(cell.ch) ? erasable(c, pen) : pen == cell.attr;
        if (!fits) continue;
        const int size = Blank(cell.ch) ? 1 : GlyphSize(cell.ch);
        const int written = d + size;
        relax(c + 1, p, written);
        if (size == 1 ? terminal_.repeat : terminal_.repeatWide) {
          const vox::Cell shown{cell.ch, static_cast<std::uint8_t>(pen)};
          for (int m = 1; c + m <= W && looksSame(target(c + m), shown); ++m) {
            relax(c + 1 + m, p, written + Counted(m));
          }
        }
      }
    }
    int best = kInfinite;
    std::vector<int> penBest(static_cast<std::size_t>(P), kInfinite);
    for (int x = 1; x <= W; ++x) {
      for (int p = 0; p < P; ++p) {
        best = std::min(best, out[slot(x, p)]);
        penBest[static_cast<std::size_t>(p)] =
            std::min(penBest[static_cast<std::size_t>(p)], out[slot(x, p)]);
      }
    }
    exits.clear();
    for (int x = 1; x <= W; ++x) {
      for (int p = 0; p < P; ++p) {
        const int cost = out[slot(x, p)];
        if (cost >= kInfinite || cost > penBest[static_cast<std::size_t>(p)] + longestMotion ||
            cost > best + longestMotion + longestSgr) {
          continue;
        }
        exits.push_back({row, x, pens[static_cast<std::size_t>(p)], cost});
      }
    }
  }
  const auto cheapest = std::min_element(
      exits.begin(), exits.end(), [](const Exit& a, const Exit& b) { return a.cost < b.cost; });
  return {cheapest->cost, cheapest->row, cheapest->column, cheapest->pen};
}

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
    Option option{(glass.pen == kFloorDefaultPen ? 0 : 3) + 4, glass};  // ESC [ m, ESC [ 2 J
    option.glass.pen = kFloorDefaultPen;
    std::fill(option.glass.known.begin(), option.glass.known.end(), false);
    options.push_back(option);
  }
  const int mask = terminal_.blinkShowsOnBlanks ? 0xF0 : 0x70;
  std::map<int, std::vector<int>> penOfLook;
  for (const vox::Cell& cell : frame) {
    auto& list = penOfLook[cell.attr & mask];
    if (std::find(list.begin(), list.end(), cell.attr) == list.end()) list.push_back(cell.attr);
  }
  if (colourErase) {
    for (auto& [look, list] : penOfLook) {
      if (glass.pen >= 0) list.push_back(look | (glass.pen & ~mask & 0xFF));
      for (int pen : list) {
        Option option{sgr(glass.pen, static_cast<std::uint8_t>(pen)) + 4, glass};
        option.glass.pen = pen;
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
    return std::min(motion(0, 0, row, 1), vertical(fromRow, row));
  };
  if (terminal_.insertDeleteLines || terminal_.scrollRegion) {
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
        bool helps = false;
        for (int i = top; i <= bottom; ++i)
          helps = helps || !same[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)];
        const int movedTop = top, movedBottom = bottom;
        top = bottom + 1;
        if (!helps) continue;
        const bool down = shift > 0;
        const int regionTop = down ? movedTop - n : movedTop;
        const int regionBottom = down ? movedBottom : movedBottom + n;
        // The pens to move in: the current one, and where erasing is in colour one for each
        // blank look of the rows it leaves.
        std::vector<int> movePens = {glass.pen};
        const int leftFrom = down ? regionTop : movedBottom + 1;
        for (int r = leftFrom; colourErase && r < leftFrom + n; ++r) {
          for (int c = 1; c <= W; ++c) {
            const vox::Cell& cell = frame[static_cast<std::size_t>((r - 1) * W + c - 1)];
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
            const bool full = regionTop == 1 && regionBottom == H;
            const int set =
                full ? 0 : 3 + (regionTop == 1 ? 0 : Digits(regionTop)) + 1 + Digits(regionBottom);
            const int reset = full ? 0 : 3;
            const int start = full ? r0 : 1;
            if (terminal_.insertDeleteLines) {
              const int cost = set + toRow(start, regionTop) + Counted(n) + reset;
              offer(cost, full ? regionTop : 1, full ? 0 : 1);
            }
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

  int best = kInfinite;
  Outcome bestOutcome;
  for (const Option& option : options) {
    if (option.prelude >= best) continue;
    const Outcome outcome = paintRows(option.glass, frame);
    if (option.prelude + outcome.cost < best) {
      best = option.prelude + outcome.cost;
      bestOutcome = outcome;
    }
  }
  glass.cells = frame;
  std::fill(glass.known.begin(), glass.known.end(), true);
  glass.row = bestOutcome.row;
  glass.column = bestOutcome.column;
  glass.pen = bestOutcome.pen;
  return static_cast<std::size_t>(best);
}

}  // namespace voxbench
