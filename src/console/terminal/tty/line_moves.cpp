#include "console/terminal/tty/line_moves.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace vox {
namespace {

// What a move costs at least, beyond the cells: the first rows it saves must pay for it.
constexpr int kLeastWorth = 12;

}  // namespace

std::vector<LineMove> LineMoveCandidates(const PaintRules& rules, const Glass& glass,
                                         const Screen& screen, std::size_t most) {
  // A row's look as one number, the same for rows that look the same (an unknown cell makes
  // the glass's row match nothing): rows are compared cell by cell only where these agree.
  auto look = [&rules](const Cell& cell) -> std::uint64_t {
    return IsBlankGlyph(cell.ch) ? 0x20000u | (cell.attr & rules.blankMask())
                                 : (std::uint64_t{cell.ch} << 8) | cell.attr;
  };
  std::array<std::uint64_t, kScreenRows + 1> shownHash{}, wantedHash{};
  std::array<bool, kScreenRows + 1> whole{};
  for (int r = 1; r <= kScreenRows; ++r) {
    std::uint64_t shown = 1469598103934665603u, wanted = shown;
    whole[r] = true;
    for (int c = 1; c <= kScreenColumns; ++c) {
      whole[r] = whole[r] && glass.knows(r, c);
      shown = (shown ^ look(glass.at(r, c))) * 1099511628211u;
      wanted = (wanted ^ look(screen.at(r, c))) * 1099511628211u;
    }
    shownHash[r] = shown;
    wantedHash[r] = wanted;
  }
  // same[i][k]: row i of the screen is what row k of the glass shows.
  std::array<std::array<bool, kScreenRows + 1>, kScreenRows + 1> same{};
  std::array<int, kScreenRows + 1> wrong{}, right{};
  for (int i = 1; i <= kScreenRows; ++i) {
    for (int k = 1; k <= kScreenRows; ++k) {
      bool all = whole[k] && shownHash[k] == wantedHash[i];
      for (int c = 1; c <= kScreenColumns && all; ++c) {
        all = rules.looksSame(glass.at(k, c), screen.at(i, c));
      }
      same[i][k] = all;
    }
    for (int c = 1; c <= kScreenColumns; ++c) {
      const bool ok = glass.knows(i, c) && rules.looksSame(glass.at(i, c), screen.at(i, c));
      (ok ? right : wrong)[i] += 1;
    }
  }
  struct Scored {
    LineMove move;
    int score;
  };
  std::vector<Scored> scored;
  for (int shift = -(kScreenRows - 1); shift <= kScreenRows - 1; ++shift) {
    if (shift == 0) continue;
    const int first = std::max(1, 1 + shift), last = std::min(kScreenRows, kScreenRows + shift);
    for (int top = first; top <= last;) {
      if (!same[top][top - shift]) {
        ++top;
        continue;
      }
      int bottom = top;
      while (bottom + 1 <= last && same[bottom + 1][bottom + 1 - shift]) ++bottom;
      int score = -kLeastWorth;
      for (int i = top; i <= bottom; ++i) score += wrong[i];
      // The rows the block leaves are blank afterwards.
      const int n = shift > 0 ? shift : -shift;
      const int leftFrom = shift > 0 ? top - n : bottom + 1;
      for (int r = leftFrom; r < leftFrom + n; ++r) {
        if (r >= 1 && r <= kScreenRows && (r < top || r > bottom)) score -= right[r];
      }
      if (score > 0) scored.push_back({{top, bottom, shift}, score});
      top = bottom + 1;
    }
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });
  std::vector<LineMove> moves;
  for (std::size_t i = 0; i < scored.size() && i < most; ++i) moves.push_back(scored[i].move);
  return moves;
}

void MoveLines(const PaintRules& rules, const LineMove& move, Glass& glass, std::string& out) {
  const int n = move.shift > 0 ? move.shift : -move.shift;
  const bool down = move.shift > 0;
  // The rows the move touches: the block and the rows it leaves.
  const int regionTop = down ? move.top - n : move.top;
  const int regionBottom = down ? move.bottom : move.bottom + n;
  // In a window taller than the screen the terminal's own region goes on below it, so a region
  // is always set, and lines are always deleted below a block that moves down: nothing of the
  // screen may be pushed into the margin.
  const bool fullRegion = regionTop == 1 && regionBottom == kScreenRows && rules.exactWindow;

  std::optional<Glass> bestGlass;
  std::string bestBytes;
  auto attempt = [&](const std::function<void(GlassWriter&)>& how) {
    Glass trial = glass;
    std::string bytes;
    GlassWriter writer(rules, trial, bytes);
    // A terminal may erase in colour though its entry does not say so (tmux does).
    if (!rules.exactWindow) writer.defaultPen();
    how(writer);
    if (!bestGlass || bytes.size() < bestBytes.size()) {
      bestGlass = trial;
      bestBytes = std::move(bytes);
    }
  };
  auto toRow = [](GlassWriter& writer, int row) {
    const int column = writer.glass().column > 0 ? writer.glass().column : 1;
    writer.moveTo(row, column);
  };

  if (rules.features.insertDeleteLines) {
    // Lines deleted where the block goes and inserted where it was, so that the rows below
    // the region come back to their places.
    attempt([&](GlassWriter& writer) {
      if (down) {
        if (move.bottom < kScreenRows || !rules.exactWindow) {
          toRow(writer, move.bottom - n + 1);
          writer.deleteLines(n);
        }
        toRow(writer, regionTop);
        writer.insertLines(n);
      } else {
        toRow(writer, move.top);
        writer.deleteLines(n);
        if (regionBottom < kScreenRows) {
          toRow(writer, move.bottom + 1);
          writer.insertLines(n);
        }
      }
    });
  }
  if (rules.features.scrollRegion) {
    for (const bool byLines : {false, true}) {
      if (byLines && !rules.features.insertDeleteLines) continue;
      attempt([&](GlassWriter& writer) {
        if (!fullRegion) writer.scrollRegion(regionTop, regionBottom);
        if (byLines) {
          toRow(writer, regionTop);
          if (down) {
            writer.insertLines(n);
          } else {
            writer.deleteLines(n);
          }
        } else if (down) {
          toRow(writer, regionTop);
          for (int i = 0; i < n; ++i) writer.scrollDownAtTop();
        } else {
          toRow(writer, regionBottom);
          for (int i = 0; i < n; ++i) writer.scrollUpAtBottom();
        }
        if (!fullRegion) writer.scrollRegion(0, 0);
      });
    }
  }
  if (!bestGlass) return;
  glass = *bestGlass;
  out += bestBytes;
}

}  // namespace vox
