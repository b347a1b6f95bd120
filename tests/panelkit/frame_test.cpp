/*
 * Checks DrawFrame through a ConsoleMachine fixture: each test draws on the fixture's console,
 * then reads glyphs back with row() and colour bytes with attr(). SetUp gives every test a 25-row
 * text window and colour 0 on 4, so frame cells are expected as 0x40 unless a shadow recolours
 * them. The tests cover the frame styles, where the shadow goes and what colour it gets, rounding
 * of fractional limits, the style string being cut in place, and the DosError raised for limits
 * that leave no room.
 */
#include "panelkit/frame.hpp"

#include <gtest/gtest.h>

#include "console/fatal_error.hpp"
#include "machine.hpp"

namespace vox::test {
namespace {

struct Frames : ::testing::Test {
  ConsoleMachine m;
  void SetUp() override {
    m.con.SetTextWindow(1, 25);
    m.con.SetColor(0, 4);
  }
  // The style is taken by value, so this helper never shows the in-place cut; the test for that
  // calls DrawFrame directly.
  void draw(float top, float left, float bottom, float right, std::string style, float shadow) {
    DrawFrame(m.con, top, left, bottom, right, style, shadow);
  }
};

TEST_F(Frames, TheWizardsSolidFrameWithItsShadow) {
  draw(3, 10, 18, 70, "3", 1);
  // The frame covers columns 10 to 69, sixty cells. There is one blank at each end, and the border
  // lies inside those blanks, so the right limit 70 is the first column past the frame.
  EXPECT_EQ(m.row(3, 10, 69), " " + Repeat("▄", 58) + " ");
  for (int r = 4; r <= 17; ++r) {
    EXPECT_EQ(m.row(r, 10, 69), " █" + std::string(56, ' ') + "█ ") << "row " << r;
  }
  EXPECT_EQ(m.row(18, 10, 69), " " + Repeat("▀", 58) + " ");
  // The right shadow is two cells wide, at columns 70 and 71. It runs from one row below the top
  // down to the bottom row, so row 3 stays blank.
  for (int r = 4; r <= 18; ++r) EXPECT_EQ(m.row(r, 70, 71), "▒▒") << "row " << r;
  EXPECT_EQ(m.row(3, 70, 71), "  ");
  // The bottom shadow is shifted two columns to the right: it covers 12 to 71, which is sixty
  // cells. Columns 10 and 11 of row 19 stay untouched.
  EXPECT_EQ(m.row(19, 12, 71), Repeat("▒", 60));
  EXPECT_EQ(m.row(19, 10, 11), "  ");
  // A shadow value of 1 gives shadow cells the attribute 0x01. Frame cells, outside and in, keep
  // the fixture's 0x40.
  EXPECT_EQ(m.attr(19, 12), 0x01);
  EXPECT_EQ(m.attr(4, 71), 0x01);
  EXPECT_EQ(m.attr(3, 10), 0x40);
  EXPECT_EQ(m.attr(10, 40), 0x40);
  // the shadow's colour stays current; the cursor is hidden below the last row written
  EXPECT_EQ(m.screen().attribute(), 0x01);
  EXPECT_FALSE(m.screen().cursorVisible());
  // Row 20 is the row just below the bottom shadow row, 19.
  EXPECT_EQ(m.con.CursorRow(), 20);
  EXPECT_EQ(m.con.CursorColumn(), 1);
}

TEST_F(Frames, EachStyleHasItsCornersAndEdges) {
  struct Case {
    const char* style;
    const char* top;
    const char* middle;
    const char* bottom;
  };
  const Case cases[] = {
      {"1", " ┌──┐ ", " │  │ ", " └──┘ "}, {"2", " ╔══╗ ", " ║  ║ ", " ╚══╝ "},
      {"3", " ▄▄▄▄ ", " █  █ ", " ▀▀▀▀ "}, {"4", " ┌──╖ ", " │  ║ ", " ╘══╝ "},
      {"*", " **** ", " *  * ", " **** "}, {" ", "      ", "      ", "      "},
  };
  for (const Case& c : cases) {
    m.con.SetTextWindow(1, 25);
    m.con.ClearScreen();
    m.con.MoveCursor(2, 5);
    // Filling row 2 before drawing shows that the frame blanks its interior and its padding cells.
    // It does not draw over what was there.
    m.con.PrintText("xxxxxx");
    // A shadow value of -1 draws no shadow, so only the six cells from column 5 to 10 change.
    draw(1, 5, 3, 11, c.style, -1);
    EXPECT_EQ(m.row(1, 5, 10), c.top) << "style " << c.style;
    EXPECT_EQ(m.row(2, 5, 10), c.middle) << "style " << c.style;
    EXPECT_EQ(m.row(3, 5, 10), c.bottom) << "style " << c.style;
  }
}

TEST_F(Frames, TheStyleIsCutToItsFirstCharacterInPlace) {
  std::string style = "21";
  DrawFrame(m.con, 1, 1, 3, 10, style, -1);
  // Only the first character of the style is kept, and it is written back into the caller's
  // string.
  EXPECT_EQ(style, "2");
  EXPECT_EQ(m.row(1, 1, 3), " ╔═");
}

TEST_F(Frames, TwoRowsHaveNoMiddleAndOneRowShowsOnlyTheBottom) {
  draw(5, 1, 6, 7, "1", -1);
  EXPECT_EQ(m.row(5, 1, 6), " ┌──┐ ");
  EXPECT_EQ(m.row(6, 1, 6), " └──┘ ");
  // With top equal to bottom, only the bottom edge is visible on that single row.
  draw(10, 1, 10, 7, "1", -1);
  EXPECT_EQ(m.row(10, 1, 6), " └──┘ ");
}

TEST_F(Frames, ShadowOnlyForColoursZeroTo31) {
  struct Case {
    float color;
    bool shadow;
  };
  for (Case c :
       {Case{31, true}, Case{0, true}, Case{32, false}, Case{-1, false}, Case{40, false}}) {
    m.con.ClearScreen();
    m.con.SetColor(0, 4);
    draw(2, 2, 4, 8, "1", c.color);
    // Colours 0 to 31 get a shadow at columns 8 and 9 of the middle row. Colours 32 and 40 do not,
    // and neither does -1.
    EXPECT_EQ(m.row(3, 8, 9), c.shadow ? "▒▒" : "  ") << c.color;
    if (!c.shadow) {
      // When no shadow is drawn, the current attribute stays at the fixture's 0x40.
      EXPECT_EQ(m.screen().attribute(), 0x40) << "colours kept for " << c.color;
    }
  }
  m.con.ClearScreen();
  draw(2, 2, 4, 8, "1", 31);
  EXPECT_EQ(m.attr(3, 8), 0x8F);  // 31: white blinking on black
  m.con.ClearScreen();
  draw(2, 2, 4, 8, "1", 0);
  // Shadow colour 0 gives attribute 0x00, black on black.
  EXPECT_EQ(m.attr(3, 8), 0x00);
}

TEST_F(Frames, AWidthThatIsNotWholeRoundsEveryRunSeparately) {
  draw(3, 10, 6, 70.5f, "3", 1);
  // inside: 56.5 rounds to 56; the bottom shadow: 60.5 rounds to 60
  EXPECT_EQ(m.row(4, 10, 11), " █");
  EXPECT_EQ(m.row(4, 12, 67), std::string(56, ' '));
  EXPECT_EQ(m.row(4, 68, 69), "█ ");
  EXPECT_EQ(m.row(7, 12, 71), Repeat("▒", 60));
  // Column 72 stays blank, so the bottom shadow's length comes from its own rounded 60.5, not from
  // the right limit.
  EXPECT_EQ(m.row(7, 72, 72), " ");
  EXPECT_EQ(m.row(4, 70, 71), "▒▒");  // right 70.5 rounds to 70
}

TEST_F(Frames, BrokenLimitsAreIllegalFunctionCallsInThePanelkitModule) {
  for (const char* style : {"", "1"}) {
    std::string s = style;
    const float right = s.empty() ? 20.0f : 12.0f;  // the second is narrower than its border
    try {
      DrawFrame(m.con, 2, 10, 4, right, s, -1);
      FAIL() << "no error for style '" << style << "'";
    } catch (const DosError& e) {
      // Error number 5 is what the test name calls an illegal function call. ModuleOf reads the
      // module name from the error's site.
      EXPECT_EQ(e.number, 5);
      EXPECT_EQ(ModuleOf(e.site), "PANELKIT");
    }
  }
}

}  // namespace
}  // namespace vox::test
