/*
 * Renders a screen with ScreenAnsi, feeds each output line to an AnsiModel terminal at its own
 * row, and compares every model cell's glyph, colours and blink with the screen's character and
 * attribute byte. A second test checks that a rendition escape appears only where the attribute
 * changes along a row.
 */
#include "console/pictures/screen_ansi.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "console/screen/cp437.hpp"
#include "console/terminal/tty/ansi_model.hpp"

namespace vox::test {
namespace {

TEST(ScreenAnsi, ATerminalShowsEveryCellAsTheScreenHasIt) {
  Screen screen;
  // A foreground above 15 gives the blinking case that the blink check below needs, as 30 does
  // here.
  const int colours[][2] = {{15, 1}, {0, 7}, {9, 4}, {30, 2}, {8, 0}, {7, 6}};
  int row = 1;
  for (const auto& [fore, back] : colours) {
    screen.setColors(fore, back);
    screen.moveCursor(row++, 3);
    screen.printItem("Text \xB0\xB1\xB2\xC9\xCD", false);
  }
  const std::string ansi = ScreenAnsi(screen);

  std::stringstream lines(ansi);
  AnsiModel model(kScreenColumns, kScreenRows);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    ++count;
    // Each line is sent after a move to the start of its own row, so it lands on that row wherever
    // the previous line left off.
    model.feed("\x1b[" + std::to_string(count) + "H" + line);
    EXPECT_EQ(line.substr(line.size() - 4), "\x1b[0m") << "line " << count;
  }
  ASSERT_EQ(count, kScreenRows);
  // PC colour numbers put blue in the low bit and ANSI numbers put red there, so PC 1 (blue) maps
  // to ANSI 4 and PC 4 (red) to ANSI 1.
  constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& cell = screen.at(r, c);
      const AnsiModel::Cell& shown = model.at(r, c);
      EXPECT_EQ(shown.glyph, Cp437ToUnicode(cell.ch)) << r << "," << c;
      EXPECT_EQ(shown.fg, (cell.attr & 8) + kPcToAnsi[cell.attr & 7]) << r << "," << c;
      EXPECT_EQ(shown.bg, kPcToAnsi[(cell.attr >> 4) & 7]) << r << "," << c;
      EXPECT_EQ(shown.blink, (cell.attr & 0x80) != 0) << r << "," << c;
    }
  }
}

TEST(ScreenAnsi, ARenditionIsWrittenOnlyWhereTheAttributeChanges) {
  Screen screen;
  screen.setColors(14, 4);
  screen.moveCursor(1, 1);
  screen.printItem("AB", false);
  // Row 1 opens with 0;93;41 for 14 on 4 and switches to the grey-on-black start colours after
  // "AB", which makes 10+2+10 = 22 bytes.
  const std::string first = ScreenAnsi(screen).substr(0, ScreenAnsi(screen).find('\n'));
  EXPECT_EQ(first.substr(0, 22), "\x1b[0;93;41mAB\x1b[0;37;40m");
  // The next escape after those 22 bytes is the closing 4-byte reset, so the 78 blanks share one
  // rendition.
  EXPECT_EQ(first.find("\x1b", 22), first.size() - 4);
}

}  // namespace
}  // namespace vox::test
