#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vox::test {

// A small model of an ANSI terminal, enough to read back what the renderer writes: cursor
// positioning, erase, SGR colours, cursor visibility and autowrap, UTF-8 glyphs.
class AnsiModel {
 public:
  struct Cell {
    char32_t glyph = U' ';
    int fg = -1;  // ANSI colour number 0-15; -1 the terminal's default
    int bg = -1;
    bool blink = false;
  };

  AnsiModel(int columns, int rows) : columns_(columns), rows_(rows), cells_(columns * rows) {}

  void feed(std::string_view bytes);

  const Cell& at(int row, int column) const { return cells_[(row - 1) * columns_ + column - 1]; }
  bool cursorVisible() const { return cursorVisible_; }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  void put(char32_t glyph);
  void control(char final, const std::string& params, bool isPrivate);

  int columns_, rows_;
  std::vector<Cell> cells_;
  int row_ = 1, column_ = 1;
  int fg_ = -1, bg_ = -1;
  bool bold_ = false, blink_ = false;
  bool cursorVisible_ = true, autowrap_ = true;
};

}  // namespace vox::test
