#include "console/terminal/tty/renderer.hpp"

#include <cstdint>
#include <map>
#include <utility>

#include "console/screen/cp437.hpp"
#include "console/terminal/tty/terminal_sequences.hpp"

namespace vox {
namespace {

// A frame that changes more cells than this may be cheaper drawn on a freshly erased screen.
constexpr int kManyChangedCells = kScreenRows * kScreenColumns / 2;

int Index(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }

bool IsBlank(std::uint8_t ch) { return Cp437ToUnicode(ch) == U' '; }

std::string Glyph(std::uint8_t ch) {
  std::string bytes;
  AppendUtf8(bytes, Cp437ToUnicode(ch));
  return bytes;
}

}  // namespace

// Draws one frame onto a Glass, appending the bytes to `out`.
class Renderer::Painter {
 public:
  Painter(const TerminalFeatures& features, Glass& glass, const Screen& screen, std::string& out)
      : features_(features), glass_(glass), screen_(screen), out_(out) {}

  // Erases the whole screen first: in the background most blanks of the frame have where the
  // terminal erases in colour, else in its own colours, which no cell of the frame has.
  void eraseAll() {
    if (features_.backgroundErase) {
      setRendition(mostCommonBlank());
      out_ += "\x1b[2J";
      for (Cell& cell : glass_.cells) cell = erased();
      glass_.known.set();
    } else {
      out_ += "\x1b[0m\x1b[2J";
      glass_.rendition = kDefaultRendition;
      glass_.known.reset();
    }
  }

  int changedCells() const {
    int count = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) count += dirty(row, column);
    }
    return count;
  }

  void paint() {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = nextDirty(row, 1); column <= kScreenColumns;
           column = nextDirty(row, column)) {
        reach(row, column);
        column = draw(row, column);
      }
    }
    const bool cursorWanted = screen_.cursorVisible();
    if (cursorWanted) moveTo(screen_.cursorRow(), screen_.hostCursorColumn());
    if (glass_.cursorShown != cursorWanted) out_ += cursorWanted ? "\x1b[?25h" : "\x1b[?25l";
    glass_.cursorShown = cursorWanted;
  }

 private:
  const Cell& want(int row, int column) const { return screen_.at(row, column); }
  const Cell& shown(int row, int column) const { return glass_.cells[Index(row, column)]; }

  // Two blanks look the same when their backgrounds do, and their blink where it lights the
  // background.
  bool sameBlank(std::uint8_t a, std::uint8_t b) const {
    return (a & blankMask()) == (b & blankMask());
  }

  bool looksSame(const Cell& a, const Cell& b) const {
    const bool blankA = IsBlank(a.ch);
    if (blankA != IsBlank(b.ch)) return false;
    return blankA ? sameBlank(a.attr, b.attr) : a == b;
  }

  bool dirty(int row, int column) const {
    return !glass_.known[Index(row, column)] || !looksSame(shown(row, column), want(row, column));
  }

  int nextDirty(int row, int from) const {
    int column = from;
    while (column <= kScreenColumns && !dirty(row, column)) ++column;
    return column;
  }

  // What of an attribute shows on a blank.
  std::uint8_t blankMask() const { return features_.blinkShowsOnBlanks ? 0xF0 : 0x70; }

  // The attribute to write a cell in after `rendition`: a blank keeps what of the rendition
  // does not show on it, so that the SGR changes as little as it can.
  std::uint8_t attributeAfter(int rendition, const Cell& cell) const {
    if (rendition < 0 || !IsBlank(cell.ch)) return cell.attr;
    return static_cast<std::uint8_t>((rendition & ~blankMask()) | (cell.attr & blankMask()));
  }
  std::uint8_t attributeFor(const Cell& cell) const {
    return attributeAfter(glass_.rendition, cell);
  }

  // What an erased cell shows after an erase in the current rendition.
  Cell erased() const { return Cell{' ', static_cast<std::uint8_t>(glass_.rendition)}; }

  std::uint8_t mostCommonBlank() const {
    std::map<std::uint8_t, int> counts;
    const std::uint8_t seen = blankMask();
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& cell = want(row, column);
        if (IsBlank(cell.ch)) ++counts[cell.attr & seen];
      }
    }
    std::pair<std::uint8_t, int> best{want(1, 1).attr, 0};
    for (const auto& [attr, count] : counts) {
      if (count > best.second) best = {attr, count};
    }
    // Keep a foreground the frame will use, for the writes that follow.
    return static_cast<std::uint8_t>(best.first | (want(1, 1).attr & 0x0F));
  }

  void setRendition(std::uint8_t attr) {
    out_ += RenditionChange(glass_.rendition, attr, features_.eightColors);
    glass_.rendition = attr;
  }

  std::string motion(int row, int column) const {
    return CursorMotion(glass_.row, glass_.column, row, column, features_.absoluteColumnRow);
  }

  void moveTo(int row, int column) {
    out_ += motion(row, column);
    glass_.row = row;
    glass_.column = column;
  }

  void put(int row, int column, const Cell& cell) {
    const std::uint8_t attr = attributeFor(cell);
    setRendition(attr);
    out_ += Glyph(cell.ch);
    glass_.cells[Index(row, column)] = Cell{cell.ch, attr};
    glass_.known.set(Index(row, column));
    // Without autowrap the cursor stays on column 80 after writing there.
    if (column < kScreenColumns) ++glass_.column;
  }

  // Gets the cursor to a changed cell: by moving it, or, when that is cheaper, by writing
  // again the unchanged cells between it and the cell.
  void reach(int row, int column) {
    if (glass_.row == row && glass_.column > 0 && glass_.column < column) {
      std::size_t rewrite = 0;
      int rendition = glass_.rendition;
      for (int c = glass_.column; c < column; ++c) {
        const Cell& cell = want(row, c);
        const std::uint8_t attr = attributeAfter(rendition, cell);
        rewrite += RenditionChange(rendition, attr, features_.eightColors).size();
        rewrite += Glyph(cell.ch).size();
        rendition = attr;
      }
      if (rewrite <= motion(row, column).size()) {
        for (int c = glass_.column; c < column; ++c) put(row, c, want(row, c));
        return;
      }
    }
    moveTo(row, column);
  }

  // Draws what starts at a changed cell under the cursor; returns the column after it.
  int draw(int row, int column) {
    const Cell& cell = want(row, column);
    if (features_.backgroundErase && IsBlank(cell.ch)) return drawBlanks(row, column);
    put(row, column, cell);
    // The same glyph in the same colours further on: repeated, over unchanged cells too, up
    // to the last changed one; a glyph of several bytes only where the terminal showed that
    // it repeats one.
    const bool wide = Glyph(cell.ch).size() > 1;
    if (!features_.repeatChar || (wide && !features_.repeatWide)) return column + 1;
    const Cell written = shown(row, column);
    int last = column;
    for (int c = column + 1; c <= kScreenColumns && looksSame(want(row, c), written); ++c) {
      if (dirty(row, c)) last = c;
    }
    const int repeats = last - column;
    const std::string rep = "\x1b[" + std::to_string(repeats) + "b";
    if (repeats == 0 || rep.size() >= Glyph(cell.ch).size() * repeats) return column + 1;
    out_ += rep;
    for (int c = column + 1; c <= last; ++c) glass_.cells[Index(row, c)] = written;
    for (int c = column + 1; c <= last; ++c) glass_.known.set(Index(row, c));
    glass_.column = std::min(last + 1, kScreenColumns);
    return last + 1;
  }

  // A run of blanks of one background from a changed blank under the cursor: written, erased
  // with ECH, or erased to the end of the line, whichever costs least with the move to the
  // next change after it.
  int drawBlanks(int row, int column) {
    const std::uint8_t attr = attributeFor(want(row, column));
    int end = column, last = column;
    while (end <= kScreenColumns && IsBlank(want(row, end).ch) &&
           sameBlank(want(row, end).attr, attr)) {
      if (dirty(row, end)) last = end;
      ++end;
    }
    const int count = last - column + 1;
    const int next = nextDirty(row, end);
    auto toNext = [&](int from) {
      return next > kScreenColumns
                 ? std::size_t{0}
                 : CursorMotion(row, from, row, next, features_.absoluteColumnRow).size();
    };
    const std::string spaces = std::string(static_cast<std::size_t>(count), ' ');
    std::string written = spaces;
    if (features_.repeatChar && count > 1) {
      const std::string rep = " \x1b[" + std::to_string(count - 1) + "b";
      if (rep.size() < written.size()) written = rep;
    }
    const std::size_t writeCost = written.size() + toNext(std::min(last + 1, kScreenColumns));
    const std::string ech = "\x1b[" + std::to_string(count) + "X";
    const std::size_t echCost = features_.eraseChars ? ech.size() + toNext(column) : SIZE_MAX;
    const std::size_t elCost = end > kScreenColumns ? 3 : SIZE_MAX;

    setRendition(attr);
    if (elCost <= echCost && elCost <= writeCost) {
      out_ += "\x1b[K";
      eraseCells(row, column, kScreenColumns);
      return kScreenColumns + 1;
    }
    if (echCost <= writeCost) {
      out_ += ech;
      eraseCells(row, column, last);
      return last + 1;
    }
    out_ += written;
    for (int c = column; c <= last; ++c) {
      glass_.cells[Index(row, c)] = Cell{' ', attr};
      glass_.known.set(Index(row, c));
    }
    glass_.column = std::min(last + 1, kScreenColumns);
    return last + 1;
  }

  void eraseCells(int row, int from, int to) {
    for (int c = from; c <= to; ++c) {
      glass_.cells[Index(row, c)] = erased();
      glass_.known.set(Index(row, c));
    }
  }

  const TerminalFeatures& features_;
  Glass& glass_;
  const Screen& screen_;
  std::string& out_;
};

std::string Renderer::begin() {
  glass_.cursorShown = false;
  return "\x1b[?25l\x1b[?7l";
}

void Renderer::invalidate() {
  // Only what the cells and the cursor's place are is lost; the cursor's visibility is not.
  const std::optional<bool> cursorShown = glass_.cursorShown;
  glass_ = Glass{};
  glass_.cursorShown = cursorShown;
}

std::string Renderer::frame(const Screen& screen) {
  std::string out;
  Painter painter(features_, glass_, screen, out);
  if (glass_.known.none()) {
    painter.eraseAll();
    painter.paint();
    return out;
  }
  std::optional<Glass> before;
  if (features_.backgroundErase && painter.changedCells() > kManyChangedCells) before = glass_;
  painter.paint();
  if (before) {
    std::string erasedFirst;
    Painter again(features_, *before, screen, erasedFirst);
    again.eraseAll();
    again.paint();
    if (erasedFirst.size() < out.size()) {
      glass_ = *before;
      return erasedFirst;
    }
  }
  return out;
}

std::string Renderer::tooSmall(int columns, int rows) {
  invalidate();
  return "\x1b[0m\x1b[H\x1b[2JVOXPREP needs a terminal of at least 80 columns by 25 rows;\r\n"
         "this one has " +
         std::to_string(columns) + " by " + std::to_string(rows) + ". Please enlarge it to go on.";
}

std::string Renderer::end() const {
  // Row 25 then a line end: the shell's prompt comes below the last screen, whatever the
  // terminal's height.
  return "\x1b[0m\x1b[?7h\x1b[25;1H\r\n\x1b[?25h";
}

}  // namespace vox
