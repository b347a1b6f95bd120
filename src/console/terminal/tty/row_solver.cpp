#include "console/terminal/tty/row_solver.hpp"

#include <algorithm>
#include <array>

namespace vox::row_plan {
namespace {

class RowSolver {
 public:
  RowSolver(const PaintRules& rules, PaintCosts& costs, const Glass& glass, const Screen& screen,
            int row, const LaterCells* later)
      : rules_(rules), costs_(costs), screen_(screen), row_(row) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      dirty_[c] = (!glass.knows(row, c) || !rules.looksSame(glass.at(row, c), screen.at(row, c))) &&
                  !(later && later->test(static_cast<std::size_t>(CellIndex(row, c))));
    }
    nextDirty_[kColumnsPast] = kColumnsPast;
    for (int c = kScreenColumns; c >= 1; --c) nextDirty_[c] = dirty_[c] ? c : nextDirty_[c + 1];
  }

  bool changed() const { return nextDirty_[1] <= kScreenColumns; }

  RowWork solve(const std::vector<Exit>& before) {
    // What an erase must show for each cell: its blank look, or nothing it can show.
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& cell = screen_.at(row_, c);
      look_[c] = IsBlankGlyph(cell.ch) ? cell.attr & rules_.blankMask() : -1;
    }
    look_[kColumnsPast] = -1;
    nextGlyphAttr_[kScreenColumns] = -1;
    for (int c = kScreenColumns - 1; c >= 1; --c) {
      const Cell& next = screen_.at(row_, c + 1);
      nextGlyphAttr_[c] = IsBlankGlyph(next.ch) ? nextGlyphAttr_[c + 1] : next.attr;
    }
    // How far the run of blanks of one look that starts at each cell goes.
    blankRunEnd_[kScreenColumns] = kScreenColumns;
    for (int c = kScreenColumns; c >= 1; --c) {
      const Cell& cell = screen_.at(row_, c);
      if (!IsBlankGlyph(cell.ch)) {
        blankRunEnd_[c] = c - 1;
      } else if (c < kScreenColumns && IsBlankGlyph(screen_.at(row_, c + 1).ch) &&
                 rules_.sameBlank(cell.attr, screen_.at(row_, c + 1).attr)) {
        blankRunEnd_[c] = blankRunEnd_[c + 1];
      } else {
        blankRunEnd_[c] = c;
      }
    }
    // The run of cells that look the same as each one, and the last change at or before it.
    glyphRunEnd_[kScreenColumns] = kScreenColumns;
    for (int c = kScreenColumns - 1; c >= 1; --c) {
      const Cell& cell = screen_.at(row_, c);
      glyphRunEnd_[c] = rules_.looksSame(screen_.at(row_, c + 1), cell) ? glyphRunEnd_[c + 1] : c;
    }
    lastDirty_[0] = 0;
    for (int c = 1; c <= kScreenColumns; ++c) lastDirty_[c] = dirty_[c] ? c : lastDirty_[c - 1];
    RowWork work;
    work.row = row_;
    const int first = nextDirty_[1];
    const int from = std::max(1, first - kReach);
    choosePens(work, before, from);
    const int pens = work.penCount();
    std::vector<int> dist(static_cast<std::size_t>(kColumnsPast * pens), kInfinite);
    work.back.resize(dist.size());
    std::vector<int> exitCost(static_cast<std::size_t>(kScreenColumns * pens), kInfinite);
    std::vector<ExitBack> exitBack(exitCost.size());

    auto relax = [&](int column, int pen, int cost, Back how) {
      const std::size_t at = static_cast<std::size_t>((column - 1) * pens + pen);
      if (cost < dist[at]) {
        dist[at] = cost;
        work.back[at] = how;
      }
    };
    auto leave = [&](int column, int pen, int cost, ExitBack how) {
      const std::size_t at = static_cast<std::size_t>((column - 1) * pens + pen);
      if (cost < exitCost[at]) {
        exitCost[at] = cost;
        exitBack[at] = how;
      }
    };

    for (std::size_t e = 0; e < before.size(); ++e) {
      const Exit& exit = before[e];
      const int pen = index_[exit.pen];
      for (int c = from; c <= first; ++c) {
        const int move =
            MotionCost(exit.row, exit.column, row_, c, rules_.features.absoluteColumnRow);
        Back how = Reached(0, 0, Via::kEntry);
        how.entry = static_cast<std::uint16_t>(e);
        relax(c, pen, exit.cost + move, how);
      }
    }

    // No state lies left of `from`: the rows above enter the row there or to its right.
    for (int c = from; c <= kColumnsPast; ++c) {
      if (c <= kScreenColumns) changePenToErase(work, dist, c, relax);
      for (int p = 0; p < pens; ++p) {
        const int d = dist[static_cast<std::size_t>((c - 1) * pens + p)];
        if (d >= kInfinite) continue;
        const int x = std::min(c, kScreenColumns);
        if (c == kColumnsPast || nextDirty_[c] == kColumnsPast) {
          leave(x, p, d, Left(c, 0, Leave::kDone));
          continue;
        }
        const int next = nextDirty_[c];
        // Straight to the next change: moving short of it and writing the cells between again
        // is never cheaper (a count of one digit fewer saves one byte, a glyph costs one).
        if (next > c) relax(next, p, d + costs_.along(c, next), Reached(c, p, Via::kSkip));
        const int attr = PenAttr(work.pens[static_cast<std::size_t>(p)]);
        const bool canErase = attr >= 0 && erasable(c, static_cast<std::uint8_t>(attr));
        if (canErase && rules_.eraseCharsInColour()) {
          // Erasing up to the run's last change, or up to the last change within nine cells
          // (a one-digit count): erasing less leaves changes to write, more erases for nothing.
          const int lastChange = lastDirtyUpTo(blankRunEnd_[c], c);
          const int shortChange = lastDirtyUpTo(std::min(blankRunEnd_[c], c + 8), c);
          for (const int end : {lastChange, shortChange}) {
            if (end < c) continue;
            eraseTo(c, p, d, end, relax, leave);
            if (shortChange == lastChange) break;
          }
        }
        if (canErase && rules_.eraseLineInColour() && blankRunEnd_[c] == kScreenColumns) {
          leave(c, p, d + 3, Left(c, 0, Leave::kEraseLine));
        }
        if (attr >= 0) eraseOverIsland(work, c, p, d, relax, leave);
        writeFrom(work, c, p, d, relax);
      }
    }

    int best = kInfinite;
    std::vector<int> penBest(static_cast<std::size_t>(pens), kInfinite);
    for (int x = 1; x <= kScreenColumns; ++x) {
      for (int p = 0; p < pens; ++p) {
        const int cost = exitCost[static_cast<std::size_t>((x - 1) * pens + p)];
        penBest[static_cast<std::size_t>(p)] = std::min(penBest[static_cast<std::size_t>(p)], cost);
        best = std::min(best, cost);
      }
    }
    for (int x = 1; x <= kScreenColumns; ++x) {
      for (int p = 0; p < pens; ++p) {
        const int slot = (x - 1) * pens + p;
        const int cost = exitCost[static_cast<std::size_t>(slot)];
        if (cost <= best + kExitSlack &&
            cost <= penBest[static_cast<std::size_t>(p)] + kSamePenSlack) {
          work.exits.push_back(Exit{row_, x, work.pens[static_cast<std::size_t>(p)], cost, slot,
                                    exitBack[static_cast<std::size_t>(slot)]});
        }
      }
    }
    return work;
  }

 private:
  // ECH from `c` over the changes up to `end`, then on to the next change.
  template <typename Relax, typename LeaveRow>
  void eraseTo(int c, int p, int d, int end, Relax& relax, LeaveRow& leave) {
    const int k = end - c + 1;
    const int after = nextDirty_[end + 1];
    const int cost = d + CountedCost(k);
    if (after == kColumnsPast) {
      leave(c, p, cost, Left(c, 0, Leave::kEraseChars, k));
      return;
    }
    relax(after, p, cost + costs_.along(c, after), Reached(c, p, Via::kErase, k));
  }

  // An erase from `c` in the pen's background that passes over one short run of other cells
  // (an island), written again right after it: where the blanks beyond the island are in the
  // pen, the pen need not come back to them.
  template <typename Relax, typename LeaveRow>
  void eraseOverIsland(RowWork& work, int c, int p, int d, Relax& relax, LeaveRow& leave) {
    const int code = work.pens[static_cast<std::size_t>(p)];
    const auto attr = static_cast<std::uint8_t>(PenAttr(code));
    const int s = erasable(c, attr) ? blankRunEnd_[c] + 1 : c;
    if (s > kScreenColumns) return;
    int t = s;
    while (t < kScreenColumns && !erasable(t + 1, attr) && t + 1 - s < kIsland) ++t;
    if (t == kScreenColumns || !erasable(t + 1, attr)) return;
    const int stretchEnd = blankRunEnd_[t + 1];
    const int end = lastDirtyUpTo(stretchEnd, t + 1);
    if (end <= t) return;
    // The island again, each cell in its colours.
    int island = 0, pen = code;
    for (int i = s; i <= t; ++i) {
      const Cell& cell = screen_.at(row_, i);
      const GlyphBytes& glyph = rules_.glyphs[cell.ch];
      const bool shifted = PenLineDrawing(pen);
      const bool shift = glyph.set == GlyphBytes::Set::kText          ? false
                         : glyph.set == GlyphBytes::Set::kLineDrawing ? true
                                                                      : shifted;
      const int newAttr = rules_.attributeAfter(PenAttr(pen), cell);
      island += costs_.sgr(PenAttr(pen), static_cast<std::uint8_t>(newAttr)) + glyph.size;
      if (shift != shifted) {
        const LineDrawingSet& set = rules_.glyphs.lineDrawing();
        island += static_cast<int>(shift ? set.on.size() : set.off.size());
      }
      pen = PenCode(newAttr, shift);
    }
    const int after = index_[pen];
    if (after < 0) return;
    const int cursor = std::min(t + 1, kScreenColumns);
    const int moveToIsland = costs_.along(c, s);
    auto offer = [&](int erase, int count) {
      const int cost = d + erase + moveToIsland + island;
      const int next = nextDirty_[end + 1];
      if (next == kColumnsPast) {
        leave(cursor, after, cost, Left(c, p, Leave::kEraseIsland, count, s, t));
        return;
      }
      relax(next, after, cost + costs_.along(cursor, next),
            Reached(c, p, Via::kEraseIsland, count, s, t));
    };
    if (rules_.eraseCharsInColour())
      offer(CountedCost(end - c + 1), static_cast<std::uint8_t>(end - c + 1));
    if (rules_.eraseLineInColour() && stretchEnd == kScreenColumns) offer(3, 0);
  }

  // The last changed cell from `from` to `to`; less than `from` when there is none.
  int lastDirtyUpTo(int to, int from) const {
    const int last = lastDirty_[to];
    return last >= from ? last : from - 1;
  }

  bool erasable(int column, std::uint8_t attr) const {
    return look_[column] == (attr & rules_.blankMask());
  }

  // The pens worth having on this row: those it is entered with, those of its glyphs, and
  // for its blanks every pen that shows them keeping what of another pen does not show.
  void choosePens(RowWork& work, const std::vector<Exit>& before, int from) {
    const std::uint8_t mask = rules_.blankMask();
    std::vector<int> sources, blanks, classes, attrs;
    auto add = [](std::vector<int>& list, int value) {
      if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
    };
    for (const Exit& exit : before) {
      if (PenAttr(exit.pen) >= 0) add(sources, PenAttr(exit.pen));
    }
    for (int c = from; c <= kScreenColumns; ++c) {
      const Cell& cell = screen_.at(row_, c);
      if (IsBlankGlyph(cell.ch)) {
        add(classes, cell.attr & mask);
        add(attrs, cell.attr);
        add(blanks, cell.attr);
      } else {
        add(sources, cell.attr);
      }
    }
    for (int source : sources) {
      add(attrs, source);
      for (int kind : classes) add(attrs, (source & ~mask) | kind);
    }
    // A pen taken to write a blank keeps what of it does not show on the next blank of
    // another look, too: a row of blanks alone, entered with no pen known, needs those.
    for (int blank : blanks) {
      for (int kind : classes) add(attrs, (blank & ~mask) | kind);
    }
    const bool shifts = rules_.glyphs.usesLineDrawing();
    index_.fill(-1);
    auto addPen = [&](int code) {
      if (index_[code] >= 0) return;
      index_[code] = static_cast<int>(work.pens.size());
      work.pens.push_back(code);
    };
    for (const Exit& exit : before) addPen(exit.pen);
    for (int attr : attrs) {
      addPen(PenCode(attr, false));
      if (shifts) addPen(PenCode(attr, true));
    }
    // For each blank look, the pens that show it.
    for (int& list : blankPensOf_) list = -1;
    blankPens_.clear();
    for (int kind : classes) {
      std::vector<int> pens;
      for (int attr : attrs) {
        if (((attr & mask) == kind)) pens.push_back(attr);
      }
      blankPensOf_[kind] = static_cast<int>(blankPens_.size());
      blankPens_.push_back(std::move(pens));
    }
  }

  // Before erasing, the pen may change to one that shows the blanks to be erased, writing
  // nothing: from a blank, or from a short run of other cells an erase may pass over.
  template <typename Relax>
  void changePenToErase(const RowWork& work, const std::vector<int>& dist, int c, Relax& relax) {
    if (!rules_.eraseCharsInColour() && !rules_.eraseLineInColour()) return;
    int blank = c;
    while (blank <= std::min(kScreenColumns, c + kIsland) &&
           !IsBlankGlyph(screen_.at(row_, blank).ch)) {
      ++blank;
    }
    if (blank > std::min(kScreenColumns, c + kIsland)) return;
    const int look = screen_.at(row_, blank).attr & rules_.blankMask();
    if (blankPensOf_[look] < 0) return;
    const int pens = work.penCount();
    const std::vector<int>& erasing = blankPens_[static_cast<std::size_t>(blankPensOf_[look])];
    for (int p = 0; p < pens; ++p) {
      const int d = dist[static_cast<std::size_t>((c - 1) * pens + p)];
      if (d >= kInfinite) continue;
      const int code = work.pens[static_cast<std::size_t>(p)];
      for (int attr : erasing) {
        const int pen = index_[PenCode(attr, PenLineDrawing(code))];
        if (pen == p) continue;
        relax(c, pen, d + costs_.sgr(PenAttr(code), static_cast<std::uint8_t>(attr)),
              Reached(c, p, Via::kPen));
      }
    }
  }

  template <typename Relax>
  void writeFrom(RowWork& work, int c, int p, int d, Relax& relax) {
    const Cell& cell = screen_.at(row_, c);
    const int code = work.pens[static_cast<std::size_t>(p)];
    const int attr = PenAttr(code);
    const bool shifted = PenLineDrawing(code);
    const GlyphBytes& glyph = rules_.glyphs[cell.ch];
    auto writeIn = [&](int newAttr, bool newShift) {
      const int pen = index_[PenCode(newAttr, newShift)];
      if (pen < 0) return;  // a pen the row was not given: never, as the pens are chosen
      int cost = d + costs_.sgr(attr, static_cast<std::uint8_t>(newAttr)) + glyph.size;
      if (newShift != shifted) {
        const LineDrawingSet& set = rules_.glyphs.lineDrawing();
        cost += static_cast<int>(newShift ? set.on.size() : set.off.size());
      }
      relax(c + 1, pen, cost, Reached(c, p, Via::kWrite));
      if (!repeatable(glyph)) return;
      // Repeating to the end of the run of this look, to its last change, or to the last
      // change a one-digit count reaches: stopping anywhere else saves nothing.
      const int runEnd = glyphRunEnd_[c];
      if (runEnd == c) return;
      const int lastChange = lastDirtyUpTo(runEnd, c + 1);
      const int shortChange = lastDirtyUpTo(std::min(runEnd, c + 9), c + 1);
      for (const int end : {runEnd, lastChange, shortChange}) {
        if (end <= c) continue;
        const int m = end - c;
        relax(end + 1, pen, cost + CountedCost(m), Reached(c, p, Via::kRepeat, m));
      }
    };
    if (!IsBlankGlyph(cell.ch)) {
      const bool newShift = glyph.set == GlyphBytes::Set::kText          ? false
                            : glyph.set == GlyphBytes::Set::kLineDrawing ? true
                                                                         : shifted;
      writeIn(cell.attr, newShift);
      return;
    }
    // A blank keeps what of the pen does not show on it, or takes the colours of the next
    // glyph on its background, ready for it.
    const int kept = rules_.attributeAfter(attr, cell);
    writeIn(kept, shifted);
    const int ahead = nextGlyphAttr_[c];
    if (ahead >= 0 && ahead != kept &&
        rules_.sameBlank(static_cast<std::uint8_t>(ahead), cell.attr)) {
      writeIn(ahead, shifted);
    }
  }

  // REP repeats what was written last: glyphs of one byte where the terminal repeats, of
  // several where it showed it repeats those too; never a line-drawing glyph.
  bool repeatable(const GlyphBytes& glyph) const {
    if (!rules_.features.repeatChar || glyph.set == GlyphBytes::Set::kLineDrawing) return false;
    return glyph.size == 1 || rules_.features.repeatWide;
  }

  const PaintRules& rules_;
  PaintCosts& costs_;
  const Screen& screen_;
  int row_;
  std::array<bool, kColumnsPast + 1> dirty_;
  std::array<int, kColumnsPast + 1> nextDirty_;
  std::array<int, kColumnsPast + 1> blankRunEnd_;
  std::array<int, kColumnsPast + 1> glyphRunEnd_;
  std::array<int, kColumnsPast + 1> look_;
  std::array<int, kColumnsPast + 1> lastDirty_;
  std::array<int, kColumnsPast + 1> nextGlyphAttr_;
  std::array<int, kPenCodes> index_;
  std::array<int, 256> blankPensOf_;
  std::vector<std::vector<int>> blankPens_;
};

}  // namespace

bool RowShows(const PaintRules& rules, const Glass& glass, const Screen& screen, int row,
              const LaterCells* later) {
  for (int c = 1; c <= kScreenColumns; ++c) {
    if (later && later->test(static_cast<std::size_t>(CellIndex(row, c)))) continue;
    if (!glass.knows(row, c) || !rules.looksSame(glass.at(row, c), screen.at(row, c))) {
      return false;
    }
  }
  return true;
}

RowWork SolveRow(const PaintRules& rules, PaintCosts& costs, const Glass& glass,
                 const Screen& screen, int row, const std::vector<Exit>& before,
                 const LaterCells* later) {
  return RowSolver(rules, costs, glass, screen, row, later).solve(before);
}

}  // namespace vox::row_plan
