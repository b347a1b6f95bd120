/*
 * Counts the fewest bytes that can take a terminal from a known or partly known glass to a frame,
 * by a shortest-path search over cursor column and pen, row by row. Codes, sgr, motion and
 * vertical price single steps from the sequence sizes in floor_parts. paintRows chains those
 * steps: each row starts from a small set of ways out of the row before (cursor, pen, bytes so
 * far), sweeps its columns left to right trying writes, REP, erases, pen changes and skips, and
 * prunes the ways out before the next row. step calls paintRows on the glass left by each prelude
 * it tries.
 */
#include "byte_floor.hpp"

#include "byte_floor_parts.hpp"

#include <algorithm>
#include <map>

#include "console/screen/cp437.hpp"

namespace voxbench {
namespace {

using namespace floor_parts;

// The parameters of an SGR sequence: how many, and their digits.
struct Codes {
  // count is the number of parameters and digits their total digit count; Digits gives at most 3,
  // which covers every code used here (1, 5, 22, 25, 30–47, 90–97).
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

// Splits an attribute byte: bits 0–3 are the foreground (8–15 bright), bits 4–6 the background,
// and bit 7 blink.
struct Rendition {
  int fore, back;
  bool blink;
  explicit Rendition(int attr)
      : fore(attr & 15), back((attr >> 4) & 7), blink((attr & 0x80) != 0) {}
};

// The full rendition's codes, as sent after a reset. On eight-colour terminals a bright foreground
// is bold (1) plus 30–37, elsewhere 90–97. Example: attr 0x1E gives 1;36;41 there, so afterReset
// is 3+5+3 = 11 bytes (ESC [ ; 1 ; 36 ; 41 m); elsewhere it gives 96;41, which is 9 bytes.
Codes Whole(const Rendition& to, bool eight) {
  Codes codes;
  if (eight && to.fore >= 8) codes.add(1);
  codes.add((to.fore >= 8 && !eight ? 90 : 30) + (to.fore & 7));
  codes.add(40 + to.back);
  if (to.blink) codes.add(5);
  return codes;
}

}  // namespace

// Copies the features the floor uses; REP of wide glyphs counts only where REP itself is there.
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

// Cursor row and column stay 0 and the pen stays unknown, so the first motion must be a CUP and
// the first SGR must carry a reset.
ByteFloor::Glass ByteFloor::unknown() const {
  Glass glass;
  glass.cells.assign(static_cast<std::size_t>(columns_ * rows_), vox::Cell{});
  glass.known.assign(glass.cells.size(), false);
  return glass;
}

// From an unknown pen only a reset with the whole rendition is sure to be right; from the default
// pen the whole rendition needs no reset; otherwise the cost is the cheaper of the changed codes
// alone and a reset with the whole. Example, not eight-colour, 0x17 to 0x1F: only the foreground
// changes (97), so plain gives 5 bytes against afterReset's 9.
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
    // Bold on (1) or off (22) switches the bright half, which leaves the colour itself to be
    // compared on the low three bits.
    if ((was.fore >= 8) != (want.fore >= 8)) changes.add(want.fore >= 8 ? 1 : 22);
    if ((was.fore & 7) != (want.fore & 7)) changes.add(30 + (want.fore & 7));
  } else if (was.fore != want.fore) {
    changes.add((want.fore >= 8 ? 90 : 30) + (want.fore & 7));
  }
  if (was.back != want.back) changes.add(40 + want.back);
  if (was.blink != want.blink) changes.add(want.blink ? 5 : 25);
  // The result never exceeds whole.afterReset(), so sgr(kFloorUnknownPen, attr) is the longest SGR
  // there can be for attr.
  return std::min(changes.plain(), whole.afterReset());
}

// Takes the cheaper of a CUP and, from a known row, vertical moves plus horizontal ones. An
// unknown row (0 or less) leaves only CUP; an unknown column (0) still allows the CR-based moves.
int ByteFloor::motion(int fromRow, int fromColumn, int row, int column) const {
  auto cup = [](int r, int c) {
    // CUP with defaulted parameters: (1,1) is ESC [ H, 3 bytes; (1,5) is ESC [ ; 5 H, 5 bytes;
    // (10,1) is ESC [ 10 H, 5 bytes.
    if (r == 1 && c == 1) return 3;
    return 3 + (r != 1 ? Digits(r) : 0) + (c != 1 ? 1 + Digits(c) : 0);
  };
  const bool absolute = terminal_.absoluteColumnRow;
  auto horizontal = [&](int from, int to) {
    if (from == to) return 0;
    int best = to == 1 ? 1 : 1 + Counted(to - 1);  // CR, then forward
    if (absolute) best = std::min(best, Counted(to));
    // CUF, BS and CUB need a known column. Going back, single BS bytes can beat CUB: for example,
    // 3 columns back costs three BS bytes against CUB's 4.
    if (from > 0) {
      if (to > from) best = std::min(best, Counted(to - from));
      if (to < from) best = std::min({best, from - to, Counted(from - to)});
    }
    return best;
  };
  if (fromRow <= 0) return cup(row, column);
  return std::min(cup(row, column), vertical(fromRow, row) + horizontal(fromColumn, column));
}

// Down is done by LF bytes or CUD, up by reverse index (2 bytes each) or CUU, or by VPA where
// present. Example: 4 rows up costs min(8, 4) = 4, via CUU.
int ByteFloor::vertical(int from, int to) const {
  if (from == to) return 0;
  int best = from < to ? std::min(to - from, Counted(to - from))
                       : std::min(2 * (from - to), Counted(from - to));
  if (terminal_.absoluteColumnRow) best = std::min(best, Counted(to));
  return best;
}

// Two cells look the same when both are glyphs equal in character and attribute, or both are blank
// (0 or space) with equal background, plus equal blink where blink shows on blanks; a blank's
// foreground is never seen.
bool ByteFloor::looksSame(const vox::Cell& a, const vox::Cell& b) const {
  if (Blank(a.ch) != Blank(b.ch)) return false;
  if (!Blank(a.ch)) return a == b;
  const int mask = terminal_.blinkShowsOnBlanks ? 0xF0 : 0x70;
  return ((a.attr ^ b.attr) & mask) == 0;
}

ByteFloor::Outcome ByteFloor::paintRows(const Glass& glass, const std::vector<vox::Cell>& frame,
                                        const std::vector<bool>& later) const {
  const int W = columns_;
  const int mask = terminal_.blinkShowsOnBlanks ? 0xF0 : 0x70;
  // Exact bounds for dropping a way out of a row: another with the same pen cheaper by more
  // than the longest motion, or any other cheaper by more than that and the longest SGR.
  const int longestMotion = motion(0, 0, rows_, columns_);
  // Gives an upper bound for any SGR, because sgr from the unknown pen is always the full reset
  // form, which caps every other case.
  int longestSgr = 0;
  for (int attr = 0; attr < 256; ++attr) {
    longestSgr = std::max(longestSgr, sgr(kFloorUnknownPen, static_cast<std::uint8_t>(attr)));
  }
  // Landings are tried only from reach columns before the next dirty cell up to it, so that
  // rewriting unchanged cells to get there competes with moving straight to it.
  const int reach = longestMotion;

  struct Exit {
    int row, column, pen, cost;
  };
  // Each way out of the previous row holds the cursor, the pen and the bytes so far; the first is
  // the glass as given, at no cost.
  std::vector<Exit> exits = {{glass.row, glass.column, glass.pen, 0}};
  for (int row = 1; row <= rows_; ++row) {
    auto target = [&](int c) -> const vox::Cell& {
      return frame[static_cast<std::size_t>((row - 1) * W + c - 1)];
    };
    // dirty marks the cells that must be painted: unknown or looking different, and not left for a
    // later sweep. nextDirty[c] is the first dirty column at or after c, or W+1 when there is
    // none; index W+1 serves as its sentinel.
    std::vector<bool> dirty(static_cast<std::size_t>(W + 2), false);
    std::vector<int> nextDirty(static_cast<std::size_t>(W + 2), W + 1);
    for (int c = 1; c <= W; ++c) {
      const std::size_t at = static_cast<std::size_t>((row - 1) * W + c - 1);
      dirty[static_cast<std::size_t>(c)] =
          (!glass.known[at] || !looksSame(glass.cells[at], target(c))) &&
          (later.empty() || !later[at]);
    }
    for (int c = W; c >= 1; --c) {
      nextDirty[static_cast<std::size_t>(c)] =
          dirty[static_cast<std::size_t>(c)] ? c : nextDirty[static_cast<std::size_t>(c + 1)];
    }
    const int first = nextDirty[1];
    // A clean row keeps the ways out unchanged, so the next row starts from the last row that was
    // painted.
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
        // Where blink does not show on blanks, a blinking pen erases to the same look, so that pen
        // is offered as well.
        if (!terminal_.blinkShowsOnBlanks) addPen(look | fore | 0x80);
      }
      addPen(look | 7);
    }
    // dist[slot(c,p)] is the fewest bytes to stand at column c with pen p, with every dirty cell
    // left of c painted; column W+1 means past the row's end. out[slot(x,p)] is the fewest bytes
    // to finish the row with the cursor left at x and pen p.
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
    // Enters the row from each way out, landing at the first dirty column or up to reach columns
    // before it. Every exit's pen is in pens, since addPen took them all.
    for (const Exit& exit : exits) {
      const int p = static_cast<int>(std::find(pens.begin(), pens.end(), exit.pen) - pens.begin());
      for (int c = std::max(1, first - reach); c <= first; ++c) {
        relax(c, p, exit.cost + motion(exit.row, exit.column, row, c));
      }
    }
    // A target blank can be shown by erasing in this pen only if the pen is known and matches the
    // blank's look.
    auto erasable = [&](int c, int pen) {
      return pen >= 0 && Blank(target(c).ch) && ((target(c).attr ^ pen) & mask) == 0;
    };
    for (int c = 1; c <= W + 1; ++c) {
      if (c <= W) {
        // A change of pen, writing nothing (one is always enough: a single SGR does what two
        // would).
        std::vector<int> before(dist.begin() + static_cast<long>(slot(c, 0)),
                                dist.begin() + static_cast<long>(slot(c, 0)) + P);
        // Changes are relaxed from the copy, so one change within the column never feeds another.
        for (int p = 0; p < P; ++p) {
          if (before[static_cast<std::size_t>(p)] >= kInfinite) continue;
          for (int q = 0; q < P; ++q) {
            // Only known pens can be set; -1 and -2 are only starting states.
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
        // A cursor past the last column is recorded as column W.
        const int x = std::min(c, W);
        const int next = c > W ? W + 1 : nextDirty[static_cast<std::size_t>(c)];
        // Nothing dirty remains from here, so the row can be left at this point.
        if (next > W) {
          leave(x, p, d);
          continue;
        }
        // Skips by motion to the next dirty cell, or to any of the reach columns before it, in
        // order to write from there.
        for (int q = std::max(c + 1, next - reach); q <= next; ++q) {
          relax(q, p, d + motion(row, c, row, q));
        }
        // Erases the run of erasable cells from c: EL when the run reaches the row's end, which
        // leaves the cursor at c; or ECH of k cells, tried only where the k-th cell is dirty, then
        // moving on from c+k.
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
          // s is the first cell from c that the pen cannot erase, and t is the end of the island
          // after it, at most kIsland cells long.
          int t = s;
          while (t + 1 <= W && !erasable(t + 1, pen) && t + 1 - s < kIsland) ++t;
          // The island must end the row or be followed by erasable cells again; e is the last
          // dirty cell of that erasable stretch, and only then does erasing past the island pay.
          if (s <= W && (t == W || erasable(t + 1, pen))) {
            int stretchEnd = t;
            while (stretchEnd + 1 <= W && erasable(stretchEnd + 1, pen)) ++stretchEnd;
            int e = stretchEnd;
            while (e > t && !dirty[static_cast<std::size_t>(e)]) --e;
            if (e > t) {
              int island = 0, last = pen;
              // The island costs each cell written in turn, with an SGR from the pen before it.
              // Example: pen 0x17 and one glyph in 0x1F, not eight-colour, gives 5 bytes of SGR
              // plus the glyph's size.
              for (int i = s; i <= t; ++i) {
                const vox::Cell& cell = target(i);
                island += sgr(last, cell.attr) + (Blank(cell.ch) ? 1 : GlyphSize(cell.ch));
                last = cell.attr;
              }
              const int lastPen =
                  static_cast<int>(std::find(pens.begin(), pens.end(), last) - pens.begin());
              // After the island is written, the cursor stands at t+1, clamped to W. The pen is
              // the island's last attribute, which is in pens because every cell's attribute was
              // added.
              const int cursor = std::min(t + 1, W);
              std::vector<int> erases;
              if (terminal_.eraseChars) erases.push_back(Counted(e - c + 1));
              if (stretchEnd == W) erases.push_back(3);  // EL
              for (int erase : erases) {
                // ECH from c covers the island as well (count e-c+1); then comes a motion from c
                // to s and the island written again.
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
        // A blank is written as a space only in a pen that erases it to its look, and a glyph only
        // in its exact attribute. Unchanged cells are written too, to get past them.
        const bool fits = Blank(cell.ch) ? erasable(c, pen) : pen == cell.attr;
        if (!fits) continue;
        const int size = Blank(cell.ch) ? 1 : GlyphSize(cell.ch);
        const int written = d + size;
        relax(c + 1, p, written);
        // REP repeats the glyph just written m more times while the next cells would look the same
        // in this pen, at a cost of Counted(m); for example, 12 more cost 5 bytes.
        if (size == 1 ? terminal_.repeat : terminal_.repeatWide) {
          const vox::Cell shown{cell.ch, static_cast<std::uint8_t>(pen)};
          for (int m = 1; c + m <= W && looksSame(target(c + m), shown); ++m) {
            relax(c + 1 + m, p, written + Counted(m));
          }
        }
      }
    }
    // best and penBest are the cheapest row endings, overall and for each pen.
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
        // A way out is dropped when another with its pen is cheaper by more than longestMotion, or
        // any other is cheaper by more than longestMotion plus longestSgr: these are the bounds
        // for reaching its state from that other one by one motion and one SGR.
        if (cost >= kInfinite || cost > penBest[static_cast<std::size_t>(p)] + longestMotion ||
            cost > best + longestMotion + longestSgr) {
          continue;
        }
        exits.push_back({row, x, pens[static_cast<std::size_t>(p)], cost});
      }
    }
  }
  // With no dirty row at all, exits still holds the glass's own state at cost 0.
  const auto cheapest = std::min_element(
      exits.begin(), exits.end(), [](const Exit& a, const Exit& b) { return a.cost < b.cost; });
  return {cheapest->cost, cheapest->row, cheapest->column, cheapest->pen};
}

}  // namespace voxbench
