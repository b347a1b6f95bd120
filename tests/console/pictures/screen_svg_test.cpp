#include "console/pictures/screen_svg.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/pictures/screen_text.hpp"
#include "svg_text.hpp"

namespace vox::test {
namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A screen with text in two colours on red, a blinking word, shades and a box.
Screen Sample() {
  Screen screen;
  screen.setColors(14, 4);  // yellow on red
  screen.moveCursor(3, 5);
  screen.printItem("A&B <C>", false);
  screen.setColors(30, 1);  // yellow blinking on blue
  screen.moveCursor(4, 1);
  screen.printItem("BLINK", false);
  screen.setColors(9, 1);
  screen.moveCursor(5, 1);
  screen.printItem("\xB0\xB0\xB0\xB1\xB2\xDB", false);
  screen.setColors(15, 0);
  screen.moveCursor(6, 1);
  screen.printItem("\xC9\xCD\xBB", false);
  return screen;
}

TEST(ScreenSvg, TheRowsAreTextThatReadsAsTheScreen) {
  const Screen screen = Sample();
  const std::string svg = ScreenSvg(screen);
  EXPECT_EQ(Count(svg, "<text "), kScreenRows);
  // Markup is removed and entities undone, row by row: what a search in the picture finds.
  int row = 0;
  for (const std::string& plain : SvgTextRows(svg)) {
    ++row;
    EXPECT_EQ(plain, RowGlyphs(screen, row)) << "row " << row;
  }
  EXPECT_EQ(row, kScreenRows);
  EXPECT_NE(svg.find("A&amp;B &lt;C&gt;"), std::string::npos);
  // Every character stands at the middle of its cell, whatever the font's own width.
  EXPECT_NE(svg.find("<text x=\"4 12 20 28 "), std::string::npos);
  EXPECT_NE(svg.find("text-anchor:middle"), std::string::npos);
  EXPECT_NE(svg.find("xml:space=\"preserve\""), std::string::npos);
}

TEST(ScreenSvg, ColoursAreThePcPalette) {
  const std::string svg = ScreenSvg(Sample());
  // Row 3 from column 5: yellow text on a red run of cells; the rest of the row black.
  EXPECT_NE(svg.find("<rect x=\"32\" y=\"32\" width=\"56\" height=\"16\" fill=\"#AA0000\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<tspan fill=\"#FFFF55\">A&amp;B"), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#0000AA\""), std::string::npos);  // blue
  EXPECT_NE(svg.find("fill=\"#AAAAAA\""), std::string::npos);  // light grey, the start colour
  // The border is a margin around the cells, black here.
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"656\" height=\"416\" fill=\"#000000\"/>"),
            std::string::npos);
  Screen green;
  green.setBorder(2);
  EXPECT_NE(ScreenSvg(green).find("height=\"416\" fill=\"#00AA00\""), std::string::npos);
}

TEST(ScreenSvg, BlinkingCellsBlink) {
  const std::string svg = ScreenSvg(Sample());
  EXPECT_NE(svg.find("<tspan fill=\"#FFFF55\" class=\"b\">BLINK"), std::string::npos);
  EXPECT_NE(svg.find(".b{animation:b 1s step-end infinite}"), std::string::npos);
  EXPECT_NE(svg.find("@keyframes b{50%{visibility:hidden}}"), std::string::npos);
  EXPECT_EQ(Count(svg, "class=\"b\""), 1);
}

TEST(ScreenSvg, BlockShadeAndBoxCharactersAreShapes) {
  const std::string svg = ScreenSvg(Sample());
  // Three light shades side by side are one patterned rectangle, in light blue.
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"64\" width=\"24\" height=\"16\" fill=\"url(#l9)\"/>"),
            std::string::npos);
  EXPECT_NE(
      svg.find("<pattern id=\"l9\" width=\"4\" height=\"2\" patternUnits=\"userSpaceOnUse\">"),
      std::string::npos);
  EXPECT_NE(svg.find("fill=\"url(#m9)\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"url(#d9)\""), std::string::npos);
  EXPECT_EQ(Count(svg, "<pattern "), 3);
  // The full block and the double box corner, in their colours.
  EXPECT_NE(svg.find("<path d=\"M40 64h8v16h-8z\" fill=\"#5555FF\"/>"), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#FFFFFF\"/>"), std::string::npos);
  // Their characters stay in the text, to be found, but not drawn by the font.
  EXPECT_NE(svg.find("<tspan class=\"h\">\u2591\u2591\u2591\u2592\u2593\u2588"), std::string::npos);
  EXPECT_NE(svg.find(".h{fill-opacity:0}"), std::string::npos);
}

TEST(ScreenSvg, TheCursorShowsOnlyWhenVisible) {
  Screen screen = Sample();
  EXPECT_EQ(ScreenSvg(screen).find("width=\"8\" height=\"2\""), std::string::npos);
  screen.setCursorVisible(true);
  screen.moveCursor(3, 6);
  // An underline in the cell's foreground colour, blinking.
  EXPECT_NE(ScreenSvg(screen).find(
                "<rect x=\"40\" y=\"46\" width=\"8\" height=\"2\" fill=\"#FFFF55\" class=\"b\"/>"),
            std::string::npos);
  // While a wrap is pending, the cursor stands on column 80.
  screen.moveCursor(7, 80);
  screen.printItem("x", false);
  EXPECT_NE(ScreenSvg(screen).find("<rect x=\"632\" y=\"110\" width=\"8\" height=\"2\""),
            std::string::npos);
}

}  // namespace
}  // namespace vox::test
