#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vox {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
// The cursor column that means "the line is full and a wrap is pending".
inline constexpr int kWrapPending = kScreenColumns + 1;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Attribute byte of a foreground 0-31 and background 0-15: blink for foregrounds 16 and up,
// the background folded into 0-7, the foreground into 0-15.
constexpr std::uint8_t MakeAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0) | ((background % 8) << 4) |
                                   (foreground % 16));
}

// The 80x25 cells with the cursor and the text window, and the rules by which text lands on
// them: the pending wrap at column 81, the fit rule, new lines, scrolling inside the window
// only and the control codes. Arguments are whole numbers already checked by the console.
class Screen {
 public:
  Screen();

  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
  // Grows with every change: a screen whose version has not moved need not be shown again.
  std::uint64_t version() const { return version_; }

  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }  // 1-81
  bool wrapPending() const { return cursorColumn_ == kWrapPending; }
  int windowTop() const { return windowTop_; }
  int windowBottom() const { return windowBottom_; }
  std::uint8_t attribute() const { return attribute_; }
  int foreColor() const { return foreColor_; }
  int backColor() const { return backColor_; }
  int borderColor() const { return borderColor_; }
  bool cursorVisible() const { return cursorVisible_; }

  void setColors(int foreground, int background);
  void setBorder(int border) {
    borderColor_ = border;
    ++version_;
  }
  void setCursorVisible(bool visible) {
    cursorVisible_ = visible;
    ++version_;
  }
  // The cursor position; a column of its own ends any pending wrap.
  void moveCursor(int row, int column);
  void setWindow(int top, int bottom);
  void clearWindow();

  // Writes one text item by the fit rule, optionally ending the line; returns the number of
  // bells that code 7 asked for.
  int printItem(std::string_view text, bool endLine);
  void newLine();

  // The row and column where the next character goes, as the program asks for them.
  int reportedRow() const;
  int reportedColumn() const;

  // The cell the host cursor stands on: column 80 while a wrap is pending.
  int hostCursorColumn() const { return wrapPending() ? kScreenColumns : cursorColumn_; }

 private:
  static int index(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }
  Cell& cellAt(int row, int column) { return cells_[index(row, column)]; }
  bool insideWindow() const { return cursorRow_ >= windowTop_ && cursorRow_ <= windowBottom_; }
  int writeChar(std::uint8_t c);
  void storeChar(std::uint8_t c);
  void writeTab();
  void scrollWindow();

  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int windowTop_ = 1;
  int windowBottom_ = 24;
  int foreColor_ = 7;
  int backColor_ = 0;
  int borderColor_ = 0;
  std::uint8_t attribute_ = 0x07;
  bool cursorVisible_ = false;
  std::uint64_t version_ = 0;
};

}  // namespace vox
