/*
 * Tests the shapes drawn for code page 437 box-drawing, block and shade characters on a cell of
 * kCellWidth by kCellHeight units. Paint turns a shape's rectangles into rows of # and dots. Edge
 * reads one side of that grid, so each box character's edges can be matched to what a single or
 * double arm looks like there. Shades have no rectangles, only a tile whose dots cover a set
 * fraction, and ordinary text characters get no shape, leaving them to the font.
 */
#include "console/pictures/glyph_shapes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vox::test {
namespace {

// A shape painted on the cell's 8 by 16 grid: '#' where a unit is covered.
std::vector<std::string> Paint(const GlyphShape& shape) {
  // Overlapping rectangles just cover the same units twice; at() throws for a rectangle reaching
  // past the cell, so a bad shape fails the test instead of writing outside the grid.
  std::vector<std::string> rows(kCellHeight, std::string(kCellWidth, '.'));
  for (const CellRect& r : shape.rects) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) rows.at(y).at(x) = '#';
    }
  }
  return rows;
}

std::vector<std::string> PaintOf(std::uint8_t code) {
  const std::optional<GlyphShape> shape = ShapeOf(code);
  EXPECT_TRUE(shape.has_value()) << static_cast<int>(code);
  // A missing shape fails the expectation and gives an empty grid, so the comparisons after it
  // fail too instead of reading rows that are not there.
  return shape ? Paint(*shape) : std::vector<std::string>{};
}

// The units an edge of the cell is covered at: what the neighbouring cell must meet.
std::string Edge(const std::vector<std::string>& rows, char side) {
  std::string edge;
  // U and D give the top and bottom rows as they are; L and R build a 16-character column from the
  // first or last unit of each row, and any side other than U, D or L reads as the right edge.
  switch (side) {
    case 'U':
      return rows.front();
    case 'D':
      return rows.back();
    case 'L':
      for (const std::string& row : rows) edge += row.front();
      return edge;
    default:
      for (const std::string& row : rows) edge += row.back();
      return edge;
  }
}

// What an edge looks like with no line, a single line and a double line reaching it.
const std::string kNoneAcross = "........";
const std::string kSingleAcross = "...##...";
const std::string kDoubleAcross = ".##..##.";
const std::string kNoneDown = "................";
const std::string kSingleDown = ".......##.......";
const std::string kDoubleDown = ".....##..##.....";

struct BoxCase {
  std::uint8_t code;
  // For example, 0xB5 with 1120 has single arms up and down, a double arm to the left and none to
  // the right.
  const char* arms;  // weights up, down, left, right: '0', '1' or '2'
};

// Every box-drawing character meets each neighbour with the same units as that neighbour's
// own arm: single lines on the centre, double lines on either side of it.
TEST(GlyphShapes, EveryBoxCharacterReachesTheEdgesItsArmsPointTo) {
  const BoxCase cases[] = {
      {0xB3, "1100"}, {0xB4, "1110"}, {0xB5, "1120"}, {0xB6, "2210"}, {0xB7, "0210"},
      {0xB8, "0120"}, {0xB9, "2220"}, {0xBA, "2200"}, {0xBB, "0220"}, {0xBC, "2020"},
      {0xBD, "2010"}, {0xBE, "1020"}, {0xBF, "0110"}, {0xC0, "1001"}, {0xC1, "1011"},
      {0xC2, "0111"}, {0xC3, "1101"}, {0xC4, "0011"}, {0xC5, "1111"}, {0xC6, "1102"},
      {0xC7, "2201"}, {0xC8, "2002"}, {0xC9, "0202"}, {0xCA, "2022"}, {0xCB, "0222"},
      {0xCC, "2202"}, {0xCD, "0022"}, {0xCE, "2222"}, {0xCF, "1022"}, {0xD0, "2011"},
      {0xD1, "0122"}, {0xD2, "0211"}, {0xD3, "2001"}, {0xD4, "1002"}, {0xD5, "0102"},
      {0xD6, "0201"}, {0xD7, "2211"}, {0xD8, "1122"}, {0xD9, "1010"}, {0xDA, "0101"},
  };
  for (const BoxCase& c : cases) {
    const std::vector<std::string> rows = PaintOf(c.code);
    const std::string across[] = {kNoneAcross, kSingleAcross, kDoubleAcross};
    const std::string down[] = {kNoneDown, kSingleDown, kDoubleDown};
    // An arm digit minus '0' picks none, single or double, so the 2 on the left of 0xB5 expects
    // kDoubleDown on its L edge.
    EXPECT_EQ(Edge(rows, 'U'), across[c.arms[0] - '0']) << std::hex << int{c.code} << " up";
    EXPECT_EQ(Edge(rows, 'D'), across[c.arms[1] - '0']) << std::hex << int{c.code} << " down";
    EXPECT_EQ(Edge(rows, 'L'), down[c.arms[2] - '0']) << std::hex << int{c.code} << " left";
    EXPECT_EQ(Edge(rows, 'R'), down[c.arms[3] - '0']) << std::hex << int{c.code} << " right";
  }
}

struct PaintCase {
  std::uint8_t code;
  std::vector<std::string> rows;
};

// The joins in the middle of the cell: double corners close outside and inside, a single
// line stops at the double line it meets, and a crossing runs through.
TEST(GlyphShapes, JoinsInsideTheCell) {
  // In 0xC7 the single arm to the right covers columns 5 to 7 on rows 7 and 8: it joins the outer
  // line of the double bar and does not reach the inner one at columns 1 and 2.
  const PaintCase cases[] = {
      {0xC9,  // ╔
       {"........", "........", "........", "........", "........", ".#######", ".#######",
        ".##.....", ".##.....", ".##..###", ".##..###", ".##..##.", ".##..##.", ".##..##.",
        ".##..##.", ".##..##."}},
      {0xCE,  // ╬
       {".##..##.", ".##..##.", ".##..##.", ".##..##.", ".##..##.", "###..###", "###..###",
        "........", "........", "###..###", "###..###", ".##..##.", ".##..##.", ".##..##.",
        ".##..##.", ".##..##."}},
      {0xC7,  // ╟
       {".##..##.", ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".##..##.",
        ".##..###", ".##..###", ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".##..##.",
        ".##..##.", ".##..##."}},
      {0xD6,  // ╓
       {"........", "........", "........", "........", "........", "........", "........",
        ".#######", ".#######", ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".##..##.",
        ".##..##.", ".##..##."}},
      {0xD8,  // ╪
       {"...##...", "...##...", "...##...", "...##...", "...##...", "########", "########",
        "...##...", "...##...", "########", "########", "...##...", "...##...", "...##...",
        "...##...", "...##..."}},
      {0xC5,  // ┼
       {"...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
        "########", "########", "...##...", "...##...", "...##...", "...##...", "...##...",
        "...##...", "...##..."}},
  };
  for (const PaintCase& c : cases) EXPECT_EQ(PaintOf(c.code), c.rows) << std::hex << int{c.code};
}

TEST(GlyphShapes, BlocksFillTheirPartOfTheCell) {
  const std::string full(kCellWidth, '#'), empty(kCellWidth, '.');
  auto halves = [&](const std::string& top, const std::string& bottom) {
    // kCellHeight / 2 rows of the top pattern, then as many of the bottom one; the left and right
    // halves are 4 columns each.
    std::vector<std::string> rows(kCellHeight / 2, top);
    rows.insert(rows.end(), kCellHeight / 2, bottom);
    return rows;
  };
  EXPECT_EQ(PaintOf(0xDB), halves(full, full));              // █
  EXPECT_EQ(PaintOf(0xDC), halves(empty, full));             // ▄
  EXPECT_EQ(PaintOf(0xDF), halves(full, empty));             // ▀
  EXPECT_EQ(PaintOf(0xDD), halves("####....", "####...."));  // ▌
  EXPECT_EQ(PaintOf(0xDE), halves("....####", "....####"));  // ▐
}

TEST(GlyphShapes, ShadesAreAQuarterHalfAndThreeQuartersOfTheirTile) {
  struct Case {
    std::uint8_t code;
    Shade shade;
    int percent;
  };
  for (const Case& c : {Case{0xB0, Shade::kLight, 25}, Case{0xB1, Shade::kMedium, 50},
                        Case{0xB2, Shade::kDark, 75}}) {
    const std::optional<GlyphShape> shape = ShapeOf(c.code);
    ASSERT_TRUE(shape && shape->shade);
    EXPECT_EQ(*shape->shade, c.shade);
    EXPECT_TRUE(shape->rects.empty());
    const ShadeTile tile = TileOf(c.shade);
    // The tile repeats evenly across and down a cell.
    EXPECT_EQ(kCellWidth % tile.width, 0);
    EXPECT_EQ(kCellHeight % tile.height, 0);
    int covered = 0;
    for (const CellRect& dot : tile.dots) covered += dot.width * dot.height;
    // Multiplying across avoids integer division: a 4 by 4 tile at 25 percent needs 4 covered
    // units, and 4 * 100 equals 25 * 16.
    EXPECT_EQ(covered * 100, c.percent * tile.width * tile.height) << int{c.code};
  }
}

TEST(GlyphShapes, TextCharactersAreLeftToTheFont) {
  // 0xAF sits just below the shades that start at 0xB0, and 0xE0 just past the last block at 0xDF,
  // so the shaped range is bounded on both sides.
  for (int code : {0x00, 0x20, 0x41, 0x7F, 0xAF, 0xE0, 0xFE, 0xFF}) {
    EXPECT_FALSE(ShapeOf(static_cast<std::uint8_t>(code)).has_value()) << code;
  }
}

}  // namespace
}  // namespace vox::test
