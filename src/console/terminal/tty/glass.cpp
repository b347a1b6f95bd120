/*
 * Appends terminal control sequences to an output string and updates the Glass after each one, so
 * the model tracks what the terminal shows: cells, which cells are known, cursor position,
 * rendition, line-drawing shift and cursor visibility. The writer keeps the scrolling region's
 * bounds itself, so line inserts, deletes and scrolls shift the same rows the terminal does.
 * Erased cells take the current rendition and count as known only when the terminal erases in
 * colour and that rendition is known. PaintCosts measures SGR changes with the same
 * RenditionChange that pen writes.
 */
#include "console/terminal/tty/glass.hpp"

#include <algorithm>

namespace vox {
namespace {

// A CSI sequence with a count, the count left out where it is 1.
std::string CountedCsi(int count, char final) {
  // An omitted count means 1: count 1 gives "ESC [ b", count 3 gives "ESC [ 3 b".
  return count == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(count) + final;
}

}  // namespace

void GlassWriter::pen(std::uint8_t attr, bool lineDrawing) {
  out_ += RenditionChange(glass_.rendition, attr, rules_.features.eightColors);
  glass_.rendition = attr;
  if (lineDrawing != glass_.lineDrawing) {
    out_ += lineDrawing ? rules_.glyphs.lineDrawing().on : rules_.glyphs.lineDrawing().off;
    glass_.lineDrawing = lineDrawing;
  }
}

void GlassWriter::defaultPen() {
  // kUnknownRendition differs from kDefaultRendition, so an unknown rendition still gets the
  // reset.
  if (glass_.rendition == kDefaultRendition) return;
  out_ += "\x1b[m";
  glass_.rendition = kDefaultRendition;
}

void GlassWriter::moveTo(int row, int column) {
  out_ += CursorMotion(glass_.row, glass_.column, row, column, rules_.features.absoluteColumnRow);
  glass_.row = row;
  glass_.column = column;
}

void GlassWriter::write(const Cell& cell) {
  out_ += rules_.glyphs[cell.ch].view();
  const int at = CellIndex(glass_.row, glass_.column);
  // The model stores the pen's rendition, not cell.attr, because the terminal paints with whatever
  // pen is set.
  glass_.cells[at] = Cell{cell.ch, static_cast<std::uint8_t>(glass_.rendition)};
  glass_.known.set(at);
  // Without autowrap the cursor stays on column 80 after writing there.
  if (glass_.column < kScreenColumns) ++glass_.column;
}

void GlassWriter::repeat(int count) {
  // The glyph just written stands left of the cursor.
  const Cell written = glass_.at(glass_.row, glass_.column - 1);
  out_ += CountedCsi(count, 'b');
  for (int i = 0; i < count; ++i) {
    const int at = CellIndex(glass_.row, glass_.column);
    glass_.cells[at] = written;
    glass_.known.set(at);
    if (glass_.column < kScreenColumns) ++glass_.column;
  }
}

void GlassWriter::eraseChars(int count) {
  out_ += CountedCsi(count, 'X');
  // At column 78 with count 5, last is min(80, 82) = 80, so only columns 78 to 80 change; the
  // cursor stays put.
  const int last = std::min(kScreenColumns, glass_.column + count - 1);
  for (int c = glass_.column; c <= last; ++c) {
    const int at = CellIndex(glass_.row, c);
    glass_.cells[at] = erased();
    // Without colour erase the terminal's blank background can't be predicted, so these cells
    // become unknown.
    glass_.known[at] = erasesInColour();
  }
}

void GlassWriter::eraseLine() {
  out_ += "\x1b[K";
  for (int c = glass_.column; c <= kScreenColumns; ++c) {
    const int at = CellIndex(glass_.row, c);
    glass_.cells[at] = erased();
    glass_.known[at] = erasesInColour();
  }
}

void GlassWriter::eraseScreen() {
  out_ += "\x1b[2J";
  glass_.cells.fill(erased());
  if (erasesInColour()) {
    glass_.known.set();
  } else {
    glass_.known.reset();
  }
}

void GlassWriter::scrollRegion(int top, int bottom) {
  if (top == 0) {
    out_ += "\x1b[r";
    regionTop_ = 1;
    regionBottom_ = kScreenRows;
  } else {
    out_ += "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
    regionTop_ = top;
    regionBottom_ = bottom;
  }
  // DECSTBM homes the cursor, so the model does too.
  glass_.row = 1;
  glass_.column = 1;
}

void GlassWriter::insertLines(int count) {
  out_ += CountedCsi(count, 'L');
  shiftRows(glass_.row, regionBottom_, count);
  // Terminals differ on where the column goes.
  glass_.column = 0;
}

void GlassWriter::deleteLines(int count) {
  out_ += CountedCsi(count, 'M');
  shiftRows(glass_.row, regionBottom_, -count);
  glass_.column = 0;
}

void GlassWriter::scrollUpAtBottom() {
  // Scrolls only when the cursor sits on the region's bottom row; the row is left as it was.
  out_ += "\n";
  shiftRows(regionTop_, regionBottom_, -1);
}

void GlassWriter::scrollDownAtTop() {
  out_ += "\x1bM";
  shiftRows(regionTop_, regionBottom_, 1);
}

void GlassWriter::showCursor(bool shown) {
  if (glass_.cursorShown == shown) return;
  out_ += shown ? "\x1b[?25h" : "\x1b[?25l";
  glass_.cursorShown = shown;
}

void GlassWriter::shiftRows(int top, int bottom, int count) {
  auto copyRow = [this](int from, int to) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      glass_.cells[CellIndex(to, c)] = glass_.cells[CellIndex(from, c)];
      glass_.known[CellIndex(to, c)] = glass_.known[CellIndex(from, c)];
    }
  };
  auto eraseRow = [this](int row) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      glass_.cells[CellIndex(row, c)] = erased();
      glass_.known[CellIndex(row, c)] = erasesInColour();
    }
  };
  // A downward shift walks bottom-up so each source row is read before it is overwritten: top 1,
  // bottom 5, count 2 copies rows 3, 2, 1 into 5, 4, 3 and erases rows 2 and 1.
  if (count > 0) {
    for (int r = bottom; r >= top; --r) {
      if (r - count >= top) {
        copyRow(r - count, r);
      } else {
        eraseRow(r);
      }
    }
  } else {
    for (int r = top; r <= bottom; ++r) {
      if (r - count <= bottom) {
        copyRow(r - count, r);
      } else {
        eraseRow(r);
      }
    }
  }
}

std::uint8_t PaintCosts::sgrOf(int from, std::uint8_t to) const {
  return static_cast<std::uint8_t>(RenditionChange(from, to, rules_.features.eightColors).size());
}

}  // namespace vox
