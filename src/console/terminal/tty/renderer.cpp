#include "console/terminal/tty/renderer.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "console/terminal/tty/line_moves.hpp"
#include "console/terminal/tty/narrow_stripe.hpp"
#include "console/terminal/tty/paint_plan.hpp"
#include "console/terminal/tty/row_solver.hpp"

namespace vox {
namespace {

// A frame that leaves at least this many cells wrong, and costs at least this many bytes
// written over the glass, may be cheaper on a screen erased first.
constexpr int kWorthErasing = kScreenCells / 8;
constexpr int kWorthErasingBytes = 400;
// The fewest bytes a move of rows costs: IL or DL, and a move to the row.
constexpr int kLeastMoveBytes = 4;
// The moves of blocks of rows tried before a frame, the most promising first.
constexpr std::size_t kMovesTried = 4;
// The ways to erase the whole screen tried: one for each of the most common blank looks.
constexpr std::size_t kErasesTried = 2;

constexpr const char* kSyncStart = "\x1b[?2026h";
constexpr const char* kSyncEnd = "\x1b[?2026l";

}  // namespace

struct Renderer::State {
  PaintRules rules;
  PaintCosts costs{rules};
  Glass glass;
  // The cells of the last frame, and the rows the glass is known to show as they are there:
  // a row whose cells have not changed since needs no look.
  std::array<Cell, kScreenCells> lastFrame{};
  std::bitset<kScreenRows> rowsShown;
  std::string paletteSet, paletteReset;

  State(TerminalFeatures features, GlyphTable glyphs, std::string set, std::string reset)
      : rules{features, std::move(glyphs), true},
        paletteSet(std::move(set)),
        paletteReset(std::move(reset)) {}
  State(const State&) = delete;

  // The blank looks of `screen`, the most common first, each as the pen to erase in: with
  // the foreground the cells of that look have most, for the glyphs written after.
  std::vector<std::uint8_t> commonBlanks(const Screen& screen) const {
    std::array<int, 256> blanks{};
    std::array<std::array<int, 256>, 16> attrs{};  // by look, as the top four bits
    const std::uint8_t mask = rules.blankMask();
    for (int r = 1; r <= kScreenRows; ++r) {
      for (int c = 1; c <= kScreenColumns; ++c) {
        const Cell& cell = screen.at(r, c);
        if (IsBlankGlyph(cell.ch)) ++blanks[cell.attr & mask];
        ++attrs[(cell.attr & mask) >> 4][cell.attr];
      }
    }
    std::vector<std::uint8_t> pens;
    for (std::size_t i = 0; i < kErasesTried; ++i) {
      const auto most = std::max_element(blanks.begin(), blanks.end());
      if (*most == 0) break;
      const auto look = static_cast<std::size_t>(most - blanks.begin());
      *most = 0;
      const auto& counts = attrs[look >> 4];
      pens.push_back(static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) -
                                               counts.begin()));
    }
    return pens;
  }

  // The rows that may differ from the glass.
  std::bitset<kScreenRows> rowsToLookAt(const Screen& screen) const {
    std::bitset<kScreenRows> rows;
    for (int r = 1; r <= kScreenRows; ++r) {
      const Cell* last = &lastFrame[static_cast<std::size_t>(CellIndex(r, 1))];
      const bool same = rowsShown[static_cast<std::size_t>(r - 1)] &&
                        std::equal(last, last + kScreenColumns, &screen.at(r, 1));
      rows[static_cast<std::size_t>(r - 1)] = !same;
    }
    return rows;
  }

  int wrongCells(const Screen& screen, std::bitset<kScreenRows> rows, int& rowsWrong) const {
    int count = 0;
    rowsWrong = 0;
    for (int r = 1; r <= kScreenRows; ++r) {
      if (!rows[static_cast<std::size_t>(r - 1)]) continue;
      int here = 0;
      for (int c = 1; c <= kScreenColumns; ++c) {
        here += !glass.knows(r, c) || !rules.looksSame(glass.at(r, c), screen.at(r, c));
      }
      count += here;
      rowsWrong += here > 0;
    }
    return count;
  }

  // A frame planned ahead, as if the terminal repeated every glyph, and what it leaves.
  struct Ahead {
    std::array<Cell, kScreenCells> cells;
    int cursorRow, cursorColumn;
    bool cursorVisible;
    bool repeatChar, repeatWide;
    Glass glass;
    std::string out;
  };
  std::optional<Ahead> ahead;

  static std::array<Cell, kScreenCells> CellsOf(const Screen& screen) {
    std::array<Cell, kScreenCells> cells;
    std::copy(&screen.at(1, 1), &screen.at(1, 1) + kScreenCells, cells.begin());
    return cells;
  }

  bool plannedAhead(const Screen& screen) const {
    return ahead && ahead->repeatChar == rules.features.repeatChar &&
           ahead->repeatWide == rules.features.repeatWide &&
           ahead->cursorRow == screen.cursorRow() &&
           ahead->cursorColumn == screen.hostCursorColumn() &&
           ahead->cursorVisible == screen.cursorVisible() &&
           std::equal(ahead->cells.begin(), ahead->cells.end(), &screen.at(1, 1));
  }

  void planAhead(const Screen& screen) {
    const Glass glassBefore = glass;
    const std::array<Cell, kScreenCells> lastBefore = lastFrame;
    const std::bitset<kScreenRows> shownBefore = rowsShown;
    const TerminalFeatures featuresBefore = rules.features;
    if (rules.features.repeatListed) rules.features.repeatChar = rules.features.repeatWide = true;
    std::string out = paint(screen);
    ahead = Ahead{CellsOf(screen),           screen.cursorRow(),
                  screen.hostCursorColumn(), screen.cursorVisible(),
                  rules.features.repeatChar, rules.features.repeatWide,
                  std::move(glass),          std::move(out)};
    glass = glassBefore;
    lastFrame = lastBefore;
    rowsShown = shownBefore;
    rules.features = featuresBefore;
  }

  std::string frame(const Screen& screen) {
    std::string out;
    if (plannedAhead(screen)) {
      glass = std::move(ahead->glass);
      lastFrame = ahead->cells;
      rowsShown.set();
      out = std::move(ahead->out);
    } else {
      out = paint(screen);
    }
    ahead.reset();
    if (rules.features.synchronizedOutput && !out.empty()) out = kSyncStart + out + kSyncEnd;
    return out;
  }

  struct Option {
    std::string prelude;
    Glass glass;
    PaintPlan plan;
    std::size_t cost;
  };
  using Prepare = std::function<void(GlassWriter&, Glass&, std::string&)>;

  static Prepare EraseAllIn(std::uint8_t pen) {
    return [pen](GlassWriter& writer, Glass&, std::string&) {
      writer.pen(pen, writer.glass().lineDrawing);
      writer.eraseScreen();
    };
  }

  // The stripe's cells that the glass does not show yet, down it row by row: each run of them
  // on a row reached by the shortest move, in its pen, a glyph again repeated where the
  // terminal repeats it and that is shorter. A stripe is a few cells wide, so there is little
  // to choose but the moves, and no need to plan it.
  void paintStripe(const Screen& screen, const std::bitset<kScreenCells>& stripe,
                   GlassWriter& writer) const {
    const Glass& shown = writer.glass();
    for (int r = 1; r <= kScreenRows; ++r) {
      for (int c = 1; c <= kScreenColumns; ++c) {
        const Cell& cell = screen.at(r, c);
        if (!stripe.test(static_cast<std::size_t>(CellIndex(r, c))) ||
            (shown.knows(r, c) && rules.looksSame(shown.at(r, c), cell))) {
          continue;
        }
        const GlyphBytes& glyph = rules.glyphs[cell.ch];
        const bool shift = glyph.set == GlyphBytes::Set::kText          ? false
                           : glyph.set == GlyphBytes::Set::kLineDrawing ? true
                                                                        : shown.lineDrawing;
        writer.moveTo(r, c);
        writer.pen(rules.attributeAfter(shown.rendition, cell), shift);
        writer.write(cell);
        int same = 0;
        while (c + same + 1 <= kScreenColumns &&
               stripe.test(static_cast<std::size_t>(CellIndex(r, c + same + 1))) &&
               screen.at(r, c + same + 1) == cell) {
          ++same;
        }
        const bool repeats = rules.features.repeatChar &&
                             glyph.set != GlyphBytes::Set::kLineDrawing &&
                             (glyph.size == 1 || rules.features.repeatWide);
        if (same > 0 && repeats && row_plan::CountedCost(same) < same * glyph.size) {
          writer.repeat(same);
          c += same;
        }
      }
    }
  }

  // One way to paint `screen`: `prepare` (an erase, a move of rows), then, where `stripe` is
  // given, every cell but the stripe's, then the stripe. The glass is left as it is.
  Option option(const Screen& screen, const Prepare& prepare, std::bitset<kScreenRows> rows,
                const std::bitset<kScreenCells>* stripe) {
    PaintPlanner planner(rules, costs);
    Option option{{}, glass, {}, 0};
    GlassWriter writer(rules, option.glass, option.prelude);
    prepare(writer, option.glass, option.prelude);
    if (stripe) {
      CarryOut(planner.plan(option.glass, screen, rows, stripe), screen, writer);
      paintStripe(screen, *stripe, writer);
    }
    option.plan = planner.plan(option.glass, screen, rows);
    option.cost = option.prelude.size() + static_cast<std::size_t>(option.plan.cost);
    return option;
  }

  // Whether the stripe is surely shorter in a second sweep: on a glass cleared by `clear`,
  // nothing on its rows needs painting after it, the cell before it on each row shows another
  // background, and it has at least kStripeSureRows rows. In line, each of its rows then pays
  // two changes of pen (four bytes each at the least), into the stripe's background and out
  // of it for the next row; in a second sweep, a move of one byte more than the stripe is wide
  // (a line feed and backspaces), and once a move and a change of pen, some twenty bytes at
  // the most. Planning the sweep in line as well would double what the first screen of a run
  // takes to plan.
  bool endsItsRows(const Screen& screen, const Prepare& clear,
                   const std::bitset<kScreenCells>& stripe) const {
    constexpr int kStripeSureRows = 8;
    Glass cleared = glass;
    std::string scratch;
    GlassWriter writer(rules, cleared, scratch);
    clear(writer, cleared, scratch);
    int rowsEnded = 0;
    for (int r = 1; r <= kScreenRows; ++r) {
      int last = 0;
      for (int c = 1; c <= kScreenColumns; ++c) {
        if (stripe.test(static_cast<std::size_t>(CellIndex(r, c)))) last = c;
      }
      if (last == 0) continue;
      int first = last;
      while (first > 1 && stripe.test(static_cast<std::size_t>(CellIndex(r, first - 1)))) --first;
      if (first == 1 || rules.sameBlank(screen.at(r, first - 1).attr, screen.at(r, first).attr))
        return false;
      for (int c = last + 1; c <= kScreenColumns; ++c) {
        if (!cleared.knows(r, c) || !rules.looksSame(cleared.at(r, c), screen.at(r, c)))
          return false;
      }
      ++rowsEnded;
    }
    return rowsEnded >= kStripeSureRows;
  }

  // The bytes that take the glass to `screen`, the glass and the last frame updated.
  std::string paint(const Screen& screen) {
    std::optional<Option> best;
    auto take = [&best](Option option) {
      if (!best || option.cost < best->cost) best = std::move(option);
    };
    auto consider = [&](const Prepare& prepare,
                        std::bitset<kScreenRows> rows = std::bitset<kScreenRows>().set()) {
      take(option(screen, prepare, rows, nullptr));
    };

    const std::bitset<kScreenRows> rows = rowsToLookAt(screen);
    if (rows.none() && glass.cursorShown == screen.cursorVisible() &&
        (!screen.cursorVisible() ||
         (glass.row == screen.cursorRow() && glass.column == screen.hostCursorColumn()))) {
      return {};
    }
    int rowsWrong = 0;
    const int wrong = wrongCells(screen, rows, rowsWrong);
    if (glass.known.none()) {
      // Whatever was on the glass goes: erased in the colour most blanks of the frame have
      // where the terminal erases in colour; in a larger window in the terminal's colours, for
      // the margins; else every cell is written anyway.
      Prepare clear = [](GlassWriter&, Glass&, std::string&) {};
      if (!rules.exactWindow) {
        clear = [](GlassWriter& writer, Glass&, std::string&) {
          writer.defaultPen();
          writer.eraseScreen();
        };
      } else if (rules.features.backgroundErase) {
        if (const std::vector<std::uint8_t> pens = commonBlanks(screen); !pens.empty()) {
          clear = EraseAllIn(pens.front());
        }
      }
      // A narrow stripe (a window's shadow) in a second sweep: planned that way alone where it
      // is surely the shorter, else beside the sweep in line.
      const auto stripe = NarrowStripe(&screen.at(1, 1));
      const std::bitset<kScreenRows> all = std::bitset<kScreenRows>().set();
      if (stripe && endsItsRows(screen, clear, *stripe)) {
        take(option(screen, clear, all, &*stripe));
      } else {
        consider(clear);
        if (stripe) take(option(screen, clear, all, &*stripe));
      }
    } else {
      consider([](GlassWriter&, Glass&, std::string&) {}, rows);
      const PaintPlan& plain = best->plan;
      // A screen erased first pays where most of it changes.
      if (rules.eraseLineInColour() && wrong >= kWorthErasing && plain.cost >= kWorthErasingBytes) {
        for (std::uint8_t pen : commonBlanks(screen)) consider(EraseAllIn(pen));
      }
      if ((rules.features.insertDeleteLines || rules.features.scrollRegion) && rowsWrong >= 2) {
        const std::array<int, kScreenRows + 1> rowCost = plain.rowCost;
        for (const LineMove& move : LineMoveCandidates(rules, glass, screen, kMovesTried)) {
          // Only the rows the move touches change on the glass; it is planned where what the
          // rows it brings cost now exceeds what it costs at least.
          std::bitset<kScreenRows> touched = rows;
          const int n = move.shift > 0 ? move.shift : -move.shift;
          const int top = move.shift > 0 ? move.top - n : move.top;
          const int bottom = move.shift > 0 ? move.bottom : move.bottom + n;
          int saved = -kLeastMoveBytes;
          for (int r = top; r <= bottom; ++r) touched.set(static_cast<std::size_t>(r - 1));
          for (int r = move.top; r <= move.bottom; ++r)
            saved += rowCost[static_cast<std::size_t>(r)];
          if (saved <= 0) continue;
          consider([&](GlassWriter&, Glass& trial,
                       std::string& out) { MoveLines(rules, move, trial, out); },
                   touched);
        }
      }
    }

    glass = std::move(best->glass);
    std::string out = std::move(best->prelude);
    GlassWriter writer(rules, glass, out);
    CarryOut(best->plan, screen, writer);
    writer.showCursor(screen.cursorVisible());
    for (int r = 1; r <= kScreenRows; ++r) {
      std::copy(&screen.at(r, 1), &screen.at(r, 1) + kScreenColumns,
                &lastFrame[static_cast<std::size_t>(CellIndex(r, 1))]);
    }
    rowsShown.set();
    return out;
  }
};

Renderer::Renderer(TerminalFeatures features, GlyphTable glyphs, std::string paletteSet,
                   std::string paletteReset)
    : state_(std::make_unique<State>(features, std::move(glyphs), std::move(paletteSet),
                                     std::move(paletteReset))) {}
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;
Renderer::~Renderer() = default;

const TerminalFeatures& Renderer::features() const { return state_->rules.features; }

void Renderer::learnRepeat(const RepeatAnswer& answer) { answer.applyTo(state_->rules.features); }

void Renderer::learnSynchronizedOutput(bool has) {
  state_->rules.features.synchronizedOutput = has;
}

std::string Renderer::begin() {
  state_->ahead.reset();
  state_->glass.cursorShown = false;
  std::string out = "\x1b[?25l\x1b[?7l";
  const GlyphTable& glyphs = state_->rules.glyphs;
  if (glyphs.usesLineDrawing()) {
    out += glyphs.lineDrawing().enable + glyphs.lineDrawing().off;
    state_->glass.lineDrawing = false;
  }
  return out + state_->paletteSet;
}

void Renderer::invalidate() {
  // Only what the cells and the cursor's place are is lost; the cursor's visibility and the
  // character set shifted in are not.
  Glass& glass = state_->glass;
  const std::optional<bool> cursorShown = glass.cursorShown;
  const bool lineDrawing = glass.lineDrawing;
  glass = Glass{};
  glass.cursorShown = cursorShown;
  glass.lineDrawing = lineDrawing;
  state_->rowsShown.reset();
  state_->ahead.reset();
}

std::string Renderer::frame(const Screen& screen) { return state_->frame(screen); }

void Renderer::planAhead(const Screen& screen) { state_->planAhead(screen); }

std::string Renderer::tooSmall(int columns, int rows) {
  invalidate();
  state_->glass.rendition = kDefaultRendition;
  // The notice in the terminal's own colours and letters.
  std::string out = "\x1b[0m";
  if (state_->glass.lineDrawing) out += state_->rules.glyphs.lineDrawing().off;
  state_->glass.lineDrawing = false;
  return out +
         "\x1b[H\x1b[2JVOXPREP needs a terminal of at least 80 columns by 25 rows;\r\n"
         "this one has " +
         std::to_string(columns) + " by " + std::to_string(rows) + ". Please enlarge it to go on.";
}

void Renderer::setWindow(int columns, int rows) {
  const bool exact = columns == kScreenColumns && rows == kScreenRows;
  if (exact == state_->rules.exactWindow) return;
  state_->rules.exactWindow = exact;
  invalidate();
}

std::string Renderer::end() const {
  std::string out = "\x1b[0m";
  if (state_->rules.glyphs.usesLineDrawing()) out += state_->rules.glyphs.lineDrawing().off;
  // Row 25 then a line end: the shell's prompt comes below the last screen, whatever the
  // terminal's height; a line that scrolls in takes the terminal's own colours.
  return out + "\x1b[?7h\x1b[25;1H\r\n\x1b[?25h" + state_->paletteReset;
}

std::string Renderer::crashReset() const {
  std::string out = "\x1b[0m";
  if (state_->rules.glyphs.usesLineDrawing()) out += state_->rules.glyphs.lineDrawing().off;
  return out + "\x1b[?7h\x1b[?25h\r\n" + state_->paletteReset;
}

std::string Renderer::lend() const {
  std::string out = state_->paletteReset;
  if (state_->rules.glyphs.usesLineDrawing()) out += state_->rules.glyphs.lineDrawing().off;
  return out + "\x1b[?7h\x1b[?25h";
}

Renderer RendererFor(std::string_view term, const std::optional<TerminfoFacts>& entry,
                     std::string_view codeset, Palette palette) {
  return Renderer(FeaturesFor(term, entry),
                  GlyphTable(CharsetForCodeset(codeset), LineDrawingFor(term, entry)),
                  PaletteSetBytes(palette, term), PaletteResetBytes(palette, term));
}

}  // namespace vox
