#include "console/terminal/tty/paint_plan.hpp"

#include <algorithm>
#include <array>

namespace vox {
namespace {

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
int PenCode(int attr, bool lineDrawing) { return (attr + 2) * 2 + (lineDrawing ? 1 : 0); }
int PenAttr(int code) { return code / 2 - 2; }
bool PenLineDrawing(int code) { return (code & 1) != 0; }

int CountedCost(int count) {  // "\x1b[" count final, the count left out for 1
  return count == 1 ? 3 : count < 10 ? 4 : 5;
}

enum class Via : std::uint8_t { kNone, kEntry, kPen, kSkip, kErase, kEraseIsland, kWrite, kRepeat };
enum class Leave : std::uint8_t { kNone, kDone, kEraseLine, kEraseChars, kEraseIsland };

// The longest run of other cells an erase passes over, to write them again right after it.
constexpr int kIsland = 3;

struct Back {
  std::int16_t column = 0;  // the state before, on this row
  std::int16_t pen = 0;     // its pen's index
  Via via = Via::kNone;
  std::uint8_t count = 0;         // REP, ECH: the count; kEraseIsland: 0 for EL
  std::int32_t entry = -1;        // kEntry: the exit of the row before
  std::uint8_t from = 0, to = 0;  // kEraseIsland: the island written again
};

struct ExitBack {
  std::int16_t column = 0;
  std::int16_t pen = 0;  // kEraseIsland: the pen before
  Leave leave = Leave::kNone;
  std::uint8_t count = 0;
  std::uint8_t from = 0, to = 0;
};

// A way of leaving a row: the cursor's place and pen, and what it cost so far.
struct Exit {
  int row, column, pen, cost;
  int slot;  // in the row's exit table; -1 for the start
};

struct RowWork {
  int row = 0;
  std::vector<int> pens;
  std::vector<int> dist;
  std::vector<Back> back;
  std::vector<int> exitCost;
  std::vector<ExitBack> exitBack;
  std::vector<Exit> exits;
  int penCount() const { return static_cast<int>(pens.size()); }
};

class RowSolver {
 public:
  RowSolver(const PaintRules& rules, PaintCosts& costs, const Glass& glass, const Screen& screen,
            int row)
      : rules_(rules), costs_(costs), screen_(screen), row_(row) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      dirty_[c] = !glass.knows(row, c) || !rules.looksSame(glass.at(row, c), screen.at(row, c));
    }
    nextDirty_[kColumnsPast] = kColumnsPast;
    for (int c = kScreenColumns; c >= 1; --c) nextDirty_[c] = dirty_[c] ? c : nextDirty_[c + 1];
  }

  bool changed() const { return nextDirty_[1] <= kScreenColumns; }

  RowWork solve(const std::vector<Exit>& before) {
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
    RowWork work;
    work.row = row_;
    const int first = nextDirty_[1];
    const int from = std::max(1, first - kReach);
    choosePens(work, before, from);
    const int pens = work.penCount();
    work.dist.assign(static_cast<std::size_t>(kColumnsPast * pens), kInfinite);
    work.back.assign(work.dist.size(), Back{});
    work.exitCost.assign(static_cast<std::size_t>(kScreenColumns * pens), kInfinite);
    work.exitBack.assign(work.exitCost.size(), ExitBack{});

    auto relax = [&](int column, int pen, int cost, Back how) {
      const std::size_t at = static_cast<std::size_t>((column - 1) * pens + pen);
      if (cost < work.dist[at]) {
        work.dist[at] = cost;
        work.back[at] = how;
      }
    };
    auto leave = [&](int column, int pen, int cost, ExitBack how) {
      const std::size_t at = static_cast<std::size_t>((column - 1) * pens + pen);
      if (cost < work.exitCost[at]) {
        work.exitCost[at] = cost;
        work.exitBack[at] = how;
      }
    };

    for (std::size_t e = 0; e < before.size(); ++e) {
      const Exit& exit = before[e];
      const int pen = index_[exit.pen];
      for (int c = from; c <= first; ++c) {
        const int move =
            MotionCost(exit.row, exit.column, row_, c, rules_.features.absoluteColumnRow);
        relax(c, pen, exit.cost + move, Back{0, 0, Via::kEntry, 0, static_cast<std::int32_t>(e)});
      }
    }

    for (int c = 1; c <= kColumnsPast; ++c) {
      if (c <= kScreenColumns) changePenToErase(work, c, relax);
      for (int p = 0; p < pens; ++p) {
        const int d = work.dist[static_cast<std::size_t>((c - 1) * pens + p)];
        if (d >= kInfinite) continue;
        const std::int16_t here = static_cast<std::int16_t>(c);
        const std::int16_t penHere = static_cast<std::int16_t>(p);
        const int x = std::min(c, kScreenColumns);
        if (c == kColumnsPast || nextDirty_[c] == kColumnsPast) {
          leave(x, p, d, ExitBack{here, 0, Leave::kDone, 0});
          continue;
        }
        const int next = nextDirty_[c];
        for (int q = std::max(c + 1, next - kReach); q <= next; ++q) {
          relax(q, p, d + costs_.along(c, q), Back{here, penHere, Via::kSkip});
        }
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
          leave(c, p, d + 3, ExitBack{here, 0, Leave::kEraseLine, 0});
        }
        if (attr >= 0) eraseOverIsland(work, c, p, d, relax, leave);
        writeFrom(work, c, p, d, relax);
      }
    }

    int best = kInfinite;
    std::vector<int> penBest(static_cast<std::size_t>(pens), kInfinite);
    for (int x = 1; x <= kScreenColumns; ++x) {
      for (int p = 0; p < pens; ++p) {
        const int cost = work.exitCost[static_cast<std::size_t>((x - 1) * pens + p)];
        penBest[static_cast<std::size_t>(p)] = std::min(penBest[static_cast<std::size_t>(p)], cost);
        best = std::min(best, cost);
      }
    }
    for (int x = 1; x <= kScreenColumns; ++x) {
      for (int p = 0; p < pens; ++p) {
        const int slot = (x - 1) * pens + p;
        const int cost = work.exitCost[static_cast<std::size_t>(slot)];
        if (cost <= best + kExitSlack &&
            cost <= penBest[static_cast<std::size_t>(p)] + kSamePenSlack) {
          work.exits.push_back(Exit{row_, x, work.pens[static_cast<std::size_t>(p)], cost, slot});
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
    const auto here = static_cast<std::int16_t>(c);
    const auto count = static_cast<std::uint8_t>(k);
    if (after == kColumnsPast) {
      leave(c, p, cost, ExitBack{here, 0, Leave::kEraseChars, count});
      return;
    }
    for (int q = std::max(end + 1, after - kReach); q <= after; ++q) {
      relax(q, p, cost + costs_.along(c, q),
            Back{here, static_cast<std::int16_t>(p), Via::kErase, count});
    }
  }

  // An erase from `c` in the pen's background that passes over one short run of other cells
  // (an island), written again right after it: where the blanks beyond the island are in the
  // pen, the pen need not come back to them.
  template <typename Relax, typename LeaveRow>
  void eraseOverIsland(RowWork& work, int c, int p, int d, Relax& relax, LeaveRow& leave) {
    const int code = work.pens[static_cast<std::size_t>(p)];
    const auto attr = static_cast<std::uint8_t>(PenAttr(code));
    int s = c;
    while (s <= kScreenColumns && erasable(s, attr)) ++s;
    if (s > kScreenColumns) return;
    int t = s;
    while (t < kScreenColumns && !erasable(t + 1, attr) && t + 1 - s < kIsland) ++t;
    if (t == kScreenColumns || !erasable(t + 1, attr)) return;
    int stretchEnd = t + 1;
    while (stretchEnd < kScreenColumns && erasable(stretchEnd + 1, attr)) ++stretchEnd;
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
    const auto here = static_cast<std::int16_t>(c);
    const auto from = static_cast<std::uint8_t>(s), to = static_cast<std::uint8_t>(t);
    auto offer = [&](int erase, std::uint8_t count) {
      const int cost = d + erase + moveToIsland + island;
      const int next = nextDirty_[end + 1];
      if (next == kColumnsPast) {
        leave(cursor, after, cost,
              ExitBack{here, static_cast<std::int16_t>(p), Leave::kEraseIsland, count, from, to});
        return;
      }
      for (int q = std::max(end + 1, next - kReach); q <= next; ++q) {
        relax(q, after, cost + costs_.along(cursor, q),
              Back{here, static_cast<std::int16_t>(p), Via::kEraseIsland, count, -1, from, to});
      }
    };
    if (rules_.eraseCharsInColour())
      offer(CountedCost(end - c + 1), static_cast<std::uint8_t>(end - c + 1));
    if (rules_.eraseLineInColour() && stretchEnd == kScreenColumns) offer(3, 0);
  }

  // The last changed cell from `from` to `to`; less than `from` when there is none.
  int lastDirtyUpTo(int to, int from) const {
    for (int c = to; c >= from; --c) {
      if (dirty_[c]) return c;
    }
    return from - 1;
  }

  bool erasable(int column, std::uint8_t attr) const {
    const Cell& cell = screen_.at(row_, column);
    return IsBlankGlyph(cell.ch) && rules_.sameBlank(cell.attr, attr);
  }

  // The pens worth having on this row: those it is entered with, those of its glyphs, and
  // for its blanks every pen that shows them keeping what of another pen does not show.
  void choosePens(RowWork& work, const std::vector<Exit>& before, int from) {
    const std::uint8_t mask = rules_.blankMask();
    std::vector<int> sources, classes, attrs;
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
      } else {
        add(sources, cell.attr);
      }
    }
    for (int source : sources) {
      add(attrs, source);
      for (int kind : classes) add(attrs, (source & ~mask) | kind);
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

  // Before erasing from a blank, the pen may change to one that shows it, writing nothing.
  template <typename Relax>
  void changePenToErase(RowWork& work, int c, Relax& relax) {
    const Cell& cell = screen_.at(row_, c);
    if (!IsBlankGlyph(cell.ch) || !dirty_[c] ||
        !(rules_.eraseCharsInColour() ||
          (rules_.eraseLineInColour() && blankRunEnd_[c] == kScreenColumns))) {
      return;
    }
    const int pens = work.penCount();
    const std::vector<int>& erasing =
        blankPens_[static_cast<std::size_t>(blankPensOf_[cell.attr & rules_.blankMask()])];
    for (int p = 0; p < pens; ++p) {
      const int d = work.dist[static_cast<std::size_t>((c - 1) * pens + p)];
      if (d >= kInfinite) continue;
      const int code = work.pens[static_cast<std::size_t>(p)];
      for (int attr : erasing) {
        const int pen = index_[PenCode(attr, PenLineDrawing(code))];
        if (pen == p) continue;
        relax(c, pen, d + costs_.sgr(PenAttr(code), static_cast<std::uint8_t>(attr)),
              Back{static_cast<std::int16_t>(c), static_cast<std::int16_t>(p), Via::kPen});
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
      int cost = d + costs_.sgr(attr, static_cast<std::uint8_t>(newAttr)) + glyph.size;
      if (newShift != shifted) {
        const LineDrawingSet& set = rules_.glyphs.lineDrawing();
        cost += static_cast<int>(newShift ? set.on.size() : set.off.size());
      }
      const Back how{static_cast<std::int16_t>(c), static_cast<std::int16_t>(p), Via::kWrite};
      relax(c + 1, pen, cost, how);
      if (!repeatable(glyph)) return;
      // Repeating to the end of the run of this look, to its last change, or to the last
      // change a one-digit count reaches: stopping anywhere else saves nothing.
      const Cell written{cell.ch, static_cast<std::uint8_t>(newAttr)};
      int runEnd = c;
      while (runEnd < kScreenColumns && rules_.looksSame(screen_.at(row_, runEnd + 1), written)) {
        ++runEnd;
      }
      if (runEnd == c) return;
      const int lastChange = lastDirtyUpTo(runEnd, c + 1);
      const int shortChange = lastDirtyUpTo(std::min(runEnd, c + 9), c + 1);
      for (const int end : {runEnd, lastChange, shortChange}) {
        if (end <= c) continue;
        const int m = end - c;
        relax(end + 1, pen, cost + CountedCost(m),
              Back{static_cast<std::int16_t>(c), static_cast<std::int16_t>(p), Via::kRepeat,
                   static_cast<std::uint8_t>(m)});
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
  std::array<int, kColumnsPast + 1> nextGlyphAttr_;
  std::array<int, kPenCodes> index_;
  std::array<int, 256> blankPensOf_;
  std::vector<std::vector<int>> blankPens_;
};

// The steps of an erase over an island, in reverse: the island's cells written again, the move
// to it, the erase (EL for a count of 0).
void IslandSteps(PaintPlan& plan, std::uint8_t row, std::uint8_t count, std::uint8_t from,
                 std::uint8_t to) {
  std::vector<PaintStep> forward;
  forward.push_back(count == 0 ? PaintStep{PaintStep::Kind::kEraseLine}
                               : PaintStep{PaintStep::Kind::kEraseChars, 0, 0, 0, false, count});
  forward.push_back(PaintStep{PaintStep::Kind::kMove, row, from});
  for (int i = from; i <= to; ++i) {
    forward.push_back(PaintStep{PaintStep::Kind::kIsland, row, static_cast<std::uint8_t>(i)});
  }
  plan.steps.insert(plan.steps.end(), forward.rbegin(), forward.rend());
}

}  // namespace

PaintPlan PaintPlanner::plan(const Glass& glass, const Screen& screen,
                             std::bitset<kScreenRows> rows) {
  std::vector<RowWork> works;
  std::vector<Exit> exits = {
      Exit{glass.row, glass.column, PenCode(glass.rendition, glass.lineDrawing), 0, -1}};
  for (int row = 1; row <= kScreenRows; ++row) {
    if (!rows[static_cast<std::size_t>(row - 1)]) continue;
    RowSolver solver(rules_, costs_, glass, screen, row);
    if (!solver.changed()) continue;
    works.push_back(solver.solve(exits));
    exits = works.back().exits;
  }
  // The cursor where the screen has it, when it is shown.
  const bool cursor = screen.cursorVisible();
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
    if (cost < bestCost) {
      bestCost = cost;
      best = e;
    }
  }

  PaintPlan plan;
  plan.cost = bestCost;
  if (cursor) {
    plan.steps.push_back(PaintStep{PaintStep::Kind::kMove,
                                   static_cast<std::uint8_t>(screen.cursorRow()),
                                   static_cast<std::uint8_t>(screen.hostCursorColumn())});
  }
  // Back from the last row's exit to the start, the steps in reverse.
  int slot = exits[best].slot;
  for (auto work = works.rbegin(); work != works.rend(); ++work) {
    const int pens = work->penCount();
    const std::uint8_t row = static_cast<std::uint8_t>(work->row);
    const ExitBack& out = work->exitBack[static_cast<std::size_t>(slot)];
    if (out.leave == Leave::kEraseLine) {
      plan.steps.push_back(PaintStep{PaintStep::Kind::kEraseLine});
    } else if (out.leave == Leave::kEraseChars) {
      plan.steps.push_back(PaintStep{PaintStep::Kind::kEraseChars, 0, 0, 0, false, out.count});
    }
    int column = out.column;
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
      if (how.via == Via::kEntry) {
        slot = (work + 1 != works.rend())
                   ? (work + 1)->exits[static_cast<std::size_t>(how.entry)].slot
                   : -1;
        break;
      }
      column = how.column;
      pen = how.pen;
    }
  }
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
        const bool shift = set == GlyphBytes::Set::kText          ? false
                           : set == GlyphBytes::Set::kLineDrawing ? true
                                                                  : writer.glass().lineDrawing;
        writer.pen(writer.rules().attributeAfter(writer.glass().rendition, cell), shift);
        writer.write(cell);
        break;
      }
      case PaintStep::Kind::kWrite:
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
