/*
 * Holds the 80x25 cells, the cursor and the text window. printItem applies the fit rule and passes
 * each byte to writeChar, which moves the cursor for a control code or stores the byte, while
 * newLine and scrollWindow move text only inside the window. Column 81 marks a full line whose
 * wrap waits for the next character or line end. Public calls that change anything raise version_;
 * the private helpers do not.
 */
#include "console/screen/screen.hpp"

namespace vox {

Screen::Screen() = default;

void Screen::setColors(int foreground, int background) {
  ++version_;
  foreColor_ = foreground;
  backColor_ = background;
  // Foreground 17 on background 9 gives 0x80 | 0x10 | 0x01 = 0x91.
  attribute_ = MakeAttribute(foreground, background);
}

void Screen::moveCursor(int row, int column) {
  ++version_;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Screen::setWindow(int top, int bottom) {
  windowTop_ = top;
  windowBottom_ = bottom;
  moveCursor(top, 1);
}

void Screen::clearWindow() {
  ++version_;
  for (int row = windowTop_; row <= windowBottom_; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column)
      cellAt(row, column) = Cell{' ', attribute_};
  }
  moveCursor(windowTop_, 1);
}

void Screen::scrollWindow() {
  // Rows are copied top down, so each row is read before it is overwritten; the cursor stays where
  // it is.
  for (int row = windowTop_; row < windowBottom_; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column)
      cellAt(row, column) = at(row + 1, column);
  }
  for (int column = 1; column <= kScreenColumns; ++column) {
    cellAt(windowBottom_, column) = Cell{' ', attribute_};
  }
}

void Screen::newLine() {
  ++version_;
  cursorColumn_ = 1;
  if (cursorRow_ == kScreenRows && windowBottom_ < kScreenRows) {
    // Row 25 outside the window: the line end lands on the window's last row.
    cursorRow_ = windowBottom_;
    scrollWindow();
  } else if (cursorRow_ == windowBottom_) {
    scrollWindow();
  } else {
    ++cursorRow_;
  }
}

void Screen::storeChar(std::uint8_t c) {
  // A full row waits at column 81 until something is written.
  if (wrapPending()) newLine();
  cellAt(cursorRow_, cursorColumn_) = Cell{c, attribute_};
  ++cursorColumn_;
}

void Screen::writeTab() {
  // At least one blank, then up to the next tab stop (9, 17, ... 73) or a full line.
  do {
    storeChar(' ');
  } while (!wrapPending() && (cursorColumn_ - 1) % 8 != 0);
}

int Screen::writeChar(std::uint8_t c) {
  switch (c) {
    case 7:
      // The 1 lets printItem count the bell.
      return 1;
    case 9:
      writeTab();
      return 0;
    case 10:
    case 13:
      // A pending wrap and this line end together move down one row only.
      newLine();
      return 0;
    case 11:
      moveCursor(windowTop_, 1);
      return 0;
    case 12:
      clearWindow();
      return 0;
    case 28:
      if (cursorColumn_ < kScreenColumns) {
        ++cursorColumn_;
      } else if (insideWindow() && cursorRow_ < windowBottom_) {
        moveCursor(cursorRow_ + 1, 1);
      }
      return 0;
    case 29:
      // The host cursor shows a pending wrap on column 80, so one step left gives 79.
      if (cursorColumn_ > kScreenColumns) {
        cursorColumn_ = kScreenColumns - 1;
      } else if (cursorColumn_ > 1) {
        --cursorColumn_;
      } else if (insideWindow() && cursorRow_ > windowTop_) {
        moveCursor(cursorRow_ - 1, kScreenColumns);
      }
      return 0;
    case 30:
      if (insideWindow() && cursorRow_ > windowTop_) --cursorRow_;
      return 0;
    case 31:
      if (insideWindow() && cursorRow_ < windowBottom_) ++cursorRow_;
      return 0;
    default:
      storeChar(c);
      return 0;
  }
}

int Screen::printItem(std::string_view text, bool endLine) {
  ++version_;
  int bells = 0;
  // From column 75 the room is 6, so a 7-character item starts a new line; at column 1 a longer
  // item just wraps.
  const int room = kWrapPending - cursorColumn_;
  if (static_cast<int>(text.size()) > room && cursorColumn_ != 1) newLine();
  for (char c : text) bells += writeChar(static_cast<std::uint8_t>(c));
  if (endLine) newLine();
  return bells;
}

int Screen::reportedRow() const {
  if (!wrapPending()) return cursorRow_;
  if (cursorRow_ == windowBottom_) return windowBottom_;
  if (cursorRow_ == kScreenRows && windowBottom_ < kScreenRows) return windowBottom_;
  return cursorRow_ + 1;
}

int Screen::reportedColumn() const { return wrapPending() ? 1 : cursorColumn_; }

}  // namespace vox
